#pragma once

#include "collection/IndexedEntry.h"

#include <QMetaType>
#include <QString>

// An entry found by a search, with the disc that holds it.
struct SearchHit
{
    QString discPath;
    IndexedEntry entry; // without its description, which the index does not keep as typed
};

Q_DECLARE_METATYPE(SearchHit)
