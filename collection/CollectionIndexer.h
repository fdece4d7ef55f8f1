#pragma once

#include "collection/CollectionScan.h"
#include "collection/DiscReading.h"

#include <QString>

#include <functional>
#include <vector>

class CollectionIndex;

// Brings a collection's index up to date with its folder: reads the catalog of every disc
// that is new or whose stamp changed, drops the discs that are gone, and opens no disc that is
// unchanged. The change is one update of the index: an interrupted run leaves the index as it
// was.
class CollectionIndexer
{
public:
    using DiscReader = std::function<DiscReading(const QString& discPath)>;

    struct Progress
    {
        int done = 0;  // discs looked at
        int found = 0; // discs the scan has found so far
        QString current;
    };

    struct Refused
    {
        QString path;
        QString reason;
    };

    struct Summary
    {
        int indexed = 0; // discs in the index with their entries
        int unchanged = 0;
        int added = 0;
        int changed = 0;
        int removed = 0;
        std::vector<Refused> refused; // new, changed or unchanged, each with its reason
        std::vector<CollectionScan::PassedOver> passedOver;
    };

    CollectionIndexer(CollectionIndex& index, const DiscReader& reader);

    // `waiting` is called when another run holds the index, before this one waits for it.
    Summary run(const QString& collectionFolder,
                const std::function<void(const Progress&)>& progress,
                const std::function<void()>& waiting = {});

private:
    CollectionIndex& m_index;
    DiscReader m_reader;
};
