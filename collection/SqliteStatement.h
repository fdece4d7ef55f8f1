#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

struct sqlite3;
struct sqlite3_stmt;

// One prepared statement, finalized with its owner. Binding is by 1-based position, as
// SQLite numbers parameters; step() throws IndexError for anything but a row or the end.
class SqliteStatement
{
public:
    SqliteStatement(sqlite3* database, const char* sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    SqliteStatement& bind(int position, std::int64_t value);
    SqliteStatement& bind(int position, const QString& value);
    SqliteStatement& bindNull(int position);

    // True while a row is there to read.
    bool step();
    // Runs a statement that returns no rows and readies it for the next bindings.
    void run();
    void reset();

    std::int64_t integer(int column) const;
    QString text(int column) const;
    bool isNull(int column) const;

private:
    sqlite3* m_database;
    sqlite3_stmt* m_statement = nullptr;
};
