// A thin SQLite layer: every value reaches SQL through sqlite3_bind_*, never through the SQL text.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace korvel::server {

struct DbError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Statement {
public:
    Statement(sqlite3* db, const std::string& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Positions count from 1, as in SQLite.
    Statement& bind(int pos, int64_t value);
    Statement& bind(int pos, int value) { return bind(pos, static_cast<int64_t>(value)); }
    Statement& bind(int pos, bool value) { return bind(pos, static_cast<int64_t>(value ? 1 : 0)); }
    Statement& bind(int pos, const std::string& value);
    Statement& bind(int pos, const std::optional<std::string>& value);
    Statement& bindNull(int pos);

    // Advances to the next row; false once the statement is done.
    bool step();
    // Runs a statement that returns no rows.
    void run();

    int64_t i64(int col) const;
    int i32(int col) const { return static_cast<int>(i64(col)); }
    std::string text(int col) const;
    bool isNull(int col) const;
    int columnCount() const;

    void reset();

private:
    friend class Db;
    friend class Query;
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
    bool m_busy = false;
};

// A statement borrowed from the Db's cache for one use; reset when the Query ends.
class Query {
public:
    explicit Query(Statement& stmt);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    template <typename T>
    Query& bind(int pos, const T& value) {
        m_stmt.bind(pos, value);
        return *this;
    }
    Query& bindNull(int pos) {
        m_stmt.bindNull(pos);
        return *this;
    }
    bool step() { return m_stmt.step(); }
    void run() { m_stmt.run(); }
    int64_t i64(int col) const { return m_stmt.i64(col); }
    int i32(int col) const { return m_stmt.i32(col); }
    std::string text(int col) const { return m_stmt.text(col); }
    bool isNull(int col) const { return m_stmt.isNull(col); }
    int columnCount() const { return m_stmt.columnCount(); }

private:
    Statement& m_stmt;
};

class Db {
public:
    // Opens (creating) the file; a new file is created with mode 0600 before SQLite opens it.
    explicit Db(const std::string& path);
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    // A cached prepared statement for a constant SQL text.
    Query query(const char* sql);
    // Runs constant SQL (schema, pragmas, transaction control); never pass input here.
    void exec(const char* sql);

    int64_t lastInsertId() const;
    int changes() const;
    sqlite3* handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
    std::unordered_map<std::string, std::unique_ptr<Statement>> m_cache;
};

// BEGIN IMMEDIATE on construction; rolled back unless commit() ran.
class Transaction {
public:
    explicit Transaction(Db& db);
    ~Transaction();
    void commit();

private:
    Db& m_db;
    bool m_done = false;
};

}  // namespace korvel::server
