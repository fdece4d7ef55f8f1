#pragma once

#include "collection/SearchHit.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class CollectionIndex;

// What the collection window asks of the index: a text, the platforms whose boxes are
// checked, and a category or the top ten, as the main window's tabs and boxes narrow a disc.
struct CollectionQuery
{
    enum class Choice { Everything, Applications, Games, VirusUtilities, TopTen, Other };

    QString text;
    bool dos = true;
    bool windows = true;
    bool windows95 = true;
    Choice choice = Choice::Everything;

    // The first `limit` hits in the search's order.
    std::vector<SearchHit> firstHits(CollectionIndex& index, int limit) const;
    // Up to atMost; atMost + 1 when there are more.
    std::int64_t count(CollectionIndex& index, std::int64_t atMost) const;
};
