#include "catalog/FilterBuilder.h"

#include <QStringList>

QString buildFilterText(const FilterState& state)
{
    QStringList conditions;
    if (!state.dosChecked)
        conditions.append(QStringLiteral("SYSTEM <> '1'"));
    if (!state.winChecked)
        conditions.append(QStringLiteral("SYSTEM <> '2'"));
    if (!state.win95Checked)
        conditions.append(QStringLiteral("SYSTEM <> '3'"));
    switch (state.tabIndex) {
    case 0:
        conditions.append(QStringLiteral("TYP = '1'"));
        break;
    case 1:
        conditions.append(QStringLiteral("TYP = '2'"));
        break;
    case 2:
        conditions.append(QStringLiteral("TYP = '3'"));
        break;
    case 3:
        conditions.append(QStringLiteral("TOP = 'true'"));
        break;
    case 4:
        conditions.append(QStringLiteral("TYP = '4'"));
        break;
    default:
        break; // no tab selected: no category condition
    }
    return conditions.join(QStringLiteral(" and "));
}

std::optional<int> tabOfCategory(int categoryCode)
{
    switch (categoryCode) {
    case 1:
    case 2:
    case 3:
        return categoryCode - 1;
    case 4:
        return 4;
    default:
        return std::nullopt;
    }
}
