#pragma once

#include "catalog/ByteSource.h"
#include "catalog/CatalogColumn.h"
#include "catalog/CodePage.h"
#include "catalog/DbfFile.h"
#include "catalog/DecodedRecords.h"
#include "catalog/RangeScanner.h"
#include "catalog/StoredRecord.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <atomic>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <thread>

class QObject;

// The records of an open catalog file: opens it, binds the ten columns to the file's own and
// reads what filtering and the key search need of every record (DecodedRecords) in one pass,
// the first records at once and the rest, if asked, on a thread of its own. Everything else
// of a record is read by its slot when it is needed, through the file's block cache.
class RecordStore
{
public:
    // Records read by open() before it returns: all of them.
    static constexpr quint32 allRecords = std::numeric_limits<quint32>::max();

    // `restRead` is called from `context`'s event loop once the records left to the thread
    // are read, unless they were joined or dropped before; it is meant to join them.
    RecordStore(QObject& context, std::function<void()> restRead);
    ~RecordStore();
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;

    // Opens the file and reads the records [0, readFirst) (fewer when the file has fewer); the
    // others wait for startReadingRest(). Throws CatalogError naming the precise reason: the
    // header, a column that is missing or of the wrong kind, a damaged record among those
    // read; the store is closed then.
    void open(const QString& path, quint32 readFirst);
    void open(const ByteSource& source, quint32 readFirst);
    // Stops the reading thread and drops everything.
    void close();
    bool isOpen() const { return m_file.isOpen(); }

    // Whether records left to the thread are still to be joined.
    bool isReadingRest() const { return m_rest != nullptr; }
    // Starts the thread that reads them, unless it runs already or none are left.
    void startReadingRest();
    // Waits for them (starting the thread if need be) and joins them, the records before a
    // damaged one too; returns why the reading stopped early, if it did.
    std::exception_ptr joinRest();

    QString path() const { return m_file.path(); }
    // The open file's code page; nullptr when the store is closed.
    const CodePage* codePage() const { return m_codePage ? &*m_codePage : nullptr; }
    int recordCount() const { return m_recordCount; } // deleted ones not counted
    QStringList warnings() const { return m_file.warnings(); }
    quint32 recordSlots() const { return m_file.recordSlots(); }
    // What the open pass kept of every record; the slots [0, decodedSlots()) are in.
    const DecodedRecords& decoded() const { return m_records; }
    quint32 decodedSlots() const { return m_decodedSlots; }
    int width(CatalogColumn column) const { return place(column).width; }

    // A record's value as stored, the column's width() bytes; valid until the next read of a
    // record. Throws CatalogError, once, when the record cannot be read (DbfFile::record()).
    const char* value(quint32 slot, CatalogColumn column) const
    {
        return m_file.record(slot) + place(column).offset;
    }
    // A record's value as the field objects read it: blank values read as 0, the empty text
    // and false.
    QString text(quint32 slot, CatalogColumn column) const;
    int integer(quint32 slot, CatalogColumn column) const;
    bool boolean(quint32 slot, CatalogColumn column) const;
    bool isNull(quint32 slot, CatalogColumn column) const;
    // A text without its padding, a number or logical as stored.
    QByteArrayView storedBytes(quint32 slot, CatalogColumn column) const;
    // Calls `visit` for the records slots[from], ..., slots[to - 1] (in ascending order of
    // slot), read in runs of a few hundred KiB past the cache. Safe on several threads at once
    // while nothing else changes the store. Throws CatalogError when a record cannot be read;
    // the records before it were visited.
    void readRecords(const quint32* slots, int from, int to,
                     const std::function<void(int index, const StoredRecord& record)>& visit) const;

private:
    // The records that open() left to a thread, decoded into their slots until they are
    // joined.
    struct Rest
    {
        quint32 from = 0;
        std::thread thread; // not joinable until it is started
        RangeScanner::Outcome outcome;
        std::atomic<bool> cancelled = false;
    };

    ColumnPlace place(CatalogColumn column) const { return m_columns[static_cast<size_t>(column)]; }
    void bindAndScan(quint32 readFirst);
    void bindColumns();
    void bindColumn(CatalogColumn column);
    ScanLayout scanLayout() const;
    void scanFirst(quint32 slots);
    void restArrived(quint64 opened);
    void stopRest();

    QObject* m_context;
    std::function<void()> m_restRead;
    DbfFile m_file;
    std::optional<CodePage> m_codePage;
    ColumnPlaces m_columns{};
    int m_recordCount = 0;
    // Indexed by record slot and sized for every slot at open, so that filtering never
    // touches the file.
    DecodedRecords m_records;
    quint32 m_decodedSlots = 0;
    std::unique_ptr<Rest> m_rest;
    // Counts the rests, so that the notice of one that an earlier open left is ignored.
    quint64 m_opening = 0;
};
