#include "collection/EntryFilter.h"

#include "catalog/FilterError.h"
#include "catalog/FilterExpression.h"

#include <algorithm>

IndexSearch::Filter EntryFilter::parse(const QString& text)
{
    const FilterExpression expression = FilterExpression::parse(text);
    if (expression.isEmpty())
        return {};
    const QList<FilterExpression::Comparison> comparisons = expression.comparisons();
    for (const FilterExpression::Comparison& comparison : comparisons) {
        if (comparison.column == CatalogColumn::Setup)
            throw FilterError("SETUP is not kept in a collection's index");
    }
    return [comparisons](int platform, int category, bool top) {
        return std::all_of(comparisons.cbegin(), comparisons.cend(),
                           [&](const FilterExpression::Comparison& c) {
                               const int value = c.column == CatalogColumn::System ? platform
                                                 : c.column == CatalogColumn::Typ  ? category
                                                                                   : int(top);
                               return (value == c.number) == c.equal;
                           });
    };
}
