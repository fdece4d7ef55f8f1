#pragma once

#include "DbfWriter.h"

#include <QList>
#include <QString>

// One entry of a programm.DBF as tests and the demo disc describe it.
struct CatalogEntry
{
    QString name;
    QString autor;
    QString version;
    QString beschr;
    QString pfad;
    QString verz;
    int system = 0; // 0 is written as a blank value
    int typ = 1;
    bool setup = false;
    bool top = false;
};

// A writer with the ten catalog columns as the program expects them (dBASE III+, cp1252,
// language driver 0x57) and no records yet.
DbfWriter catalogWriter();

// Writes a well-formed programm.DBF with the ten catalog columns (dBASE III+, cp1252,
// language driver 0x57) holding the entries in order. Throws std::runtime_error on failure.
void writeCatalog(const QString& path, const QList<CatalogEntry>& entries);
