/*
 * Builds catalog files for tests: one function fixes the columns and encoding, the other adds a
 * record per entry and writes the file. An empty list gives a catalog with columns but no records.
 */
#include "CatalogFixture.h"

#include "DbfWriter.h"

namespace {

QString logical(bool value)
{
    return value ? QStringLiteral("T") : QStringLiteral("F");
}

} // namespace

DbfWriter catalogWriter()
{
    DbfWriter writer(0x03);
    writer.setLanguageDriver(0x57).setTextEncoding("WINDOWS-1252");
    writer.addField({"NAME", 'C', 30, 0})
        .addField({"AUTOR", 'C', 30, 0})
        .addField({"VERSION", 'C', 5, 0})
        .addField({"BESCHR", 'C', 254, 0})
        .addField({"PFAD", 'C', 128, 0})
        .addField({"VERZ", 'C', 30, 0})
        .addField({"SYSTEM", 'N', 2, 0})
        .addField({"TYP", 'N', 2, 0})
        .addField({"SETUP", 'L', 1, 0})
        .addField({"TOP", 'L', 1, 0});
    return writer;
}

void writeCatalog(const QString& path, const QList<CatalogEntry>& entries)
{
    DbfWriter writer = catalogWriter();
    for (const CatalogEntry& entry : entries) {
        // The values must follow the order of the addField calls in catalogWriter. A system or typ
        // of 0 becomes a blank, while 1 becomes "1".
        writer.addRecord({entry.name, entry.autor, entry.version, entry.beschr, entry.pfad,
                          entry.verz, entry.system == 0 ? QString() : QString::number(entry.system),
                          entry.typ == 0 ? QString() : QString::number(entry.typ),
                          logical(entry.setup), logical(entry.top)});
    }
    writer.writeTo(path);
}
