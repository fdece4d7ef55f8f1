#pragma once

#include "generators/dbasewriter/DbfWriter.h"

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

// The ten catalog columns in the order, kinds and widths the program expects.
QList<DbfWriter::Field> catalogFields();

// Where a column's bytes start in a record of catalogWriter(), counted from the record's
// deletion flag, and the length of such a record; for code that stamps records by the byte.
int catalogColumnOffset(const QByteArray& name);
int catalogRecordLength();

// A writer with the ten catalog columns (cp1252, language driver 0x57) and no records yet;
// dBASE III+ unless another version byte is given.
DbfWriter catalogWriter(quint8 version = 0x03);

// One record for catalogWriter() with made-up values in the other columns: SYSTEM and TYP
// as text ("" is blank), TOP as "T", "F", "?" or "".
QList<QString> catalogRow(const QString& name, const QString& system = QStringLiteral("1"),
                          const QString& typ = QStringLiteral("1"),
                          const QString& top = QStringLiteral("F"));

// Writes a well-formed programm.DBF with the ten catalog columns (dBASE III+, cp1252,
// language driver 0x57) holding the entries in order. Throws std::runtime_error on failure.
void writeCatalog(const QString& path, const QList<CatalogEntry>& entries);
