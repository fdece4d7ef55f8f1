/*
 * Opens a catalog table, checks its columns and gives out the values of its records. Opening
 * decodes only the first records; the rest is left to a second thread, which startReadingRest()
 * starts and joinRest() or stopRest() ends. That thread writes into the same m_records, but the
 * decoded and active counts change only when joinRest() takes over its outcome on the caller's
 * thread. The readers of single values find a column through the offset and width that
 * bindColumn() recorded, and readRecords() visits many records through a buffer of its own.
 */
#include "catalog/RecordStore.h"

#include "catalog/CatalogError.h"
#include "catalog/RecordValues.h"

#include <QMetaObject>
#include <QObject>

#include <algorithm>
#include <vector>

namespace {

// Words a field for the messages about a wrong column. Decimals are tested before widths, so a
// number with decimals is never called an integer; without them, N of width 4 reads as 16-bit and
// N of width 5 as 32-bit.
QString describeKind(const DbfFile::Field& f)
{
    const QString type = QString(QLatin1Char(f.type));
    switch (f.type) {
    case 'C':
        return QStringLiteral("text of width %1").arg(f.length);
    case 'N':
    case 'F':
        if (f.decimals > 0)
            return QStringLiteral("number with %1 decimals (%2, width %3)")
                .arg(f.decimals)
                .arg(type)
                .arg(f.length);
        if (f.length < 1)
            return QStringLiteral("number (%1, width %2)").arg(type).arg(f.length);
        if (f.length <= 4)
            return QStringLiteral("16-bit integer (%1, width %2)").arg(type).arg(f.length);
        if (f.length <= 9)
            return QStringLiteral("32-bit integer (%1, width %2)").arg(type).arg(f.length);
        return QStringLiteral("number (%1, width %2)").arg(type).arg(f.length);
    case 'I':
    case '+':
        return QStringLiteral("32-bit integer (%1)").arg(type);
    case 'L':
        return f.length == 1 ? QStringLiteral("logical")
                             : QStringLiteral("logical of width %1").arg(f.length);
    case 'D':
        return QStringLiteral("date");
    case 'M':
        return QStringLiteral("memo");
    default:
        return QStringLiteral("type '%1'").arg(type);
    }
}

} // namespace

RecordStore::RecordStore(QObject& context, std::function<void()> restRead)
    : m_context(&context)
    , m_restRead(std::move(restRead))
{}

// The thread uses this object's file, columns and records, so it must end before any member is
// destroyed.
RecordStore::~RecordStore()
{
    stopRest();
}

// ---- Opening: the header, the columns, the first records ----

void RecordStore::open(const QString& path, quint32 readFirst)
{
    // Whatever was open is given up first, even if the new file then fails to open. The close() in
    // the handler clears what a failed attempt left, so the caller gets the exception and an empty
    // store.
    close();
    try {
        m_file.open(path);
        bindAndScan(readFirst);
    } catch (...) {
        close();
        throw;
    }
}

void RecordStore::open(const ByteSource& source, quint32 readFirst)
{
    close();
    try {
        m_file.open(source);
        bindAndScan(readFirst);
    } catch (...) {
        close();
        throw;
    }
}

void RecordStore::bindAndScan(quint32 readFirst)
{
    // The order matters: the scan needs the code page and the bound columns, and it writes by slot
    // into m_records, which must have its full size before any thread writes to it.
    m_codePage = CodePage::forLanguageDriver(m_file.languageDriver());
    bindColumns();
    const quint32 slots = m_file.recordSlots();
    m_records.resize(slots);
    const quint32 now = std::min(slots, readFirst);
    scanFirst(now);
    if (now < slots) {
        // Only prepares the rest; no thread runs yet. The new opening number lets restArrived()
        // tell a notice about this file from one still queued for an earlier file.
        m_rest = std::make_unique<Rest>();
        m_rest->from = now;
        ++m_opening;
    }
}

void RecordStore::close()
{
    // Must come first, as the thread may still be reading the file and writing the records that
    // are released below.
    stopRest();
    m_file.close();
    m_codePage.reset();
    m_records.clear();
    m_decodedSlots = 0;
    m_recordCount = 0;
}

void RecordStore::bindColumns()
{
    for (int i = 0; i < catalogColumnCount; ++i)
        bindColumn(static_cast<CatalogColumn>(i));
}

