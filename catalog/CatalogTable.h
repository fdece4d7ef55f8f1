#pragma once

#include "catalog/ByteSource.h"
#include "catalog/CatalogColumn.h"
#include "catalog/CatalogField.h"
#include "catalog/FilterError.h"

#include <QByteArrayView>
#include <QFlags>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class CodePage;
class StoredRecord;

// The catalog table (Table1): a read-only view of programm.DBF in stored order, narrowed by
// a filter text, with one current record. It plays both the table's and the data source's
// role: bound controls listen to viewReset/currentMoved/recordFound, which are always
// emitted before afterScroll for the same change. The records themselves are a RecordStore's,
// the filter a RecordFilter and the key search's rule a KeySearch; the table keeps the view,
// the current record and the notifications.
//
// isBof, isEof and afterScroll keep the old table's names on purpose: they are exactly its
// Bof and Eof flags and its AfterScroll event, which the window code is read against.
//
// Positions are 0-based indices into the current view; -1 means "no current record".
class CatalogTable : public QObject
{
    Q_OBJECT

public:
    enum class LocateOption {
        CaseInsensitive = 0x1,
        PartialKey = 0x2,
    };
    Q_DECLARE_FLAGS(LocateOptions, LocateOption)

    explicit CatalogTable(QObject* parent = nullptr);
    ~CatalogTable() override;

    // Settings; the defaults are the values of the main window's layout.
    QString tableName() const; // "programm.DBF"
    void setTableName(const QString& name);
    QString databaseName() const; // the catalog directory; empty until start-up sets it
    void setDatabaseName(const QString& directory);
    // Filter texts as FilterExpression reads them: "SYSTEM <> '1' and TYP = '2'",
    // "TOP = 'true'"; a blank SYSTEM or TYP compares as the 0 it reads as.
    QString filter() const;              // "TYP = '1'"
    void setFilter(const QString& text); // throws FilterError for text outside the language
    bool isFiltered() const;             // true
    void setFiltered(bool on);

    // Where the table comes from when it is no file of its own on this machine (a disc image):
    // called by open() with tableName(); a source without a read function is a missing file.
    using SourceOpener = std::function<ByteSource(const QString& tableName)>;
    void setSourceOpener(const SourceOpener& opener);

    // How open() reads the records. Whole: every record before it returns, so a damaged one
    // fails the open. FirstRecordsFirst: the first firstRecords before it returns and the rest
    // on a thread of their own, so that a window can show at once on a large catalog. The
    // thread starts when startReadingRecords() is called, so that it does not compete with
    // building and drawing the window, or at the first call that waits for the rest. The view
    // and recordCount() hold what was read until the rest is in. A call that moves the
    // current record, searches or changes the view first waits for the rest; when the rest
    // comes in by itself (an event of the table's thread) the view is read anew (viewReset).
    enum class RecordReading { Whole, FirstRecordsFirst };
    static constexpr int firstRecords = 1024;

    // Opens databaseName()/tableName() (the file name matched ignoring letter case when it
    // does not exist as written), or the source opener's file when one is set. Throws
    // CatalogError naming the precise reason.
    void open(RecordReading reading = RecordReading::Whole);
    void close();
    bool isActive() const;
    // Whether records left to the thread by open() are still to come.
    bool isReadingRecords() const;
    // Starts the thread that reads them, unless it runs already or none are left.
    void startReadingRecords();
    // Waits for them and joins them to the view. A record of them that cannot be read (the
    // file damaged, shrunk or unreadable) throws CatalogError, once, from here or from the
    // call or event that joins them; the records before it stay in the view.
    void waitForRecords();

    // Facts about the open file, for the catalog tool.
    QString filePath() const;     // the file actually opened
    QString codePageName() const; // e.g. "CP850", "WINDOWS-1252"
    int recordCount() const;      // records of the table (deleted ones not counted)
    QStringList warnings() const; // damage that was tolerated (lying record count, ...)

    // The view and the current record.
    int viewCount() const;
    int position() const; // current record's position in the view, -1 when the view is empty
    bool isEmpty() const;
    bool isBof() const;
    bool isEof() const;
    void first();
    void last();
    int moveBy(int distance); // returns the distance actually moved
    // Makes the table's `record`-th record (0-based, in stored order, deleted ones not counted)
    // current, as a key search would; false, and nothing moves, when the view leaves it out.
    // This is how a record found elsewhere (the collection's index) is shown again.
    bool goToRecord(int record);
    // Makes the first record of the view whose value of a text column equals (or, with
    // PartialKey, begins with) the key current; false, and nothing moves, when none does.
    bool locate(CatalogColumn column, const QString& key, LocateOptions options);
    // The same by the column's name, for callers that hold a name (the catalog tool, a filter
    // fuzzer); throws CatalogError for a name that is no column or not a text column.
    bool locate(const QString& fieldName, const QString& key, LocateOptions options);

    // Field objects of the current record, and values of any record of the view (for the
    // rows of the list, which must not move the current record).
    const CatalogField& field(CatalogColumn column) const;
    const CatalogField* findField(const QString& fieldName) const; // nullptr when unknown
    QString text(int viewPosition, CatalogColumn column) const;
    int integer(int viewPosition, CatalogColumn column) const;
    bool boolean(int viewPosition, CatalogColumn column) const;
    bool isNull(int viewPosition, CatalogColumn column) const;
    // The bytes a value of the view is stored as, in the file's code page: a text without its
    // padding (what text() decodes), a number or logical as stored. Valid until the next read
    // of a record; empty where text() is.
    QByteArrayView storedBytes(int viewPosition, CatalogColumn column) const;
    // The open file's code page; nullptr when the table is closed.
    const CodePage* codePage() const;
    // Calls `visit` for the view's records [from, to) in order, their bytes read in runs of a
    // few hundred KiB past the cache (for a pass over a large view). It may be called from
    // several threads at once while nothing changes the table or its view. Throws CatalogError
    // when a record cannot be read (DbfFile::copyRecords()'s message); the records before it
    // were visited.
    void readViewRecords(
        int from, int to,
        const std::function<void(int position, const StoredRecord& record)>& visit) const;

Q_SIGNALS:
    // The view was read anew from its start (open, a filter text applied, filtering switched);
    // the current record is its first record, or none.
    void viewReset();
    // The current record moved within the same view by `distance` positions (0 when a move
    // only ran into the start or the end and changed the Bof/Eof flags).
    void currentMoved(int distance);
    // A key search made the record at position() current; the list centres it.
    void recordFound();
    // The table's AfterScroll event.
    void afterScroll();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(CatalogTable::LocateOptions)
