/*
 * Builds catalog files on top of DbfWriter from one column list, which also yields the byte
 * offsets and the record length, so these cannot drift apart. Rows are plain value lists matched
 * to the columns by position, so a change in the order of the list must be repeated in both places
 * that build rows. A caller either takes an empty writer and adds rows, or hands over finished
 * entries to be written in one go.
 */
#include "generators/dbasewriter/CatalogFixture.h"

#include "generators/dbasewriter/DbfWriter.h"

#include <stdexcept>

namespace {

QString logical(bool value)
{
    return value ? QStringLiteral("T") : QStringLiteral("F");
}

} // namespace

QList<DbfWriter::Field> catalogFields()
{
    return {
        {"NAME", 'C', 30, 0},    {"AUTOR", 'C', 30, 0}, {"VERSION", 'C', 5, 0},
        {"BESCHR", 'C', 254, 0}, {"PFAD", 'C', 128, 0}, {"VERZ", 'C', 30, 0},
        {"SYSTEM", 'N', 2, 0},   {"TYP", 'N', 2, 0},    {"SETUP", 'L', 1, 0},
        {"TOP", 'L', 1, 0},
    };
}

int catalogColumnOffset(const QByteArray& name)
{
    // For SYSTEM this adds 30 + 30 + 5 + 254 + 128 + 30 to the flag byte and returns 478. Names
    // must match exactly.
    int offset = 1; // the deletion flag
    const QList<DbfWriter::Field> fields = catalogFields();
    for (const DbfWriter::Field& field : fields) {
        if (field.name == name)
            return offset;
        offset += field.length;
    }
    throw std::invalid_argument("no catalog column " + name.toStdString());
}

int catalogRecordLength()
{
    // Starts at 1 for the deletion flag; the columns add 483, which makes 484.
    int length = 1;
    const QList<DbfWriter::Field> fields = catalogFields();
    for (const DbfWriter::Field& field : fields)
        length += field.length;
    return length;
}

DbfWriter catalogWriter(quint8 version)
{
    DbfWriter writer(version);
    writer.setLanguageDriver(0x57).setTextEncoding("WINDOWS-1252");
    for (const DbfWriter::Field& field : catalogFields())
        writer.addField(field);
    return writer;
}

QList<QString> catalogRow(const QString& name, const QString& system, const QString& typ,
                          const QString& top)
{
    // An empty name also leaves the author blank.
    return {name,
            name.isEmpty() ? QString() : name + QStringLiteral(" Autor"),
            QStringLiteral("1.0"),
            QStringLiteral("Beschreibung"),
            QStringLiteral("\\INSTALL\\SETUP.EXE"),
            QStringLiteral("BILD"),
            system,
            typ,
            QStringLiteral("F"),
            top};
}

void writeCatalog(const QString& path, const QList<CatalogEntry>& entries)
{
    DbfWriter writer = catalogWriter();
    for (const CatalogEntry& entry : entries) {
        // Zero becomes an empty string, which DbfWriter fills with blanks, so a number 0 is never
        // stored.
        writer.addRecord({entry.name, entry.autor, entry.version, entry.beschr, entry.pfad,
                          entry.verz, entry.system == 0 ? QString() : QString::number(entry.system),
                          entry.typ == 0 ? QString() : QString::number(entry.typ),
                          logical(entry.setup), logical(entry.top)});
    }
    writer.writeTo(path);
}
