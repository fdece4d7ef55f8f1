#pragma once

#include "collection/DiscStamp.h"
#include "collection/IndexedEntry.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class CollectionIndex;
class SqliteStatement;

// One change of the index, all or nothing: what it puts and removes is seen by readers, and
// survives a crash, only once commit() returns; destroyed before that, it leaves the index as
// it was. While one update is open another one waits for it (waiting is called once first, so
// that a caller can say why it waits).
class IndexUpdate
{
public:
    explicit IndexUpdate(CollectionIndex& index, const std::function<void()>& waiting = {});
    ~IndexUpdate();
    IndexUpdate(const IndexUpdate&) = delete;
    IndexUpdate& operator=(const IndexUpdate&) = delete;

    // Replaces what the index holds for the disc at path by these entries.
    void putDisc(const QString& path, const DiscStamp& stamp,
                 const std::vector<IndexedEntry>& entries);
    // Records a disc whose catalog could not be read, without entries.
    void putRefusal(const QString& path, const DiscStamp& stamp, const QString& reason);
    void removeDisc(const QString& path);
    void commit();

private:
    std::int64_t putDiscRow(const QString& path, const DiscStamp& stamp, const QString& refusal);
    std::int64_t nextRow(std::int64_t bucket);

    CollectionIndex& m_index;
    bool m_open = false;
    std::unique_ptr<SqliteStatement> m_findDisc;
    std::unique_ptr<SqliteStatement> m_removeEntries;
    std::unique_ptr<SqliteStatement> m_removeDisc;
    std::unique_ptr<SqliteStatement> m_insertDisc;
    std::unique_ptr<SqliteStatement> m_insertEntry;
    std::unique_ptr<SqliteStatement> m_lastRowOfBucket;
    // Next free serial per name bucket touched by this update.
    std::unordered_map<std::int64_t, std::int64_t> m_nextRows;
};
