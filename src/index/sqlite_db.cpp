#include "index/sqlite_db.h"

#include <utility>

namespace wurlo::index {

Result<int64_t> firstNumber(Database& db, std::string_view sql) {
    Result<Statement> st = db.prepare(sql);
    if (!st) return st.error();
    Result<bool> row = st->step();
    if (!row) return row.error();
    return *row ? st->columnInt(0) : 0;
}

ErrorKind errorKindOfSqlite(int code) {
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

Result<Database> Database::open(const std::string& path, bool create, bool readOnly) {
    // The library counts every allocation under a process-wide lock unless
    // told not to; nothing here reads those counts, and a scan allocates
    // for every row. The setting only takes before the library's first use.
    static const bool countingOff = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    (void)countingOff;
    sqlite3* db = nullptr;
    int flags = SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
    flags |= readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (create && !readOnly) flags |= SQLITE_OPEN_CREATE;
    const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const int systemError = db != nullptr ? sqlite3_system_errno(db) : 0;
        std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        if (db != nullptr) sqlite3_close_v2(db);
        const ErrorKind kind = systemError != 0 ? errorKindOfErrno(systemError) : errorKindOfSqlite(rc);
        return Error(kind, "cannot open \"" + path + "\": " + message, systemError);
    }
    sqlite3_extended_result_codes(db, 1);
    return Database(db);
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
    const int code = sqlite3_extended_errcode(m_db);
    const int systemError = sqlite3_system_errno(m_db);
    ErrorKind kind = errorKindOfSqlite(code);
    // A write refused for the file size limit or a full disk is the disk's
    // fault, not the database's.
    if ((code & 0xff) == SQLITE_IOERR && systemError != 0) kind = errorKindOfErrno(systemError);
    return Error(kind, what + ": " + sqlite3_errmsg(m_db), systemError);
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
    const int code = sqlite3_extended_errcode(m_db);
    const int systemError = sqlite3_system_errno(m_db);
    ErrorKind kind = errorKindOfSqlite(code);
    if ((code & 0xff) == SQLITE_IOERR && systemError != 0) kind = errorKindOfErrno(systemError);
    return Error(kind, std::string("database statement failed: ") + sqlite3_errmsg(m_db), systemError);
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
