/*
 * Searches one index or several and prints a single merged list. Each index in turn is opened and
 * asked for its first hits; the hits are pooled, sorted by one key, cut to the limit and written
 * out in one go. Output waits until the last index has been read, so an index or filter error on
 * the way leaves standard output empty.
 */
#include "tools/catalog/SearchCommand.h"

#include "catalog/FilterError.h"
#include "collection/CollectionIndex.h"
#include "collection/EntryFilter.h"
#include "collection/EntryLabels.h"
#include "collection/IndexError.h"
#include "collection/IndexLocation.h"
#include "collection/IndexSearch.h"
#include "collection/SearchText.h"
#include "tools/catalog/TerminalText.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <tuple>

namespace {

// Later values count only when the earlier ones tie: names equal once folded are told apart by
// their exact spelling, then by disc path and record.
auto searchOrder(const SearchHit& hit)
{
    return std::tuple(SearchText::folded(hit.entry.name), hit.entry.name, hit.discPath,
                      hit.entry.record);
}

QByteArray line(const SearchHit& hit)
{
    const QStringList values{hit.discPath,
                             hit.entry.name,
                             hit.entry.version,
                             hit.entry.author,
                             EntryLabels::platform(hit.entry.platform),
                             EntryLabels::category(hit.entry.category)};
    QByteArray out;
    for (const QString& value : values) {
        if (!out.isEmpty())
            out += '\t';
        out += terminalText(value);
    }
    return out + '\n';
}

} // namespace

// Gives 0 with hits, 1 without, and 2 for a collection not indexed, a bad filter or an index that
// fails.
int runSearchCommand(const SearchRequest& request, const IndexLocation& location)
{
    QStringList indexes;
    if (request.collectionFolder) {
        const QString path = location.indexOf(*request.collectionFolder);
        if (!QFileInfo::exists(path)) {
            std::fprintf(
                stderr,
                "veltrana-catalog: %s: not indexed; run veltrana-catalog --index %s first\n",
                request.collectionFolder->toUtf8().constData(),
                request.collectionFolder->toUtf8().constData());
            return 2;
        }
        indexes.append(path);
    } else {
        indexes = location.indexes();
    }
    std::vector<SearchHit> hits;
    try {
        // Parsed before the loop, so a bad filter is reported even when there is no index to
        // search.
        const IndexSearch::Filter filter =
            request.filter ? EntryFilter::parse(*request.filter) : IndexSearch::Filter();
        for (const QString& path : indexes) {
            CollectionIndex index(path);
            if (!index.notice().isEmpty())
                std::fprintf(stderr, "veltrana-catalog: %s\n", index.notice().toUtf8().constData());
            // Each index is asked for the full limit, as all the hits kept may come from one of
            // them. The cut below is right only while firstHits() ranks hits as searchOrder()
            // does.
            std::vector<SearchHit> page =
                IndexSearch(index, request.text, filter).firstHits(request.limit);
            std::move(page.begin(), page.end(), std::back_inserter(hits));
        }
    } catch (const FilterError& error) {
        std::fprintf(stderr, "veltrana-catalog: %s\n", error.what());
        return 2;
    } catch (const IndexError& error) {
        std::fprintf(stderr, "veltrana-catalog: %s\n", error.what());
        return 2;
    }
    std::stable_sort(hits.begin(), hits.end(), [](const SearchHit& a, const SearchHit& b) {
        return searchOrder(a) < searchOrder(b);
    });
    if (std::ssize(hits) > request.limit)
        hits.resize(static_cast<size_t>(request.limit));
    QByteArray out;
    for (const SearchHit& hit : hits)
        out += line(hit);
    std::fwrite(out.constData(), 1, static_cast<size_t>(out.size()), stdout);
    return hits.empty() ? 1 : 0;
}
