#pragma once

#include "collection/DiscStamp.h"

#include <QString>

// A disc the scan of a collection came upon: an image file (.iso, .cue) or a folder holding a
// catalog, by the path under the collection's folder that it was reached by.
struct FoundDisc
{
    QString path;
    DiscStamp stamp;
};
