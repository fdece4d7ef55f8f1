#pragma once

#include "catalog/CatalogTable.h"
#include "disc/Disc.h"

// The catalog table read from the disc's root through the disc itself, whatever the disc is: a
// mounted folder's file, or a file inside an image, read in place (an .iso) or through its raw
// sectors (a .bin).
class DiscCatalogSource
{
public:
    static CatalogTable::SourceOpener of(const Disc& disc);
};
