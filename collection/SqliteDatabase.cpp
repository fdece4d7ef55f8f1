/*
 * Opens an SQLite connection, runs plain SQL on it and turns failures into IndexError. Callers
 * prepare statements through the raw handle, which this object owns.
 */
#include "collection/SqliteDatabase.h"

#include "collection/IndexError.h"

#include <sqlite3.h>
#include <string>

IndexError::Kind errorKind(int sqliteResult)
{
    // Extended codes keep the primary code in their low byte: 267 & 0xff is 11, SQLITE_CORRUPT.
    const int primary = sqliteResult & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB ? IndexError::Kind::Damaged
                                                                 : IndexError::Kind::Other;
}

SqliteDatabase::SqliteDatabase(const QString& path, Access access)
{
    // Without SQLite's own mutex, two threads must not use this connection at the same time.
    int flags = SQLITE_OPEN_NOMUTEX;
    switch (access) {
    case Access::ReadOnly:
        flags |= SQLITE_OPEN_READONLY;
        break;
    case Access::ReadWrite:
        flags |= SQLITE_OPEN_READWRITE;
        break;
    case Access::Create:
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    }
    const int result = sqlite3_open_v2(path.toUtf8().constData(), &m_database, flags, nullptr);
    if (result != SQLITE_OK) {
        // A failed open usually still yields a handle that owns the message, so the text is copied
        // before closing. The destructor does not run when a constructor throws, hence the close
        // here.
        const std::string message =
            m_database ? sqlite3_errmsg(m_database) : sqlite3_errstr(result);
        sqlite3_close(m_database);
        m_database = nullptr;
        throw IndexError(path.toStdString() + ": " + message, errorKind(result));
    }
    // Another process's writer holds the file for a moment at a time; wait rather than fail.
    sqlite3_busy_timeout(m_database, 10000);
    // Result codes now carry details above the low byte, so comparisons with primary codes must
    // mask them.
    sqlite3_extended_result_codes(m_database, 1);
}

SqliteDatabase::~SqliteDatabase()
{
    sqlite3_close_v2(m_database);
}

void SqliteDatabase::execute(const char* sql)
{
    char* message = nullptr;
    // The string may hold several statements. They run in order up to the first failure, and the
    // earlier ones are undone only if a surrounding transaction is rolled back.
    if (const int result = sqlite3_exec(m_database, sql, nullptr, nullptr, &message);
        result != SQLITE_OK) {
        const std::string text = message ? message : sqlite3_errmsg(m_database);
        sqlite3_free(message);
        throw IndexError(text, errorKind(result));
    }
}