void RecordStore::bindColumn(CatalogColumn column)
{
    const CatalogColumnShape& shape = catalogColumnShape(column);
    const DbfFile::Field* f = m_file.field(QByteArray(shape.name));
    // Dereferences f, so it may be called only after the check for a missing column.
    const auto reject = [&](const QString& expected) {
        throw CatalogError(
            QStringLiteral("%1: column %2: %3, expected %4")
                .arg(m_file.path(), QLatin1String(shape.name), describeKind(*f), expected)
                .toStdString());
    };
    if (!f)
        throw CatalogError(QStringLiteral("%1: column %2 missing")
                               .arg(m_file.path(), QLatin1String(shape.name))
                               .toStdString());
    switch (shape.kind) {
    case CatalogColumnKind::Text:
        if (f->type != 'C')
            reject(QStringLiteral("text of width %1").arg(shape.size));
        // The width must be exact, neither narrower nor wider.
        if (f->length != shape.size)
            throw CatalogError(QStringLiteral("%1: column %2: text of width %3, expected %4")
                                   .arg(m_file.path(), QLatin1String(shape.name))
                                   .arg(f->length)
                                   .arg(shape.size)
                                   .toStdString());
        break;
    case CatalogColumnKind::SmallInt:
        if ((f->type != 'N' && f->type != 'F') || f->decimals != 0 || f->length < 1 ||
            f->length > 4)
            reject(QStringLiteral("16-bit integer (N or F, width 1 to 4, no decimals)"));
        break;
    case CatalogColumnKind::Boolean:
        if (f->type != 'L' || f->length < 1)
            reject(QStringLiteral("logical"));
        break;
    }
    // Reached only by a column that passed its checks, so the readers below need not check type or
    // width again.
    m_columns[static_cast<size_t>(column)] = {f->offset, f->length};
}

ScanLayout RecordStore::scanLayout() const
{
    ScanLayout l;
    l.nameOffset = place(CatalogColumn::Name).offset;
    l.nameWidth = place(CatalogColumn::Name).width;
    l.systemOffset = place(CatalogColumn::System).offset;
    l.systemWidth = place(CatalogColumn::System).width;
    l.typOffset = place(CatalogColumn::Typ).offset;
    l.typWidth = place(CatalogColumn::Typ).width;
    l.topOffset = place(CatalogColumn::Top).offset;
    l.setupOffset = place(CatalogColumn::Setup).offset;
    return l;
}

void RecordStore::scanFirst(quint32 slots)
{
    // The pass is most of the start-up on a large catalog and is bound by copying the file
    // out of the page cache: the scanner reads a large run as two halves on two threads.
    const RangeScanner scanner(m_file, *m_codePage, scanLayout());
    const RangeScanner::Outcome outcome = scanner.scan(0, slots, m_records);
    // An error among the first records makes the whole open fail, while joinRest() keeps the
    // records before an error and hands the error back.
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    m_decodedSlots = slots;
    m_recordCount = outcome.active;
}

// ---- The rest, on a thread of its own ----

void RecordStore::startReadingRest()
{
    Rest* r = m_rest.get();
    // A finished thread stays joinable until it is joined, so a repeated call never starts a
    // second scan.
    if (!r || r->thread.joinable())
        return;
    const quint64 opened = m_opening;
    const quint32 from = r->from;
    const quint32 slots = m_file.recordSlots();
    // Started once the window has drawn itself, so both processors may read: a large rest is
    // scanned as two halves. What the threads touch (the file's reads past its cache, the
    // bound columns, the code page, the slots from `from` on) no one changes or reads before
    // they are joined or stopped.
    r->thread = std::thread([this, r, from, slots, opened] {
        const RangeScanner scanner(m_file, *m_codePage, scanLayout());
        r->outcome = scanner.scan(from, slots, m_records, &r->cancelled);
        // A cancelled scan sends no notice. The queued call runs later, in the thread of m_context
        // and not in this one.
        if (!r->cancelled.load())
            QMetaObject::invokeMethod(
                m_context, [this, opened] { restArrived(opened); }, Qt::QueuedConnection);
    });
}

void RecordStore::restArrived(quint64 opened)
{
    // The notice may come late: m_rest is empty once joinRest() or stopRest() has run, and the
    // number differs once another file with a rest was opened.
    if (m_rest && opened == m_opening)
        m_restRead();
}

std::exception_ptr RecordStore::joinRest()
{
    if (!m_rest)
        return {};
    // Starts the thread if nobody has, so that there is always one to join and the caller waits
    // for the whole rest.
    startReadingRest();
    m_rest->thread.join();
    // Taken over only after the join, since the thread writes its outcome through a plain pointer
    // to the Rest. With m_rest empty, a second call returns no error and counts nothing twice.
    const std::unique_ptr<Rest> r = std::move(m_rest);
    // The records read before a damaged one are joined too: the view shows what was read.
    m_decodedSlots = r->outcome.end;
    // With 200 slots decoded at first and a damaged record at slot 700, m_decodedSlots becomes 700
    // and the active records of slots 200 to 699 are added here.
    m_recordCount += r->outcome.active;
    return r->outcome.error;
}

