#pragma once

#include "catalog/RecordFilter.h"
#include "collection/IndexSearch.h"

#include <QString>

// A filter text of the catalog's language ("SYSTEM <> '1' and TYP = '2'", "TOP = 'true'")
// applied to the entries of an index, exactly as the catalog table applies it to records.
class EntryFilter
{
public:
    // Throws FilterError for a text outside the language.
    static IndexSearch::Filter parse(const QString& text);
    // The filter value applied to entries; empty (every entry) for an empty filter.
    static IndexSearch::Filter of(const RecordFilter& filter);
};
