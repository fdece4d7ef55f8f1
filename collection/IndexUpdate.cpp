/*
 * Writes changes to the index inside one SQLite write transaction, opened by the constructor and
 * ended by commit() or by the destructor's rollback. The constructor decides once whether the
 * entries table is empty, and that choice, m_filling, steers the rest. While filling, rows go to
 * temp.pending and reach entries and entries_search at commit; otherwise each row goes to both
 * tables at once. The statements are prepared once and reused for each disc and entry, and an
 * update takes no more changes after commit().
 */
#include "collection/IndexUpdate.h"

#include "collection/CollectionIndex.h"
#include "collection/IndexError.h"
#include "collection/SearchText.h"
#include "collection/SqliteStatement.h"

#include <sqlite3.h>

namespace {

// Folding turns line breaks into spaces, so the two newlines added here are the only ones in the
// column. The sort relies on that to cut out the name, and a folded query cannot match across two
// fields. Name "Müller", author "Ann" and no description give "muller", newline, "ann", newline.
QString searchColumn(const IndexedEntry& entry)
{
    return SearchText::folded(entry.name) + u'\n' + SearchText::folded(entry.author) + u'\n' +
           SearchText::folded(entry.description);
}

// Every entry copied in search order, which numbers them 1, 2, ...; the full-text index then
// built from them in one pass.
const char sortedCopy[] = R"sql(
CREATE TEMP TABLE pending AS SELECT disc, record, name, version, author, platform, category, top, setup, search
    FROM entries;
DELETE FROM entries;
)sql";

// The sort key is the text before the first newline, the folded name; equal names fall back to the
// name as typed, the disc's path and the record. entries must be empty here, so that ids follow
// the insertion order. The rebuild reads the new rows and so comes after the insert. 'sorted' then
// holds the highest id, or 0 without entries.
const char sortedInsert[] = R"sql(
INSERT INTO entries(disc, record, name, version, author, platform, category, top, setup, search)
    SELECT p.disc, p.record, p.name, p.version, p.author, p.platform, p.category, p.top, p.setup, p.search
    FROM temp.pending p JOIN discs d ON d.id = p.disc
    ORDER BY substr(p.search, 1, instr(p.search, char(10)) - 1), p.name, d.path, p.record;
DROP TABLE temp.pending;
INSERT INTO entries_search(entries_search) VALUES ('rebuild');
UPDATE facts SET value = (SELECT coalesce(max(id), 0) FROM entries) WHERE name = 'sorted';
)sql";

} // namespace

IndexUpdate::IndexUpdate(CollectionIndex& index, const std::function<void()>& waiting)
    : m_index(index)
{
    // The write lock comes before the look at the table, so no other process can add entries
    // between the check and the first insert.
    begin(waiting);
    {
        // The inner LIMIT makes the count 0 or 1 without reading the whole table. The block ends
        // the statement before the table below is created.
        SqliteStatement any(index.database().handle(),
                            "SELECT count(*) FROM (SELECT 1 FROM entries LIMIT 1)");
        any.step();
        m_filling = any.integer(0) == 0;
    }
    // The first filling gathers the entries aside and numbers them in search order once, at
    // commit; later ones go straight into the table and its full-text index.
    if (m_filling) {
        index.database().execute(
            "CREATE TEMP TABLE pending (disc INTEGER, record INTEGER, name TEXT,"
            " version TEXT, author TEXT, platform INTEGER, category INTEGER,"
            " top INTEGER, setup INTEGER, search TEXT)");
    }
    // SQLite resolves table names when it prepares a statement, so temp.pending has to exist by
    // now.
    prepare(m_filling ? "temp.pending" : "entries");
}

void IndexUpdate::begin(const std::function<void()>& waiting)
{
    sqlite3* database = m_index.database().handle();
    // Asked once without waiting, so that a caller learns that another update holds it.
    sqlite3_busy_timeout(database, 0);
    try {
        m_index.database().execute("BEGIN IMMEDIATE");
    } catch (const IndexError&) {
        // The connection reports extended codes, whose low byte is the primary one: 517 & 0xff is
        // 5, SQLITE_BUSY. Other errors go to the caller, since waiting would not cure them.
        if ((sqlite3_errcode(database) & 0xff) != SQLITE_BUSY)
            throw;
        if (waiting)
            waiting();
        // Each further attempt waits up to a second inside SQLite, and the loop repeats without
        // limit while the lock is held elsewhere.
        sqlite3_busy_timeout(database, 1000);
        for (;;) {
            try {
                m_index.database().execute("BEGIN IMMEDIATE");
                break;
            } catch (const IndexError&) {
                if ((sqlite3_errcode(database) & 0xff) != SQLITE_BUSY)
                    throw;
            }
        }
    }
    // Back to the timeout that SqliteDatabase sets on opening.
    sqlite3_busy_timeout(database, 10000);
    // From here on the destructor rolls back unless commit() succeeds.
    m_open = true;
    // Sorting and indexing millions of rows runs in memory rather than on the disk's pace.
    m_index.database().execute("PRAGMA cache_size = -262144");
}

