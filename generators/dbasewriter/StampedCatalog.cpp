/*
 * Builds a header and one template record in memory, then writes the record `records` times,
 * letting a callback patch each copy. The header fixes the record length, so a stamp must
 * overwrite bytes without changing the size of the record. writeProgrammCatalog() supplies such a
 * stamp, with column offsets looked up once beforehand.
 */
#include "generators/dbasewriter/StampedCatalog.h"

#include "generators/dbasewriter/CatalogFixture.h"

#include <QFile>

#include <stdexcept>

void writeStampedCatalog(const QString& path, const QList<QString>& templateRow, int records,
                         const std::function<void(int, QByteArray&)>& stamp)
{
    DbfWriter writer = catalogWriter();
    writer.addRecord(templateRow);
    // One record is added, but the header has to announce `records`. With the end marker off the
    // sample ends in that record, so its last recordLength bytes are the template and everything
    // before them is the header.
    writer.setHeaderRecordCount(static_cast<quint32>(records)).setEndMarker(false);
    const QByteArray sample = writer.toBytes();
    const qsizetype recordLength = catalogRecordLength();
    const QByteArray header = sample.left(sample.size() - recordLength);
    const QByteArray templateRecord = sample.right(recordLength);

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(header) != header.size())
        throw std::runtime_error("cannot write the benchmark catalog");
    QByteArray chunk;
    const auto flush = [&file, &chunk] {
        if (file.write(chunk) != chunk.size())
            throw std::runtime_error("cannot write the benchmark catalog");
        chunk.clear();
    };
    for (int i = 0; i < records; ++i) {
        QByteArray record = templateRecord;
        stamp(i, record);
        chunk += record;
        if (chunk.size() > (8 << 20))
            flush();
    }
    chunk += '\x1A';
    flush();
}

void writeProgrammCatalog(const QString& path, int records)
{
    const int nameAt = catalogColumnOffset("NAME");
    const int systemAt = catalogColumnOffset("SYSTEM");
    const int typAt = catalogColumnOffset("TYP");
    writeStampedCatalog(path,
                        {QStringLiteral("Name"), QStringLiteral("Ein Autor"), QStringLiteral("2.1"),
                         QStringLiteral("Eine Beschreibung, lang genug, um im Feld umzubrechen, "
                                        "wie sie auf der Scheibe steht."),
                         QStringLiteral("\\PROGRAMM\\INSTALL.EXE"), QStringLiteral("BILD"),
                         QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("F"),
                         QStringLiteral("F")},
                        records, [=](int i, QByteArray& record) {
                            const QByteArray name = QByteArray("Programm ") + QByteArray::number(i);
                            // Replacing exactly as many bytes as are inserted keeps the later
                            // columns in place. "Programm 0" is already longer than the template's
                            // "Name", so nothing of that shows through.
                            record.replace(nameAt, name.size(), name);
                            // For i = 5 this writes SYSTEM '3' (5 % 3 = 2) and TYP '2' (5 % 4 =
                            // 1).
                            record[systemAt + 1] = static_cast<char>('1' + i % 3);
                            record[typAt + 1] = static_cast<char>('1' + i % 4);
                        });
}
