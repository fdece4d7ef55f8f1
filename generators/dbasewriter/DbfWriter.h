#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// Writes small dBASE files for tests, benchmarks and the demo disc. Every part of the file
// can be set or made to lie, so a fixture shows its fault in a few lines.
class DbfWriter
{
public:
    struct Field
    {
        QByteArray name; // written as is (any case), cut to the descriptor's name size
        char type = 'C'; // 'C', 'N', 'F', 'L', 'I', 'D', 'M', ...
        int length = 1;
        int decimals = 0;
    };

    // Starts a file with the given version byte (0x03 dBASE III+, 0x04 dBASE 7, ...).
    explicit DbfWriter(quint8 version = 0x03);

    DbfWriter& setLanguageDriver(quint8 ldid);
    // The code page that text values given as QString are encoded in (an iconv name).
    DbfWriter& setTextEncoding(const char* iconvName);
    DbfWriter& addField(const Field& field);

    // A record from one value per field. Text values are encoded and padded to the field
    // width; numbers are right-aligned; logicals take "T", "F", "?", " ". An empty
    // string is a blank value. raw: bytes written unchanged (padded with blanks).
    DbfWriter& addRecord(const QList<QString>& values);
    DbfWriter& addRawRecord(const QList<QByteArray>& rawValues, char flag = ' ');
    DbfWriter& markLastDeleted(); // flag '*'

    // Lies and damage.
    DbfWriter& setHeaderRecordCount(quint32 count); // default: the records added
    // The header is cut or zero-padded to this length, so the records start there; each
    // record is cut or blank-padded to the record length.
    DbfWriter& setHeaderLength(quint16 length);       // default: what the fields need
    DbfWriter& setRecordLength(quint16 length);       // default: 1 + sum of the widths
    DbfWriter& setEndMarker(bool written);            // default: 0x1A written
    DbfWriter& setDescriptorTerminator(bool written); // default: 0x0D written
    DbfWriter& truncateBy(int bytes);                 // cut bytes off the end

    QByteArray toBytes() const;
    void writeTo(const QString& path) const; // throws std::runtime_error on failure

private:
    QByteArray encodeText(const QString& text) const;

    quint8 m_version;
    quint8 m_languageDriver = 0x57;
    QByteArray m_encoding = "WINDOWS-1252";
    QList<Field> m_fields;
    QList<QByteArray> m_records; // complete records, flag byte included
    std::optional<quint32> m_headerRecordCount;
    std::optional<quint16> m_headerLength;
    std::optional<quint16> m_recordLength;
    bool m_endMarker = true;
    bool m_terminator = true;
    int m_truncate = 0;
};
