#pragma once

#include "collection/DiscStamp.h"

#include <QString>

// A disc the index knows: indexed with its entries, or refused with the reason that
// opening it gave.
struct IndexedDisc
{
    QString path;
    DiscStamp stamp;
    QString refusal; // empty for a disc whose catalog was read
    int entryCount = 0;
};
