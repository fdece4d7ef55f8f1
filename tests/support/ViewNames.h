#pragma once

#include "catalog/CatalogTable.h"

#include <QStringList>

// The NAME of every record of the view, in view order.
QStringList viewNames(const CatalogTable& table);
