/*
 * Opens the SQLite file that holds a collection's index and answers plain questions about its
 * contents. The constructor opens the file, and hasOurSchema() recognises it, fills an empty one
 * with the tables, or rejects it. A rejected or damaged file goes through setAside(), which
 * renames it and repeats the same steps on a new file. Write-ahead logging comes last on both
 * paths, once the file is known to be an index. The queries share the one connection in
 * m_database.
 */
#include "collection/CollectionIndex.h"

#include "collection/IndexError.h"
#include "collection/SqliteStatement.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// "VLTX" in the file's header: a file without it was not made by this program.
constexpr std::int64_t applicationId = 0x564c5458;
// To be raised with any change to the tables below: hasOurSchema() does not look at the columns,
// so a file with older tables would otherwise be taken as current.
constexpr std::int64_t schemaVersion = 1;

// No trigger ties `entries_search` to `entries`, and the full-text table keeps no text of its own,
// so code that adds or removes entries has to tell both tables. The fact `sorted` starts at 0, so
// rows numbered from 1 all count as added since.
const char schema[] = R"sql(
CREATE TABLE discs (
    id INTEGER PRIMARY KEY,
    path TEXT NOT NULL UNIQUE,
    size INTEGER NOT NULL,
    modified INTEGER NOT NULL,
    inode INTEGER NOT NULL,
    refusal TEXT NOT NULL DEFAULT ''
);
-- `search` holds the folded name, author and description, one a line: the only copy of the
-- text that the full-text index reads. Rows up to the fact `sorted` are numbered in the order
-- of a search's hits (folded name, name, disc, record), so that the first page of hits is
-- the first rows found; rows added since follow in any order, and are sorted in again when
-- they grow many (see IndexUpdate).
CREATE TABLE entries (
    id INTEGER PRIMARY KEY,
    disc INTEGER NOT NULL REFERENCES discs(id),
    record INTEGER NOT NULL,
    name TEXT NOT NULL,
    version TEXT NOT NULL,
    author TEXT NOT NULL,
    platform INTEGER NOT NULL,
    category INTEGER NOT NULL,
    top INTEGER NOT NULL,
    setup INTEGER NOT NULL,
    search TEXT NOT NULL
);
CREATE INDEX entries_by_disc ON entries(disc);
-- Trigrams without positions: a match is confirmed against `search` itself, so the index
-- stays a fraction of the text's size.
CREATE VIRTUAL TABLE entries_search USING fts5(
    search, content='entries', content_rowid='id',
    tokenize='trigram case_sensitive 1', detail=none, columnsize=0);
CREATE TABLE facts (name TEXT PRIMARY KEY, value INTEGER NOT NULL);
INSERT INTO facts VALUES ('sorted', 0);
)sql";

} // namespace

CollectionIndex::CollectionIndex(const QString& path)
    : m_path(path)
{
    // SQLite creates a missing file but not the folders above it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    try {
        // SQLite may not read the file before the first statement needs it, so damage can show as
        // late as hasOurSchema(); that is why both calls stand inside the try.
        open();
        if (!hasOurSchema())
            setAside(QStringLiteral("no index of this program"));
        else
            useWriteAheadLog();
    } catch (const IndexError& error) {
        if (error.kind() != IndexError::Kind::Damaged)
            throw;
        setAside(QString::fromStdString(error.what()));
    }
}

CollectionIndex::~CollectionIndex() = default;

void CollectionIndex::open()
{
    m_database = std::make_unique<SqliteDatabase>(m_path, SqliteDatabase::Access::Create);
}

void CollectionIndex::useWriteAheadLog()
{
    // Readers (a window searching) go on while a re-index writes. Set only on a file known to
    // be an index: it writes the file's header.
    m_database->execute("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;");
}

