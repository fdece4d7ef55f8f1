#include "collection/IndexUpdate.h"

#include "collection/CollectionIndex.h"
#include "collection/IndexError.h"
#include "collection/NameOrderKey.h"
#include "collection/SearchText.h"
#include "collection/SqliteStatement.h"

#include <sqlite3.h>

namespace {

QString searchColumn(const IndexedEntry& entry)
{
    return SearchText::folded(entry.name) + u'\n' + SearchText::folded(entry.author) + u'\n' +
           SearchText::folded(entry.description);
}

} // namespace

IndexUpdate::IndexUpdate(CollectionIndex& index, const std::function<void()>& waiting)
    : m_index(index)
{
    sqlite3* database = index.database().handle();
    // Asked once without waiting, so that a caller learns that another update holds it.
    sqlite3_busy_timeout(database, 0);
    try {
        index.database().execute("BEGIN IMMEDIATE");
    } catch (const IndexError&) {
        if (waiting)
            waiting();
        sqlite3_busy_timeout(database, 1000);
        for (;;) {
            try {
                index.database().execute("BEGIN IMMEDIATE");
                break;
            } catch (const IndexError&) {
                if ((sqlite3_errcode(database) & 0xff) != SQLITE_BUSY)
                    throw;
            }
        }
    }
    sqlite3_busy_timeout(database, 10000);
    m_open = true;
    m_findDisc =
        std::make_unique<SqliteStatement>(database, "SELECT id FROM discs WHERE path = ?1");
    m_removeEntries =
        std::make_unique<SqliteStatement>(database, "DELETE FROM entries WHERE disc = ?1");
    m_removeDisc = std::make_unique<SqliteStatement>(database, "DELETE FROM discs WHERE id = ?1");
    m_insertDisc = std::make_unique<SqliteStatement>(
        database,
        "INSERT INTO discs(path, size, modified, inode, refusal) VALUES (?1, ?2, ?3, ?4, ?5)");
    m_insertEntry = std::make_unique<SqliteStatement>(
        database, "INSERT INTO entries(id, disc, record, name, version, author, platform, category,"
                  " top, search) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
    m_lastRowOfBucket = std::make_unique<SqliteStatement>(
        database, "SELECT max(id) FROM entries WHERE id BETWEEN ?1 AND ?2");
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
    const std::int64_t disc = putDiscRow(path, stamp, QString());
    for (const IndexedEntry& entry : entries) {
        const QString search = searchColumn(entry);
        const std::int64_t row =
            nextRow(NameOrderKey::bucket(QStringView(search).left(search.indexOf(u'\n'))));
        m_insertEntry->bind(1, row)
            .bind(2, disc)
            .bind(3, entry.record)
            .bind(4, entry.name)
            .bind(5, entry.version)
            .bind(6, entry.author)
            .bind(7, entry.platform)
            .bind(8, entry.category)
            .bind(9, entry.top ? 1 : 0)
            .bind(10, search);
        m_insertEntry->run();
    }
}

void IndexUpdate::putRefusal(const QString& path, const DiscStamp& stamp, const QString& reason)
{
    putDiscRow(path, stamp, reason);
}

void IndexUpdate::removeDisc(const QString& path)
{
    m_findDisc->bind(1, path);
    if (m_findDisc->step()) {
        const std::int64_t id = m_findDisc->integer(0);
        m_findDisc->reset();
        m_removeEntries->bind(1, id).run();
        m_removeDisc->bind(1, id).run();
        return;
    }
    m_findDisc->reset();
}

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

std::int64_t IndexUpdate::nextRow(std::int64_t bucket)
{
    auto next = m_nextRows.find(bucket);
    if (next == m_nextRows.end()) {
        m_lastRowOfBucket->bind(1, NameOrderKey::firstRow(bucket))
            .bind(2, NameOrderKey::lastRow(bucket));
        m_lastRowOfBucket->step();
        const std::int64_t last = m_lastRowOfBucket->isNull(0) ? NameOrderKey::firstRow(bucket) - 1
                                                               : m_lastRowOfBucket->integer(0);
        m_lastRowOfBucket->reset();
        next = m_nextRows.emplace(bucket, last + 1).first;
    }
    const std::int64_t row = next->second;
    if (row > NameOrderKey::lastRow(bucket))
        throw IndexError("too many entries whose names begin alike to keep them in name order");
    ++next->second;
    return row;
}

void IndexUpdate::commit()
{
    m_index.database().execute("COMMIT");
    m_open = false;
}
