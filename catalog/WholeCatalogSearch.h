#pragma once

#include "catalog/CatalogColumn.h"
#include "catalog/CatalogTable.h"

#include <QString>

#include <functional>

// A key search over the whole catalog rather than the view: filtering goes off, the key is
// looked for among all records, and when it is found `chooseView` runs with that record
// current, to put the filter text of the view the record belongs to in place (with filtering
// off the text is only stored). Filtering then comes back on and the key is looked for again,
// now within that view; when the view's platform choice leaves the record out, the view's
// first record stays current.
//
// Filtering is back on however the search ends: an error of the table, or one thrown by
// `chooseView`, leaves it with the table as it was when filtering came back.
//
// Returns whether the key was found in the whole catalog.
bool searchWholeCatalog(CatalogTable& table, CatalogColumn column, const QString& key,
                        CatalogTable::LocateOptions options,
                        const std::function<void()>& chooseView);

// The same for a record named by its number (CatalogTable::goToRecord), as a collection's
// index remembers it: the record is taken when it still holds `name`. A catalog changed since
// (a record gone or added before it) is searched for the name instead, as above with the
// whole value and its letter case.
//
// Returns whether the entry was found in the whole catalog.
bool showRecordOfWholeCatalog(CatalogTable& table, int record, const QString& name,
                              const std::function<void()>& chooseView);
