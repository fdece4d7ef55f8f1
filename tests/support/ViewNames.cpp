/*
 * Collects names by view position; an empty view gives an empty list.
 */
#include "tests/support/ViewNames.h"

QStringList viewNames(const CatalogTable& table)
{
    QStringList names;
    for (int i = 0; i < table.viewCount(); ++i)
        names.append(table.text(i, CatalogColumn::Name));
    return names;
}
