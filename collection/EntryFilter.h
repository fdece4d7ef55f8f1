#pragma once

#include "collection/IndexSearch.h"

#include <QString>

// A filter text of the catalog's language ("SYSTEM <> '1' and TYP = '2'", "TOP = 'true'")
// applied to the entries of an index, which keeps the columns it compares but SETUP.
class EntryFilter
{
public:
    // Throws FilterError for a text outside the language, and for one that compares SETUP.
    static IndexSearch::Filter parse(const QString& text);
};
