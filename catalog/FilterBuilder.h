#pragma once

#include "catalog/Category.h"
#include "catalog/RecordFilter.h"

#include <QString>

// The state of the category tabs and the three platform boxes that the filter is built from.
// tabIndex is 0..4 for the tabs; any other value (-1: no tab selected) adds no condition.
struct FilterState
{
    bool dosChecked = true;
    bool winChecked = true;
    bool win95Checked = true;
    int tabIndex = 0;
};

// The filter of a tab and platform state: the unchecked platforms left out, then the tab's
// category (or the top ten).
RecordFilter filterOf(const FilterState& state);

// Its text form, e.g. "SYSTEM <> '1' and TYP = '1'".
QString buildFilterText(const FilterState& state);

// The tab that shows a category's entries: Applications, Games and VirusUtilities on tabs 0 to
// 2, Other on tab 4 ("Top 10", tab 3, selects by TOP).
int tabOfCategory(Category category);
