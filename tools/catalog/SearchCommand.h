#pragma once

#include <QString>

#include <optional>

class IndexLocation;

struct SearchRequest
{
    QString text;
    std::optional<QString> collectionFolder; // every indexed collection when not given
    std::optional<QString> filter;
    int limit = 50;
};

// veltrana-catalog --search TEXT: the hits across the discs of one collection's index, or of
// every index there is, one a line: disc, NAME, VERSION, AUTOR, platform, category, separated
// by tabs. Returns the tool's exit status (1: nothing found).
int runSearchCommand(const SearchRequest& request, const IndexLocation& location);
