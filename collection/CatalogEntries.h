#pragma once

#include "collection/DiscReading.h"

#include <QString>

// Every record of a disc's catalog, deleted ones aside, as the index keeps them.
class CatalogEntries
{
public:
    static DiscReading read(const QString& discPath, const QString& cacheRoot);
};
