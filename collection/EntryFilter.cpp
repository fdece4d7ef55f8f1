/*
 * Wraps a record filter in a function on index entries, by rebuilding from each entry the values
 * the filter tests.
 */
#include "collection/EntryFilter.h"

#include "catalog/DecodedRecords.h"

IndexSearch::Filter EntryFilter::parse(const QString& text)
{
    return of(RecordFilter::fromText(text));
}

IndexSearch::Filter EntryFilter::of(const RecordFilter& filter)
{
    if (filter.isEmpty())
        return {};
    return [filter](const IndexedEntry& entry) {
        const qint16 system = static_cast<qint16>(entry.platform);
        const qint16 typ = static_cast<qint16>(entry.category);
        // An entry with top set and setup unset gives TopTrue alone.
        const quint8 bits =
            static_cast<quint8>((entry.top ? TopTrue : 0) | (entry.setup ? SetupTrue : 0));
        return filter.passes({&system, &typ, bits});
    };
}