void RecordStore::stopRest()
{
    if (!m_rest)
        return;
    // Set before the join: the scanner looks at it ahead of each read buffer, so the wait lasts
    // about one buffer and not the whole rest.
    m_rest->cancelled.store(true);
    if (m_rest->thread.joinable())
        m_rest->thread.join();
    m_rest.reset();
}

// ---- Values of a record ----

QString RecordStore::text(quint32 slot, CatalogColumn column) const
{
    const char* p = value(slot, column);
    const int width = place(column).width;
    switch (catalogColumnShape(column).kind) {
    case CatalogColumnKind::Text:
        return m_codePage->decode(p, trimmedWidth(p, width));
    case CatalogColumnKind::SmallInt: {
        const std::optional<int> number = parseNumber(p, width);
        // A blank number gives an empty text and a stored 0 gives "0"; integer() returns 0 for
        // both, and isNull() tells them apart.
        return number ? QString::number(toSmallInt(number)) : QString();
    }
    case CatalogColumnKind::Boolean: {
        // Only the first byte counts, also in a logical column wider than one byte, which
        // bindColumn() accepts.
        const std::optional<bool> b = parseLogical(*p);
        return b ? (*b ? QStringLiteral("True") : QStringLiteral("False")) : QString();
    }
    }
    return {};
}

int RecordStore::integer(quint32 slot, CatalogColumn column) const
{
    const char* p = value(slot, column);
    const int width = place(column).width;
    switch (catalogColumnShape(column).kind) {
    case CatalogColumnKind::Text:
        return parseNumber(p, trimmedWidth(p, width)).value_or(0);
    case CatalogColumnKind::SmallInt:
        return toSmallInt(parseNumber(p, width));
    case CatalogColumnKind::Boolean:
        return parseLogical(*p).value_or(false) ? 1 : 0;
    }
    return 0;
}

bool RecordStore::boolean(quint32 slot, CatalogColumn column) const
{
    switch (catalogColumnShape(column).kind) {
    case CatalogColumnKind::Text:
    case CatalogColumnKind::Boolean:
        return parseLogical(*value(slot, column)).value_or(false);
    case CatalogColumnKind::SmallInt:
        return integer(slot, column) != 0;
    }
    return false;
}

bool RecordStore::isNull(quint32 slot, CatalogColumn column) const
{
    const char* p = value(slot, column);
    const int width = place(column).width;
    switch (catalogColumnShape(column).kind) {
    case CatalogColumnKind::Text:
        return trimmedWidth(p, width) == 0;
    case CatalogColumnKind::SmallInt:
        return !parseNumber(p, width).has_value();
    case CatalogColumnKind::Boolean:
        return !parseLogical(*p).has_value();
    }
    return true;
}

QByteArrayView RecordStore::storedBytes(quint32 slot, CatalogColumn column) const
{
    const char* p = value(slot, column);
    const int width = place(column).width;
    // Text loses its padding, while the other kinds keep their full width. The view points at the
    // stored bytes and copies nothing.
    return {p, catalogColumnShape(column).kind == CatalogColumnKind::Text ? trimmedWidth(p, width)
                                                                          : width};
}

// Reads the listed records in runs, taking the unlisted ones between them along, so that near
// neighbours cost one read. The slots must not descend: the run's size is worked out from its last
// slot, and a higher slot before it would lie beyond the buffer.
void RecordStore::readRecords(
    const quint32* slots, int from, int to,
    const std::function<void(int index, const StoredRecord& record)>& visit) const
{
    constexpr qint64 bufferBytes = 256 * 1024;
    const qint64 recordLength = m_file.recordLength();
    // At least 1, so that a record longer than the buffer size is still read, alone.
    const auto perRead = static_cast<quint32>(std::max<qint64>(1, bufferBytes / recordLength));
    std::vector<char> buffer;
    for (int index = from; index < to;) {
        // A run from this record's slot to the last record of the list within one buffer.
        const quint32 first = slots[index];
        int last = index;
        // With records of 1000 bytes a run spans at most 262 slots: of the slots 10, 20 and 300,
        // the first two share a read of 11 records, and 300 starts the next run.
        while (last + 1 < to && slots[last + 1] - first < perRead)
            ++last;
        const quint32 count = slots[last] - first + 1;
        buffer.resize(static_cast<size_t>(count * recordLength));
        m_file.copyRecords(first, count, buffer.data());
        for (; index <= last; ++index) {
            // The record's bytes lie in the buffer, which the next run overwrites.
            const StoredRecord record(buffer.data() +
                                          static_cast<qint64>(slots[index] - first) * recordLength,
                                      m_columns);
            visit(index, record);
        }
    }
}