void IndexUpdate::prepare(const char* entries)
{
    sqlite3* database = m_index.database().handle();
    m_findDisc =
        std::make_unique<SqliteStatement>(database, "SELECT id FROM discs WHERE path = ?1");
    // The full-text table's 'delete' command needs the id and the very text that was indexed. Both
    // are read from entries, so this must run before m_removeEntries deletes the rows.
    m_forgetEntries = std::make_unique<SqliteStatement>(
        database, "INSERT INTO entries_search(entries_search, rowid, search)"
                  " SELECT 'delete', id, search FROM entries WHERE disc = ?1");
    // Only %1 is replaced by the table name; the ?1 parameters stay for binding.
    const auto onEntries = [&](const char* sql) {
        return QString::fromLatin1(sql).arg(QLatin1String(entries)).toUtf8();
    };
    // The converted bytes live until the end of the full expression, which is long enough because
    // the constructor compiles the SQL at once.
    m_removeEntries = std::make_unique<SqliteStatement>(
        database, onEntries("DELETE FROM %1 WHERE disc = ?1").constData());
    m_removeDisc = std::make_unique<SqliteStatement>(database, "DELETE FROM discs WHERE id = ?1");
    m_insertDisc = std::make_unique<SqliteStatement>(
        database,
        "INSERT INTO discs(path, size, modified, inode, refusal) VALUES (?1, ?2, ?3, ?4, ?5)");
    m_insertEntry = std::make_unique<SqliteStatement>(
        database,
        onEntries("INSERT INTO %1(disc, record, name, version, author, platform, category,"
                  " top, setup, search) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)")
            .constData());
    m_indexEntry = std::make_unique<SqliteStatement>(
        database, "INSERT INTO entries_search(rowid, search) VALUES (?1, ?2)");
}

IndexUpdate::~IndexUpdate()
{
    if (m_open) {
        try {
            m_index.database().execute("ROLLBACK");
        } catch (const IndexError&) {
            // SQLite rolls back by itself what it could not: nothing was committed.
        }
    }
}

void IndexUpdate::putDisc(const QString& path, const DiscStamp& stamp,
                          const std::vector<IndexedEntry>& entries)
{
    sqlite3* database = m_index.database().handle();
    // Removes the disc's former row and entries first, so putting the same path twice leaves the
    // later set.
    const std::int64_t disc = putDiscRow(path, stamp, QString());
    for (const IndexedEntry& entry : entries) {
        const QString search = searchColumn(entry);
        // The positions follow the column list in prepare(). run() clears the bindings, so all ten
        // values are bound anew for each entry. The description is kept only in its folded form,
        // inside search.
        m_insertEntry->bind(1, disc)
            .bind(2, entry.record)
            .bind(3, entry.name)
            .bind(4, entry.version)
            .bind(5, entry.author)
            .bind(6, entry.platform)
            .bind(7, entry.category)
            .bind(8, entry.top ? 1 : 0)
            .bind(9, entry.setup ? 1 : 0)
            .bind(10, search);
        m_insertEntry->run();
        // The full-text row must carry the id of the row just inserted, so it is read before
        // anything else is inserted. While filling, ids are not settled until sortEntries(), which
        // builds the full-text index itself.
        if (!m_filling)
            m_indexEntry->bind(1, sqlite3_last_insert_rowid(database)).bind(2, search).run();
    }
    m_rowsAdded += std::ssize(entries);
}

void IndexUpdate::putRefusal(const QString& path, const DiscStamp& stamp, const QString& reason)
{
    putDiscRow(path, stamp, reason);
}

// A path the index does not hold is no error. Otherwise the order matters: full-text rows first,
// as they are found through the entries, then the entries, then the disc.
void IndexUpdate::removeDisc(const QString& path)
{
    m_findDisc->bind(1, path);
    if (!m_findDisc->step()) {
        m_findDisc->reset();
        return;
    }
    // Copied out before the reset, after which the row can no longer be read.
    const std::int64_t id = m_findDisc->integer(0);
    m_findDisc->reset();
    // Rows in temp.pending have not entered the full-text index, so there is nothing to forget.
    if (!m_filling)
        m_forgetEntries->bind(1, id).run();
    m_removeEntries->bind(1, id).run();
    m_removeDisc->bind(1, id).run();
}

// Returns the new row's id, which the entries refer to. An empty refusal marks a disc whose
// catalog was read.
std::int64_t IndexUpdate::putDiscRow(const QString& path, const DiscStamp& stamp,
                                     const QString& refusal)
{
    removeDisc(path);
    m_insertDisc->bind(1, path)
        .bind(2, stamp.size)
        .bind(3, stamp.modifiedNanoseconds)
        .bind(4, static_cast<std::int64_t>(stamp.inode))
        .bind(5, refusal);
    m_insertDisc->run();
    return sqlite3_last_insert_rowid(m_index.database().handle());
}

// Both ways lead to a filled temp.pending and an empty entries table: the first filling gathered
// its rows there, a later update moves the existing ones over. sortedInsert then drops the pending
// table.
void IndexUpdate::sortEntries()
{
    if (!m_filling)
        m_index.database().execute(sortedCopy);
    m_index.database().execute(sortedInsert);
}

// Counts the rows above the highest id given by the last sort, including those left by earlier
// updates, not just the ones added by this one.
std::int64_t IndexUpdate::unsortedRows() const
{
    SqliteStatement unsorted(m_index.database().handle(),
                             "SELECT count(*) FROM entries WHERE id > (SELECT value FROM facts"
                             " WHERE name = 'sorted')");
    unsorted.step();
    return unsorted.integer(0);
}

void IndexUpdate::commit()
{
    // Statements on the pending table end before it goes.
    m_insertEntry.reset();
    // Both statements are gone after this, so putDisc() and removeDisc() must not be called any
    // more.
    m_removeEntries.reset();
    // Rows are counted only if this update added some, since removals cannot raise the number.
    // With 20000 unsorted rows the order stays as it is; with 20001 everything is sorted anew.
    if (m_filling) {
        sortEntries();
    } else if (m_rowsAdded > 0 && unsortedRows() > unsortedRowsAtMost) {
        sortEntries();
    }
    m_index.database().execute("COMMIT");
    // Cleared only after COMMIT has succeeded; if it throws, the destructor still rolls back.
    m_open = false;
}
