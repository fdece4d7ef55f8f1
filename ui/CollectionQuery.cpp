/*
 * Turns the checked boxes and the category of a query into an index filter and searches with it
 * and the query's text. The page of hits and their count both go through filterOf(), so they
 * answer the same question.
 */
#include "ui/CollectionQuery.h"

#include "catalog/RecordFilter.h"
#include "collection/EntryFilter.h"
#include "collection/IndexSearch.h"

namespace {

IndexSearch::Filter filterOf(const CollectionQuery& query)
{
    // An unchecked box takes its platform out; with all three unchecked, all three are left out.
    RecordFilter filter;
    if (!query.dos)
        filter.leaveOut(Platform::Dos);
    if (!query.windows)
        filter.leaveOut(Platform::Windows31);
    if (!query.windows95)
        filter.leaveOut(Platform::Windows95);
    // Everything adds no restriction, so that only the platform boxes narrow the search.
    switch (query.choice) {
    case CollectionQuery::Choice::Everything:
        break;
    case CollectionQuery::Choice::Applications:
        filter.keepOnly(Category::Applications);
        break;
    case CollectionQuery::Choice::Games:
        filter.keepOnly(Category::Games);
        break;
    case CollectionQuery::Choice::VirusUtilities:
        filter.keepOnly(Category::VirusUtilities);
        break;
    case CollectionQuery::Choice::TopTen:
        filter.keepOnlyTopTen();
        break;
    case CollectionQuery::Choice::Other:
        filter.keepOnly(Category::Other);
        break;
    }
    return EntryFilter::of(filter);
}

} // namespace

std::vector<SearchHit> CollectionQuery::firstHits(CollectionIndex& index, int limit) const
{
    return IndexSearch(index, text, filterOf(*this)).firstHits(limit);
}

std::int64_t CollectionQuery::count(CollectionIndex& index, std::int64_t atMost) const
{
    return IndexSearch(index, text, filterOf(*this)).count(atMost);
}
