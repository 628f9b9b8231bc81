#include "index/sqlite_db.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "index/checked_pages.h"
#include "text/path_text.h"

namespace wurlo::index {

Result<int64_t> firstNumber(Database& db, std::string_view sql) {
    Result<Statement> st = db.prepare(sql);
    if (!st) return st.error();
    Result<bool> row = st->step();
    if (!row) return row.error();
    return *row ? st->columnInt(0) : 0;
}

ErrorKind errorKindOfSqlite(int code) {
    if (code == SQLITE_IOERR_DATA) return ErrorKind::Damaged;
    switch (code & 0xff) {
        case SQLITE_FULL:
            return ErrorKind::NoSpace;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return ErrorKind::Busy;
        case SQLITE_PERM:
        case SQLITE_READONLY:
        case SQLITE_AUTH:
            return ErrorKind::NoPermission;
        case SQLITE_NOMEM:
            return ErrorKind::NoMemory;
        case SQLITE_CANTOPEN:
            return ErrorKind::NotFound;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_FORMAT:
            return ErrorKind::Damaged;
        case SQLITE_IOERR:
            return ErrorKind::WriteFailed;
        case SQLITE_INTERRUPT:
            return ErrorKind::Stopped;
        default:
            return ErrorKind::Other;
    }
}

Database::Database(Database&& other) noexcept : m_db(std::exchange(other.m_db, nullptr)) {}

Database& Database::operator=(Database&& other) noexcept {
    if (this != &other) {
        if (m_db != nullptr) sqlite3_close_v2(m_db);
        m_db = std::exchange(other.m_db, nullptr);
    }
    return *this;
}

Database::~Database() {
    if (m_db != nullptr) sqlite3_close_v2(m_db);
}

namespace {

// The failure of a statement or an opening as an Error: a page that fails
// its checksum is a damaged index, a refused write to a full disk or over
// the file size limit the disk's fault.
Error sqliteError(sqlite3* db, int code, const std::string& what) {
    const int systemError = db != nullptr ? sqlite3_system_errno(db) : 0;
    if (code == SQLITE_IOERR_DATA)
        return Error(
            ErrorKind::Damaged,
            what +
                ": the index is damaged (a page does not match its checksum); scan the folder into a "
                "new index",
            0);
    ErrorKind kind = errorKindOfSqlite(code);
    if ((code & 0xff) == SQLITE_IOERR && systemError != 0) kind = errorKindOfErrno(systemError);
    return Error(kind, what + ": " + (db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code)),
                 systemError);
}

// A path as the file name of an SQLite URI.
std::string uriPath(const std::string& path) {
    std::string uri = "file:";
    for (std::size_t i = 0; i < path.size(); ++i) {
        const char c = path[i];
        // "//" at the start would be read as a host name.
        if (c == '%' || c == '?' || c == '#' || (i == 0 && c == '/' && path.size() > 1 && path[1] == '/')) {
            constexpr char kHex[] = "0123456789ABCDEF";
            uri += '%';
            uri += kHex[static_cast<unsigned char>(c) >> 4];
            uri += kHex[static_cast<unsigned char>(c) & 15];
        } else {
            uri += c;
        }
    }
    return uri;
}

}  // namespace

Result<Database> Database::openWith(const std::string& name, int flags, const std::string& shownPath) {
    // The library counts every allocation under a process-wide lock unless
    // told not to; nothing here reads those counts, and a scan allocates
    // for every row. The setting only takes before the library's first use.
    static const bool countingOff = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    (void)countingOff;
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(name.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
                                   checkedPagesVfs());
    if (rc != SQLITE_OK) {
        const int code = db != nullptr ? sqlite3_extended_errcode(db) : rc;
        const int systemError = db != nullptr ? sqlite3_system_errno(db) : 0;
        Error error = code == SQLITE_IOERR_DATA || systemError == 0
                          ? sqliteError(db, code, "cannot open \"" + shownPath + "\"")
                          : Error(errorKindOfErrno(systemError),
                                  "cannot open \"" + shownPath + "\": " + sqlite3_errmsg(db), systemError);
        if (db != nullptr) sqlite3_close_v2(db);
        return error;
    }
    sqlite3_extended_result_codes(db, 1);
    return Database(db);
}

Result<Database> Database::open(const std::string& path, bool create, bool readOnly) {
    int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (create && !readOnly) flags |= SQLITE_OPEN_CREATE;
    return openWith(path, flags, path);
}

