/*
 * Compares what a scan finds on disk with what the index holds and writes the differences as one
 * update. Each disc found is looked up by path, its stamp decides whether the reader is called,
 * and its path is then struck from the list of known discs. What remains on that list after the
 * scan is removed from the index.
 */
#include "collection/CollectionIndexer.h"

#include "collection/CollectionIndex.h"
#include "collection/IndexUpdate.h"

CollectionIndexer::CollectionIndexer(CollectionIndex& index, const DiscReader& reader)
    : m_index(index)
    , m_reader(reader)
{}

CollectionIndexer::Summary
CollectionIndexer::run(const QString& collectionFolder,
                       const std::function<void(const Progress&)>& progress,
                       const std::function<void()>& waiting)
{
    // The update is begun first, so that a second run waits here and then finds what the
    // first one stored.
    IndexUpdate update(m_index, waiting);
    std::map<QString, IndexedDisc> known = m_index.discs();
    Summary summary;
    Progress now;
    CollectionScan scan(collectionFolder);
    scan.run([&](const FoundDisc& disc) {
        ++now.found;
        now.current = disc.path;
        const auto before = known.find(disc.path);
        const bool isNew = before == known.end();
        if (!isNew && before->second.stamp == disc.stamp) {
            ++summary.unchanged;
            // An unchanged disc that was refused before is reported again with the stored reason,
            // without another attempt to read it.
            if (before->second.refusal.isEmpty())
                ++summary.indexed;
            else
                summary.refused.push_back({disc.path, before->second.refusal});
        } else {
            const DiscReading reading = m_reader(disc.path);
            if (reading.refusal.isEmpty()) {
                update.putDisc(disc.path, disc.stamp, reading.entries);
                ++summary.indexed;
            } else {
                update.putRefusal(disc.path, disc.stamp, reading.refusal);
                summary.refused.push_back({disc.path, reading.refusal});
            }
            ++(isNew ? summary.added : summary.changed);
        }
        // Comes after the last use of `before`, which the erasing invalidates. With a, b and c
        // known and only a and c found, b is left over and removed below.
        if (!isNew)
            known.erase(before);
        ++now.done;
        if (progress)
            progress(now);
    });
    for (const auto& [path, disc] : known) {
        update.removeDisc(path);
        ++summary.removed;
    }
    // An exception from the scan, the reader or `progress` leaves before this line.
    update.commit();
    summary.passedOver = scan.passedOver();
    return summary;
}
