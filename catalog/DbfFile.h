#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstddef>

// A dBASE table file, read-only, with its header and field descriptors checked before any
// record is touched. Only the extent the header declares (header plus whole records, cut to
// the file) is ever read: in one streaming pass by copyRecords(), or lazily by record() through
// a mapping whose pages are read only when used, so a large catalog is never resident at once.
// Every offset it hands out lies inside that extent: record(i) for i < recordSlots() and a
// field's offset + width within recordLength().
class DbfFile
{
public:
    struct Field
    {
        QByteArray name; // as stored, cut at the first NUL, trailing blanks removed
        char type = 'C';
        int length = 0;
        int decimals = 0;
        int offset = 0; // within the record, after the flag byte
    };

    DbfFile() = default;
    ~DbfFile();
    DbfFile(const DbfFile&) = delete;
    DbfFile& operator=(const DbfFile&) = delete;

    // Reads and checks the header, then maps the records' extent without reading it; throws
    // CatalogError naming the precise reason. Nothing is written and no lock is taken.
    void open(const QString& path);
    void close();
    bool isOpen() const { return m_data != nullptr; }

    QString path() const { return m_path; }
    quint8 version() const { return m_version; }
    quint8 languageDriver() const { return m_languageDriver; }
    const QList<Field>& fields() const { return m_fields; }
    const Field* field(const QByteArray& name) const; // ignoring letter case
    // Whole records the file holds within the header's count; deleted ones included.
    quint32 recordSlots() const { return m_recordSlots; }
    qint64 headerLength() const { return m_headerLength; }
    qint64 recordLength() const { return m_recordLength; }
    const char* record(quint32 slot) const
    {
        return m_data + m_headerLength + static_cast<qint64>(slot) * m_recordLength;
    }
    // Copies `count` records from `first` on into `into` (count * recordLength() bytes) with
    // one read, not through the mapping; throws CatalogError when the file cannot be read.
    void copyRecords(quint32 first, quint32 count, char* into) const;
    QStringList warnings() const { return m_warnings; }

private:
    [[noreturn]] void fail(const QString& reason) const;
    void readExactly(char* into, qint64 size, qint64 offset) const;
    void readHeader();
    void readDescriptors(const QByteArray& head, qint64 mainSize, qint64 descriptorSize);
    void fixFieldLengths();
    void countRecords();
    void mapExtent();

    QString m_path;
    int m_fd = -1;
    const char* m_data = nullptr;
    qint64 m_mappedSize = 0;
    qint64 m_size = 0; // of the file
    quint8 m_version = 0;
    quint8 m_languageDriver = 0;
    quint32 m_headerRecordCount = 0;
    qint64 m_headerLength = 0;
    qint64 m_recordLength = 0;
    quint32 m_recordSlots = 0;
    QList<Field> m_fields;
    QStringList m_warnings;
};
