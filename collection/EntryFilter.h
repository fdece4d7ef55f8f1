#pragma once

#include "collection/IndexSearch.h"

#include <QString>

// A filter text of the catalog's language ("SYSTEM <> '1' and TYP = '2'", "TOP = 'true'")
// applied to the entries of an index, exactly as the catalog table applies it to records.
class EntryFilter
{
public:
    // Throws FilterError for a text outside the language.
    static IndexSearch::Filter parse(const QString& text);
};
