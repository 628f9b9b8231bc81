#pragma once

// A thin owner of one SQLite connection and its prepared statements, with
// every failure turned into the core's Error. Every connection goes through
// the page-checking VFS (index/checked_pages.h): a page that fails its
// checksum is ErrorKind::Damaged. Text goes in and out as UTF-8
// bytes; 64-bit integers stay exact.

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace wurlo::index {

class Statement;

class Database {
public:
    Database() = default;
    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    // Opens an existing database file (create = false) or creates it. The
    // file is not touched beyond opening: no page is read or written yet.
    [[nodiscard]] static Result<Database> open(const std::string& path, bool create, bool readOnly = false);
    // Opens an existing database for questions only: the connection cannot
    // write (query_only) and writes nothing into the file. Where the shared
    // memory of readers beside a writer cannot be had (a read-only file,
    // folder or mount) and no writer's log lies beside the file, the file is
    // read as it stands, without locks.
    [[nodiscard]] static Result<Database> openToRead(const std::string& path);

    // Runs one or more statements without results.
    Status exec(std::string_view sql);
    [[nodiscard]] Result<Statement> prepare(std::string_view sql);

    // How long a statement waits for a lock held by another connection.
    void setBusyTimeout(int milliseconds);

    // The last failure of this connection as an Error that names `what`.
    [[nodiscard]] Error lastError(const std::string& what) const;

    [[nodiscard]] sqlite3* handle() const { return m_db; }
    [[nodiscard]] int64_t changes() const;

private:
    explicit Database(sqlite3* db) : m_db(db) {}
    // `name` is a path or a URI; `shownPath` names the file in messages.
    [[nodiscard]] static Result<Database> openWith(const std::string& name, int flags,
                                                   const std::string& shownPath);
    sqlite3* m_db = nullptr;
};

// One prepared statement; bind, step, read columns, reset.
class Statement {
public:
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // Parameters count from 1, as in SQLite.
    Statement& bind(int index, int64_t value);
    Statement& bind(int index, std::string_view text);
    // Binds the text without a copy: it must stay as it is, where it is,
    // until the statement is reset (run() resets it).
    Statement& bindUncopied(int index, std::string_view text);
    Statement& bind(int index, double value);
    // Bytes as a BLOB, without a copy (as bindUncopied).
    Statement& bindBlobUncopied(int index, std::string_view bytes);
    Statement& bindNull(int index);
    Statement& bind(int index, const std::optional<double>& value);
    // The value of another statement's column as it is, whatever its type.
    Statement& bindColumn(int index, const Statement& from, int column);

    // True while a row is there, false when done; an Error otherwise.
    [[nodiscard]] Result<bool> step();
    // Steps a statement that returns no rows, then resets it.
    Status run();
    void reset();

    [[nodiscard]] int64_t columnInt(int column) const;
    [[nodiscard]] double columnDouble(int column) const;
    [[nodiscard]] std::string columnText(int column) const;
    // The text without a copy; valid until the next step, reset or read of
    // the same column as another type.
    [[nodiscard]] std::string_view columnView(int column) const;
    [[nodiscard]] bool columnIsNull(int column) const;
    // A BLOB's bytes, copied.
    [[nodiscard]] std::string columnBlob(int column) const;

private:
    friend class Database;
    Statement(sqlite3* db, sqlite3_stmt* stmt) : m_db(db), m_stmt(stmt) {}
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
};

// A transaction that rolls back unless committed.
class Transaction {
public:
    // BEGIN IMMEDIATE: takes the write lock now, so the transaction cannot
    // fail later because another writer came first.
    [[nodiscard]] static Result<Transaction> begin(Database& db);
    Transaction(Transaction&& other) noexcept : m_db(other.m_db) { other.m_db = nullptr; }
    Transaction& operator=(Transaction&&) = delete;
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();

    Status commit();

private:
    explicit Transaction(Database& db) : m_db(&db) {}
    Database* m_db;
};

// One snapshot for several reading statements: they see the same commit,
// and the locks are taken once instead of at every statement.
class ReadSnapshot {
public:
    explicit ReadSnapshot(Database& db) : m_db(db) { m_open = static_cast<bool>(m_db.exec("BEGIN")); }
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;
    ~ReadSnapshot() {
        if (m_open) (void)m_db.exec("COMMIT");
    }

private:
    Database& m_db;
    bool m_open = false;
};

// The first column of the first row of a statement as a number, 0 when it
// returns no row: for PRAGMAs and counts.
[[nodiscard]] Result<int64_t> firstNumber(Database& db, std::string_view sql);

// The kind of error an SQLite result code stands for.
[[nodiscard]] ErrorKind errorKindOfSqlite(int code);

}  // namespace wurlo::index