// Three cases: an id of 0 and no tables is a new file and gets the schema; our id with our version
// is accepted; anything else gives false. Another program's database with id 0 and 5 tables is
// thus rejected, not written to.
bool CollectionIndex::hasOurSchema()
{
    SqliteStatement header(m_database->handle(), "PRAGMA application_id");
    header.step();
    const std::int64_t id = header.integer(0);
    SqliteStatement version(m_database->handle(), "PRAGMA user_version");
    version.step();
    SqliteStatement tables(m_database->handle(), "SELECT count(*) FROM sqlite_schema");
    tables.step();
    if (id == 0 && tables.integer(0) == 0) {
        // Takes the write lock at once, so that of two runs that both counted 0 tables only one
        // creates them. The id, version and tables go in as one transaction: a run cut short
        // leaves an empty file, which the next opening fills.
        m_database->execute("BEGIN IMMEDIATE");
        // Another run may have made it meanwhile.
        SqliteStatement again(m_database->handle(), "SELECT count(*) FROM sqlite_schema");
        again.step();
        if (again.integer(0) == 0) {
            m_database->execute(
                QStringLiteral("PRAGMA application_id = %1; PRAGMA user_version = %2;")
                    .arg(applicationId)
                    .arg(schemaVersion)
                    .toUtf8()
                    .constData());
            m_database->execute(schema);
        }
        m_database->execute("COMMIT");
        return true;
    }
    return id == applicationId && version.integer(0) == schemaVersion;
}

void CollectionIndex::setAside(const QString& reason)
{
    // The connection is closed before the renaming, so that SQLite no longer works on the files
    // being moved.
    m_database.reset();
    const QString aside =
        m_path + QStringLiteral(".set-aside-") +
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // The journal files belong to the file set aside; a new index must not replay them.
    for (const QString& suffix :
         {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
        // Journal files are often absent, hence the check for each. QFile::rename() does not
        // overwrite, so a name already taken also ends in the error.
        if (QFileInfo::exists(m_path + suffix) && !QFile::rename(m_path + suffix, aside + suffix))
            throw IndexError((m_path + suffix).toStdString() +
                             ": cannot be set aside: " + reason.toStdString());
    }
    m_notice = QStringLiteral("%1: %2; set aside as %3, a new index is made")
                   .arg(m_path, reason, QFileInfo(aside).fileName());
    // Nothing is left under m_path now, so this makes an empty file, and hasOurSchema() takes its
    // path for new files.
    open();
    if (!hasOurSchema())
        throw IndexError(m_path.toStdString() + ": the new index could not be made");
    useWriteAheadLog();
}

std::map<QString, IndexedDisc> CollectionIndex::discs() const
{
    // The count is taken per disc through entries_by_disc; a disc without entries still gives a
    // row, with 0.
    SqliteStatement query(m_database->handle(),
                          "SELECT d.path, d.size, d.modified, d.inode, d.refusal,"
                          " (SELECT count(*) FROM entries e WHERE e.disc = d.id) FROM discs d");
    std::map<QString, IndexedDisc> result;
    while (query.step()) {
        IndexedDisc disc;
        disc.path = query.text(0);
        // SQLite's integers are signed, so an inode of 2^63 or more comes back negative; the cast
        // restores the unsigned value that stamps are compared by.
        disc.stamp = {query.integer(1), query.integer(2),
                      static_cast<std::uint64_t>(query.integer(3))};
        disc.refusal = query.text(4);
        disc.entryCount = static_cast<int>(query.integer(5));
        result.emplace(disc.path, disc);
    }
    return result;
}

std::int64_t CollectionIndex::sortedRows() const
{
    SqliteStatement query(m_database->handle(), "SELECT value FROM facts WHERE name = 'sorted'");
    // The schema inserts this row itself, so the result is not checked.
    query.step();
    return query.integer(0);
}

std::int64_t CollectionIndex::entryCount() const
{
    SqliteStatement query(m_database->handle(), "SELECT count(*) FROM entries");
    query.step();
    return query.integer(0);
}
