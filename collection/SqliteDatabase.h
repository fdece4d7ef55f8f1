#pragma once

#include "collection/IndexError.h"

#include <QString>

struct sqlite3;

// Whether an SQLite result code means a damaged file (or none of SQLite's).
IndexError::Kind errorKind(int sqliteResult);

// An open SQLite database file, closed with its owner. SQLite's own messages become
// IndexError, prefixed with what was being done.
class SqliteDatabase
{
public:
    enum class Access { ReadOnly, ReadWrite, Create };

    SqliteDatabase(const QString& path, Access access);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Runs statements that return no rows.
    void execute(const char* sql);
    sqlite3* handle() const { return m_database; }

private:
    sqlite3* m_database = nullptr;
};
