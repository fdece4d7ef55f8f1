#pragma once

#include <QString>

// The state of the category tabs and the three platform boxes that the filter text is built
// from. tabIndex is 0..4 for the tabs; any other value (-1: no tab selected) adds no condition.
struct FilterState
{
    bool dosChecked = true;
    bool winChecked = true;
    bool win95Checked = true;
    int tabIndex = 0;
};

// The filter text for a tab and platform state, e.g. "SYSTEM <> '1' and TYP = '1'".
QString buildFilterText(const FilterState& state);
