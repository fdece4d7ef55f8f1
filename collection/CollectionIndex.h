#pragma once

#include "collection/IndexedDisc.h"
#include "collection/SqliteDatabase.h"

#include <QString>

#include <map>
#include <memory>

// The index of a collection of discs: one SQLite file (in the user's cache, never beside the
// discs) holding every disc's stamp and its catalog's entries, with a full-text index over
// the entries' folded names, authors and descriptions.
//
// A file that is no index of this program, of another version or damaged is set aside under
// a name of its own and a new, empty index is made in its place; notice() then says so.
class CollectionIndex
{
public:
    explicit CollectionIndex(const QString& path);
    ~CollectionIndex();
    CollectionIndex(const CollectionIndex&) = delete;
    CollectionIndex& operator=(const CollectionIndex&) = delete;

    QString path() const { return m_path; }
    // One line about a file set aside on opening; empty when none was.
    QString notice() const { return m_notice; }

    // Every disc the index holds, by path.
    std::map<QString, IndexedDisc> discs() const;
    // Entries of indexed discs.
    std::int64_t entryCount() const;
    // The last row of the part of the entries that is numbered in search order.
    std::int64_t sortedRows() const;

    SqliteDatabase& database() { return *m_database; }

private:
    void open();
    void useWriteAheadLog();
    void setAside(const QString& reason);
    void createSchema();
    bool hasOurSchema();

    QString m_path;
    QString m_notice;
    std::unique_ptr<SqliteDatabase> m_database;
};
