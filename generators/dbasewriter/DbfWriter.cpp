/*
 * Builds a dBASE table in memory from columns, records and deliberate deviations. Columns and the
 * encoding must be set before records are added, since each record is turned into fixed-width
 * bytes at once; header values are merely stored and applied when toBytes() assembles header,
 * records and end marker. Unset header values are derived from the columns and records, so a plain
 * writer yields consistent numbers. writeTo() stores the same bytes in a file.
 */
#include "generators/dbasewriter/DbfWriter.h"

#include <QFile>

#include <algorithm>
#include <iconv.h>
#include <stdexcept>
#include <string>

namespace {

bool isLevel7(quint8 version)
{
    // Only the low three bits count: 0x04 and 0x8C are level 7, while 0x03 and 0xF5 are not.
    return (version & 0x07) == 0x04;
}

void putLe16(QByteArray& bytes, int at, quint16 value)
{
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

void putLe32(QByteArray& bytes, int at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Returns exactly width bytes, on which the fixed column positions depend. Right-aligned in two
// bytes, "7" becomes " 7"; a value that is too long loses its end without an error, so "123"
// becomes "12".
QByteArray fitted(QByteArray value, int width, bool rightAligned)
{
    if (value.size() > width)
        value.truncate(width);
    const QByteArray pad(width - value.size(), ' ');
    return rightAligned ? pad + value : value + pad;
}

} // namespace

DbfWriter::DbfWriter(quint8 version)
    : m_version(version)
{}

DbfWriter& DbfWriter::setLanguageDriver(quint8 ldid)
{
    m_languageDriver = ldid;
    return *this;
}

DbfWriter& DbfWriter::setTextEncoding(const char* iconvName)
{
    m_encoding = iconvName;
    return *this;
}

DbfWriter& DbfWriter::addField(const Field& field)
{
    m_fields.append(field);
    return *this;
}

QByteArray DbfWriter::encodeText(const QString& text) const
{
    const QByteArray utf8 = text.toUtf8();
    // Empty text returns before the encoding is opened, so an unknown encoding name shows up only
    // with the first non-empty text.
    if (utf8.isEmpty())
        return {};
    iconv_t cd = iconv_open(m_encoding.constData(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("DbfWriter: unknown encoding " + m_encoding.toStdString());
    // Four output bytes for each UTF-8 byte and 16 to spare leave ample room, so the single iconv
    // call below need not be repeated with a larger buffer.
    QByteArray out(utf8.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(utf8.constData());
    size_t inLeft = static_cast<size_t>(utf8.size());
    char* dst = out.data();
    size_t outLeft = static_cast<size_t>(out.size());
    const size_t result = iconv(cd, &in, &inLeft, &dst, &outLeft);
    // Closed before the result is checked, so the descriptor is released on the error path too.
    iconv_close(cd);
    if (result == static_cast<size_t>(-1))
        throw std::runtime_error("DbfWriter: cannot encode \"" + text.toStdString() + "\" in " +
                                 m_encoding.toStdString());
    out.truncate(static_cast<qsizetype>(dst - out.data()));
    return out;
}

DbfWriter& DbfWriter::addRecord(const QList<QString>& values)
{
    QList<QByteArray> raw;
    // Runs over the columns, not the values: missing values become blank and surplus ones are
    // ignored.
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        const Field& field = m_fields.at(i);
        const QString value = i < values.size() ? values.at(i) : QString();
        const int width = field.length;
        switch (field.type) {
        case 'N':
        case 'F':
            raw.append(fitted(value.trimmed().toLatin1(), width, true));
            break;
        case 'I':
        case '+': {
            // dBASE 7 long: big-endian with the sign bit inverted; all zero bytes is blank.
            QByteArray bytes(width, '\0');
            if (!value.trimmed().isEmpty() && width == 4) {
                // Flipping the sign bit makes the stored bytes sort like the numbers: 1 becomes 80
                // 00 00 01 and -1 becomes 7F FF FF FF. Zero is 80 00 00 00 and so stays distinct
                // from a blank; text that is no number is stored as zero as well.
                const auto stored = static_cast<quint32>(value.trimmed().toInt()) ^ 0x80000000u;
                for (int b = 0; b < 4; ++b)
                    bytes[b] = static_cast<char>((stored >> (8 * (3 - b))) & 0xFF);
            }
            raw.append(bytes);
            break;
        }
        case 'L':
            raw.append(fitted(value.left(1).toLatin1(), width, false));
            break;
        default:
            raw.append(fitted(encodeText(value), width, false));
            break;
        }
    }
    // The values already have their column widths, so the fitting in addRawRecord() leaves them
    // unchanged.
    return addRawRecord(raw);
}

DbfWriter& DbfWriter::addRawRecord(const QList<QByteArray>& rawValues, char flag)
{
    // The flag byte opens the record, which is why it is one byte longer than its columns and why
    // markLastDeleted() can overwrite byte 0.
    QByteArray record(1, flag);
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        const int width = m_fields.at(i).length;
        const QByteArray value = i < rawValues.size() ? rawValues.at(i) : QByteArray();
        record += fitted(value, width, false);
    }
    m_records.append(record);
    return *this;
}

DbfWriter& DbfWriter::markLastDeleted()
{
    // Without any record there is nothing to mark and the call has no effect.
    if (!m_records.isEmpty())
        m_records.last()[0] = '*';
    return *this;
}

DbfWriter& DbfWriter::setHeaderRecordCount(quint32 count)
{
    m_headerRecordCount = count;
    return *this;
}

DbfWriter& DbfWriter::setHeaderLength(quint16 length)
{
    m_headerLength = length;
    return *this;
}

DbfWriter& DbfWriter::setRecordLength(quint16 length)
{
    m_recordLength = length;
    return *this;
}

DbfWriter& DbfWriter::setEndMarker(bool written)
{
    m_endMarker = written;
    return *this;
}

DbfWriter& DbfWriter::setDescriptorTerminator(bool written)
{
    m_terminator = written;
    return *this;
}

DbfWriter& DbfWriter::truncateBy(int bytes)
{
    m_truncate = bytes;
    return *this;
}

QByteArray DbfWriter::toBytes() const
{
    const bool level7 = isLevel7(m_version);
    const int mainSize = level7 ? 68 : 32;
    const int descriptorSize = level7 ? 48 : 32;

    QByteArray header(mainSize, '\0');
    header[0] = static_cast<char>(m_version);
    header[1] = 126; // 2026, counted from 1900
    header[2] = 1;
    header[3] = 1;
    header[29] = static_cast<char>(m_languageDriver);
    if (level7) {
        const QByteArray driverName = "DBWINUS0";
        header.replace(32, driverName.size(), driverName);
    }

    int fieldsWidth = 0;
    for (const Field& field : m_fields) {
        QByteArray descriptor(descriptorSize, '\0');
        // The name is cut to one byte less than its space, 10 or 31 bytes, so at least one NUL
        // always ends it.
        const int nameSize = level7 ? 32 : 11;
        const QByteArray name = field.name.left(nameSize - 1);
        descriptor.replace(0, name.size(), name);
        // Widths above 255 keep their high byte in the decimal count, as Clipper does.
        const int lengthLow = field.length & 0xFF;
        // A width of 300 is stored as 44 in the length byte and 1 in the decimal count (256 + 44);
        // the field's own decimals are then lost.
        const int decimals = field.length > 255 ? field.length >> 8 : field.decimals;
        const int typeAt = level7 ? 32 : 11;
        const int lengthAt = level7 ? 33 : 16;
        descriptor[typeAt] = field.type;
        descriptor[lengthAt] = static_cast<char>(lengthLow);
        descriptor[lengthAt + 1] = static_cast<char>(decimals);
        // The field's offset in the record (bytes 12..15) stays 0, as most writers leave it.
        header += descriptor;
        fieldsWidth += field.length;
    }
    if (m_terminator)
        header += '\r';

    const quint16 headerLength = m_headerLength.value_or(static_cast<quint16>(header.size()));
    // A header length set by the caller changes the real size too: a larger one adds NULs, a
    // smaller one cuts descriptors off, and the records start right behind. The numbers are filled
    // in afterwards, and only if the 12 bytes that hold them are still there.
    header.resize(headerLength, '\0');
    const quint16 recordLength = m_recordLength.value_or(static_cast<quint16>(1 + fieldsWidth));
    const quint32 count = m_headerRecordCount.value_or(static_cast<quint32>(m_records.size()));
    if (header.size() >= 12) {
        putLe32(header, 4, count);
        putLe16(header, 8, headerLength);
        putLe16(header, 10, recordLength);
    }

    QByteArray bytes = header;
    bytes.reserve(header.size() + m_records.size() * recordLength + 1);
    for (const QByteArray& record : m_records) {
        // Every record takes the length given in the header, cut or filled with blanks, so the
        // records stay evenly spaced even when that length does not match the columns.
        QByteArray stored = record.left(recordLength);
        stored.resize(recordLength, ' ');
        bytes += stored;
    }
    if (m_endMarker)
        bytes += '\x1A';
    // Cuts from the very end, the end marker first; asking for more bytes than exist gives an
    // empty result.
    if (m_truncate > 0)
        bytes.chop(std::min<qsizetype>(m_truncate, bytes.size()));
    return bytes;
}

void DbfWriter::writeTo(const QString& path) const
{
    QFile file(path);
    // Opening empties an existing file, so its old content is gone even if the write below fails.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("DbfWriter: cannot write " + path.toStdString() + ": " +
                                 file.errorString().toStdString());
    const QByteArray bytes = toBytes();
    if (file.write(bytes) != bytes.size())
        throw std::runtime_error("DbfWriter: short write to " + path.toStdString());
    file.close();
}
