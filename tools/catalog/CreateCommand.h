#pragma once

#include "tools/catalog/CatalogFileWriter.h"

#include <QString>

#include <optional>

// A code page a new catalog can be written in, and the language driver byte that declares it
// to the program and to other dBASE readers alike.
struct CreateCodePage
{
    const char* label;     // as given on the command line: "cp850"
    const char* iconvName; // "CP850"
    quint8 languageDriver;
};

// cp437, cp850 or cp1252 (letter case ignored); nothing for another name.
std::optional<CreateCodePage> createCodePageNamed(const QString& label);
CreateCodePage defaultCreateCodePage(); // cp850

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
