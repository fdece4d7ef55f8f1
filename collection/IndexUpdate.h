#pragma once

#include "collection/DiscStamp.h"
#include "collection/IndexedEntry.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CollectionIndex;
class SqliteStatement;

// One change of the index, all or nothing: what it puts and removes is seen by readers, and
// survives a crash, only once commit() returns; destroyed before that, it leaves the index as
// it was. While one update is open another one waits for it (waiting is called once first, so
// that a caller can say why it waits).
//
// Entries added to an index that has some go after its sorted rows, each into the full-text
// index at once. When such rows grow many, and always on the first filling, commit() numbers
// every entry anew in search order and builds the full-text index in one pass, which is also
// far quicker than adding entries one by one.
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

    // Unsorted rows beyond which commit() sorts: a search reads every unsorted match.
    static constexpr std::int64_t unsortedRowsAtMost = 20000;

private:
    void begin(const std::function<void()>& waiting);
    // Statements on the table that new entries go to.
    void prepare(const char* entries);
    std::int64_t putDiscRow(const QString& path, const DiscStamp& stamp, const QString& refusal);
    void sortEntries();
    std::int64_t unsortedRows() const;

    CollectionIndex& m_index;
    bool m_open = false;
    // The first filling: the full-text index is built at commit, not row by row.
    bool m_filling = false;
    std::int64_t m_rowsAdded = 0;
    std::unique_ptr<SqliteStatement> m_findDisc;
    std::unique_ptr<SqliteStatement> m_forgetEntries;
    std::unique_ptr<SqliteStatement> m_removeEntries;
    std::unique_ptr<SqliteStatement> m_removeDisc;
    std::unique_ptr<SqliteStatement> m_insertDisc;
    std::unique_ptr<SqliteStatement> m_insertEntry;
    std::unique_ptr<SqliteStatement> m_indexEntry;
};
