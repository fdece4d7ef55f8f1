#pragma once

#include "tools/catalog/CatalogFileWriter.h"
#include "tools/catalog/CreateCodePage.h"

#include <QString>

struct CreateRequest
{
    QString directory;
    QString input; // a file; empty or "-" for standard input
    CreateCodePage codePage = defaultCreateCodePage();
    CatalogFileWriter::Existing existing = CatalogFileWriter::Existing::Keep;
};

// Reads the table line by line and streams its records into directory/programm.DBF. Every
// line that cannot be stored is named on stderr with its column and the reason, and then no
// catalog is written at all. Returns true when the catalog was written.
bool createCatalog(const CreateRequest& request);