Result<Database> Database::openToRead(const std::string& path) {
    const auto readable = [&](Database& db) -> Status {
        if (Status s = db.exec("PRAGMA query_only = 1"); !s) return s;
        // The first read opens the log and the shared memory beside the file.
        Result<int64_t> version = firstNumber(db, "PRAGMA schema_version");
        if (!version) return version.error();
        return {};
    };
    Result<Database> db = openWith(uriPath(path), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, path);
    if (!db) return db.error();
    Status first = readable(*db);
    if (first) return db;
    // The shared memory that readers beside a writer need cannot be had (a
    // read-only folder or file). With no log beside the file, no writer is
    // at work and every commit is in the file: it is read as it is, taking
    // no lock and writing nothing.
    std::error_code ec;
    const bool logBeside = std::filesystem::exists(toFsPath(path + "-wal"), ec) || ec;
    const ErrorKind kind = first.error().kind();
    if (logBeside || (kind != ErrorKind::NoPermission && kind != ErrorKind::NotFound)) return first.error();
    Result<Database> fixed =
        openWith(uriPath(path) + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, path);
    if (!fixed) return fixed.error();
    if (Status s = readable(*fixed); !s) return s.error();
    return fixed;
}

Status Database::exec(std::string_view sql) {
    const std::string text(sql);
    if (sqlite3_exec(m_db, text.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        return lastError("database statement failed");
    return {};
}

Result<Statement> Database::prepare(std::string_view sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK)
        return lastError("cannot prepare a database statement");
    return Statement(m_db, stmt);
}

void Database::setBusyTimeout(int milliseconds) {
    sqlite3_busy_timeout(m_db, milliseconds);
}

Error Database::lastError(const std::string& what) const {
    return sqliteError(m_db, sqlite3_extended_errcode(m_db), what);
}

int64_t Database::changes() const {
    return sqlite3_changes64(m_db);
}

Statement::Statement(Statement&& other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)), m_stmt(std::exchange(other.m_stmt, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        if (m_stmt != nullptr) sqlite3_finalize(m_stmt);
        m_db = std::exchange(other.m_db, nullptr);
        m_stmt = std::exchange(other.m_stmt, nullptr);
    }
    return *this;
}

Statement::~Statement() {
    if (m_stmt != nullptr) sqlite3_finalize(m_stmt);
}

Statement& Statement::bind(int index, int64_t value) {
    sqlite3_bind_int64(m_stmt, index, value);
    return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
    sqlite3_bind_text64(m_stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    return *this;
}

Statement& Statement::bindUncopied(int index, std::string_view text) {
    sqlite3_bind_text64(m_stmt, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
    return *this;
}

Statement& Statement::bindBlobUncopied(int index, std::string_view bytes) {
    sqlite3_bind_blob64(m_stmt, index, bytes.data(), bytes.size(), SQLITE_STATIC);
    return *this;
}

Statement& Statement::bind(int index, double value) {
    sqlite3_bind_double(m_stmt, index, value);
    return *this;
}

Statement& Statement::bindNull(int index) {
    sqlite3_bind_null(m_stmt, index);
    return *this;
}

Statement& Statement::bindColumn(int index, const Statement& from, int column) {
    sqlite3_bind_value(m_stmt, index, sqlite3_column_value(from.m_stmt, column));
    return *this;
}

Statement& Statement::bind(int index, const std::optional<double>& value) {
    return value ? bind(index, *value) : bindNull(index);
}

Result<bool> Statement::step() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    return sqliteError(m_db, sqlite3_extended_errcode(m_db), "database statement failed");
}

Status Statement::run() {
    Result<bool> stepped = step();
    reset();
    if (!stepped) return stepped.error();
    return {};
}

void Statement::reset() {
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

int64_t Statement::columnInt(int column) const {
    return sqlite3_column_int64(m_stmt, column);
}

double Statement::columnDouble(int column) const {
    return sqlite3_column_double(m_stmt, column);
}

std::string Statement::columnText(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    if (text == nullptr) return {};
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column)));
}

std::string_view Statement::columnView(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    if (text == nullptr) return {};
    return {text, static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column))};
}

std::string Statement::columnBlob(int column) const {
    const void* bytes = sqlite3_column_blob(m_stmt, column);
    if (bytes == nullptr) return {};
    return {static_cast<const char*>(bytes), static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column))};
}

bool Statement::columnIsNull(int column) const {
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

Result<Transaction> Transaction::begin(Database& db) {
    if (Status s = db.exec("BEGIN IMMEDIATE"); !s) return s.error();
    return Transaction(db);
}

Transaction::~Transaction() {
    if (m_db != nullptr) (void)m_db->exec("ROLLBACK");
}

Status Transaction::commit() {
    Status s = m_db->exec("COMMIT");
    if (s) m_db = nullptr;
    return s;
}

}  // namespace wurlo::index
