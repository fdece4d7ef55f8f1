#pragma once

#include <QString>

#include <optional>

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

// The tab that shows the entries of a category code: 1, 2 and 3 on tabs 0 to 2, 4 on tab 4
// ("Top 10", tab 3, selects by TOP). No tab shows any other code.
std::optional<int> tabOfCategory(int categoryCode);
