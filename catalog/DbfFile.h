#pragma once

#include "catalog/ByteSource.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <limits>
#include <vector>

// A dBASE table file, read-only, with its header and field descriptors checked before any
// record is touched. Only the extent the header declares (header plus whole records, cut to
// the file) is ever read: in one streaming pass by copyRecords(), or a block of records at a
// time by record() into a small cache, so a large catalog is never resident at once. Nothing
// is mapped: a file that shrinks or cannot be read while it is open (a disc scratched, a
// stick pulled) gives a CatalogError, never a signal.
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

    // Reads and checks the header without reading the records; throws CatalogError naming
    // the precise reason. Nothing is written and no lock is taken.
    void open(const QString& path);
    // The same for a file read through a byte source (a file inside a disc image); its name
    // stands for the path.
    void open(const ByteSource& source);
    void close();
    bool isOpen() const { return m_fd >= 0 || m_source.read; }

    QString path() const { return m_path; }
    quint8 version() const { return m_version; }
    quint8 languageDriver() const { return m_languageDriver; }
    const QList<Field>& fields() const { return m_fields; }
    const Field* field(const QByteArray& name) const; // ignoring letter case
    // Whole records the file holds within the header's count; deleted ones included.
    quint32 recordSlots() const { return m_recordSlots; }
    qint64 headerLength() const { return m_headerLength; }
    qint64 recordLength() const { return m_recordLength; }
    // The record's recordLength() bytes, valid until the next call of record() or close().
    // A record that can no longer be read (the file shrank below it, an I/O error) throws
    // CatalogError the first time one does; from then on such records read as blanks, so
    // that a view repainted over them shows what was read instead of failing again and again.
    const char* record(quint32 slot) const;
    // Copies `count` records from `first` on into `into` (count * recordLength() bytes) with
    // one read, past the cache; throws CatalogError when the file cannot be read.
    void copyRecords(quint32 first, quint32 count, char* into) const;
    QStringList warnings() const { return m_warnings; }

    // Bytes of records that record() keeps at most.
    static constexpr qint64 cacheBytes = 2 << 20;

private:
    // Whole records read with one pread; those it did not get are blanks.
    struct Block
    {
        quint32 index = 0;
        quint64 lastUse = 0;
        quint32 readRecords = 0; // from the block's start
        std::vector<char> bytes;
    };

    [[noreturn]] void fail(const QString& reason) const;
    Block& block(quint32 index) const;
    void fillBlock(Block& b) const;
    // Why nothing could be read at `stoppedAt`: the file's size now, and at the open.
    QString shrunkReason(qint64 stoppedAt) const;
    void readExactly(char* into, qint64 size, qint64 offset) const;
    void openHeader();
    qint64 readAt(char* into, qint64 size, qint64 offset) const;
    void readHeader();
    void readDescriptors(const QByteArray& head, qint64 mainSize, qint64 descriptorSize);
    void fixFieldLengths();
    void countRecords();

    QString m_path;
    int m_fd = -1;
    ByteSource m_source; // instead of m_fd
    qint64 m_size = 0;   // of the file
    quint8 m_version = 0;
    quint8 m_languageDriver = 0;
    quint32 m_headerRecordCount = 0;
    qint64 m_headerLength = 0;
    qint64 m_recordLength = 0;
    quint32 m_recordSlots = 0;
    QList<Field> m_fields;
    QStringList m_warnings;

    // A least-recently-used cache of a few blocks; record() is const for its callers.
    quint32 m_recordsPerBlock = 1;
    size_t m_blockLimit = 2;
    mutable std::vector<Block> m_blocks;
    mutable Block* m_lastBlock = nullptr;
    mutable quint64 m_uses = 0;
    mutable bool m_failed = false;
    mutable qint64 m_unreadableFrom = std::numeric_limits<qint64>::max();
    mutable QString m_readFailure;
    std::vector<char> m_blankRecord;
};
