/*
 * Wraps one prepared statement: bind values, step through the rows, read columns, then reset for
 * the next use. Failures in preparing and stepping are thrown as IndexError.
 */
#include "collection/SqliteStatement.h"

#include "collection/IndexError.h"
#include "collection/SqliteDatabase.h"

#include <sqlite3.h>

// Only the first statement in the text is compiled.
SqliteStatement::SqliteStatement(sqlite3* database, const char* sql)
    : m_database(database)
{
    if (const int result = sqlite3_prepare_v2(database, sql, -1, &m_statement, nullptr);
        result != SQLITE_OK)
        throw IndexError(sqlite3_errmsg(database), errorKind(result));
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_statement);
}

// Positions count from 1, while columns count from 0.
SqliteStatement& SqliteStatement::bind(int position, std::int64_t value)
{
    sqlite3_bind_int64(m_statement, position, value);
    return *this;
}

SqliteStatement& SqliteStatement::bind(int position, const QString& value)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which are gone when this method returns. A
    // null QString is bound as empty text; NULL needs bindNull().
    const QByteArray utf8 = value.toUtf8();
    sqlite3_bind_text(m_statement, position, utf8.constData(), static_cast<int>(utf8.size()),
                      SQLITE_TRANSIENT);
    return *this;
}

SqliteStatement& SqliteStatement::bindNull(int position)
{
    sqlite3_bind_null(m_statement, position);
    return *this;
}

bool SqliteStatement::step()
{
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW)
        return true;
    if (result == SQLITE_DONE)
        return false;
    // Ready for another try; the message outlives the reset.
    const IndexError error(sqlite3_errmsg(m_database), errorKind(result));
    sqlite3_reset(m_statement);
    throw error;
}

// Discards any rows. If step() throws, the statement is reset but keeps its bindings.
void SqliteStatement::run()
{
    while (step()) {
    }
    reset();
}

void SqliteStatement::reset()
{
    sqlite3_reset(m_statement);
    // sqlite3_reset() keeps bound values; once cleared, a parameter not bound again is NULL.
    sqlite3_clear_bindings(m_statement);
}

// Valid only after step() returned true and until the next step or reset. NULL reads as 0.
std::int64_t SqliteStatement::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

QString SqliteStatement::text(int column) const
{
    // The text is fetched first, because that may convert the value to UTF-8, and the byte count
    // must be of the converted text.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    return QString::fromUtf8(bytes, sqlite3_column_bytes(m_statement, column));
}

bool SqliteStatement::isNull(int column) const
{
    // Ask before integer() or text() on the same column, as a conversion leaves the reported type
    // undefined.
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}
