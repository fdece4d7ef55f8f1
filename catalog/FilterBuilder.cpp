#include "catalog/FilterBuilder.h"

#include <iterator>
#include <optional>

namespace {

// What each tab shows, in the tabs' order; "Top 10" shows no category but the TOP mark.
constexpr std::optional<Category> tabCategories[] = {
    Category::Applications, Category::Games, Category::VirusUtilities,
    std::nullopt,           Category::Other,
};
constexpr int topTenTab = 3;
constexpr int tabCount = static_cast<int>(std::size(tabCategories));

} // namespace

RecordFilter filterOf(const FilterState& state)
{
    RecordFilter filter;
    if (!state.dosChecked)
        filter.leaveOut(Platform::Dos);
    if (!state.winChecked)
        filter.leaveOut(Platform::Windows31);
    if (!state.win95Checked)
        filter.leaveOut(Platform::Windows95);
    if (state.tabIndex == topTenTab)
        filter.keepOnlyTopTen();
    else if (state.tabIndex >= 0 && state.tabIndex < tabCount)
        filter.keepOnly(*tabCategories[state.tabIndex]);
    // No tab selected: no category condition.
    return filter;
}

QString buildFilterText(const FilterState& state)
{
    return filterOf(state).text();
}

int tabOfCategory(Category category)
{
    for (int tab = 0; tab < tabCount; ++tab) {
        if (tabCategories[tab] == category)
            return tab;
    }
    return 0; // every category has its tab
}
