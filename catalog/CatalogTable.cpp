#include "catalog/CatalogTable.h"

#include "catalog/CatalogError.h"
#include "catalog/CodePage.h"
#include "catalog/DbfFile.h"
#include "catalog/DecodedRecords.h"
#include "catalog/FilterExpression.h"
#include "catalog/RangeScanner.h"
#include "catalog/RecordValues.h"
#include "catalog/StoredRecord.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <exception>
#include <optional>
#include <thread>
#include <vector>

namespace {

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

struct CatalogTable::Private
{
    explicit Private(CatalogTable* table)
        : q(table)
    {}
    ~Private() { stopRest(); }
    Private(const Private&) = delete;
    Private& operator=(const Private&) = delete;

    CatalogTable* q;
    QString tableName = QStringLiteral("programm.DBF");
    QString databaseName;
    SourceOpener sourceOpener;
    QString filterText = QStringLiteral("TYP = '1'");
    FilterExpression filter = FilterExpression::parse(filterText);
    bool filtered = true;

    DbfFile file;
    std::optional<CodePage> codePage;
    ColumnPlaces columns{};
    int recordCount = 0;
    // Decoded at open so that filtering never touches the file: indexed by record slot, sized
    // for every slot at open; the records [0, decodedSlots) are in.
    DecodedRecords records;
    quint32 decodedSlots = 0;
    // The view: record slots in stored order.
    std::vector<quint32> view;
    int position = -1;
    bool bof = true;
    bool eof = true;

    std::vector<CatalogField> fields;

    QString resolvePath() const;
    void bindColumns();
    // The records that open() left to a thread, decoded into their slots until they are
    // joined.
    struct Rest
    {
        quint32 from = 0;
        std::thread thread; // not joinable until it is started
        RangeScanner::Outcome outcome;
        std::atomic<bool> cancelled = false;
    };
    std::unique_ptr<Rest> rest;
    // Counts the opens, so that the notice of a rest that an earlier open left is ignored.
    quint64 opening = 0;

    ScanLayout scanLayout() const;
    // Reads the records [0, count) into the per-record arrays; throws CatalogError for a
    // damaged one.
    void readFirst(quint32 count);
    // Leaves the records from `from` on to a thread, which startRest() starts.
    void readRest(quint32 from);
    void startRest();
    void restArrived(quint64 opened);
    void joinRest(); // waits for the rest, joins it, reads the view anew
    void stopRest(); // waits for the rest to stop and drops it
    void release();  // back to the closed state: nothing cached, nothing held
    // Appends the slots of the records [begin, end) that the view shows to `into`.
    void filterSlots(quint32 begin, quint32 end, std::vector<quint32>& into) const;
    void rebuildView();
    void resetToStart();
    const char* value(int viewPosition, CatalogColumn column) const;
};

QString CatalogTable::Private::resolvePath() const
{
    const QDir dir(databaseName.isEmpty() ? QStringLiteral(".") : databaseName);
    const QString exact = dir.filePath(tableName);
    if (QFileInfo::exists(exact) || tableName.contains(u'/'))
        return exact;
    // Catalogs come from systems that ignore letter case in file names.
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& entry : entries) {
        if (entry.compare(tableName, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return exact;
}

void CatalogTable::Private::bindColumns()
{
    for (int i = 0; i < catalogColumnCount; ++i) {
        const CatalogField& object = fields[static_cast<size_t>(i)];
        const char* name = catalogColumnShapes[i].name;
        const DbfFile::Field* f = file.field(QByteArray(name));
        const auto reject = [&](const QString& expected) {
            throw CatalogError(
                QStringLiteral("%1: column %2: %3, expected %4")
                    .arg(file.path(), QLatin1String(name), describeKind(*f), expected)
                    .toStdString());
        };
        if (!f)
            throw CatalogError(QStringLiteral("%1: column %2 missing")
                                   .arg(file.path(), QLatin1String(name))
                                   .toStdString());
        switch (object.kind()) {
        case CatalogField::Kind::Text:
            if (f->type != 'C')
                reject(QStringLiteral("text of width %1").arg(object.size()));
            if (f->length != object.size())
                throw CatalogError(QStringLiteral("%1: column %2: text of width %3, expected %4")
                                       .arg(file.path(), QLatin1String(name))
                                       .arg(f->length)
                                       .arg(object.size())
                                       .toStdString());
            break;
        case CatalogField::Kind::SmallInt:
            if ((f->type != 'N' && f->type != 'F') || f->decimals != 0 || f->length < 1 ||
                f->length > 4)
                reject(QStringLiteral("16-bit integer (N or F, width 1 to 4, no decimals)"));
            break;
        case CatalogField::Kind::Boolean:
            if (f->type != 'L' || f->length < 1)
                reject(QStringLiteral("logical"));
            break;
        }
        columns[static_cast<size_t>(i)] = {f->offset, f->length};
    }
}

ScanLayout CatalogTable::Private::scanLayout() const
{
    const auto at = [&](CatalogColumn c) { return columns[static_cast<size_t>(c)]; };
    ScanLayout l;
    l.nameOffset = at(CatalogColumn::Name).offset;
    l.nameWidth = at(CatalogColumn::Name).width;
    l.systemOffset = at(CatalogColumn::System).offset;
    l.systemWidth = at(CatalogColumn::System).width;
    l.typOffset = at(CatalogColumn::Typ).offset;
    l.typWidth = at(CatalogColumn::Typ).width;
    l.topOffset = at(CatalogColumn::Top).offset;
    l.setupOffset = at(CatalogColumn::Setup).offset;
    return l;
}

void CatalogTable::Private::readFirst(quint32 slots)
{
    // The pass is most of the start-up on a large catalog and is bound by copying the file
    // out of the page cache: the scanner reads a large run as two halves on two threads.
    const RangeScanner scanner(file, *codePage, scanLayout());
    const RangeScanner::Outcome outcome = scanner.scan(0, slots, records);
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    decodedSlots = slots;
    recordCount = outcome.active;
}

void CatalogTable::Private::readRest(quint32 from)
{
    rest = std::make_unique<Rest>();
    rest->from = from;
    ++opening;
}

void CatalogTable::Private::startRest()
{
    Rest* r = rest.get();
    if (r->thread.joinable())
        return;
    const quint64 opened = opening;
    const quint32 from = r->from;
    const quint32 slots = file.recordSlots();
    // Started once the window has drawn itself, so both processors may read: a large rest is
    // scanned as two halves. What the threads touch (the file's reads past its cache, the
    // bound columns, the code page, the slots from `from` on) no one changes or reads before
    // they are joined or stopped.
    r->thread = std::thread([this, r, from, slots, opened] {
        const RangeScanner scanner(file, *codePage, scanLayout());
        r->outcome = scanner.scan(from, slots, records, &r->cancelled);
        if (!r->cancelled.load())
            QMetaObject::invokeMethod(
                q, [this, opened] { restArrived(opened); }, Qt::QueuedConnection);
    });
}

void CatalogTable::Private::restArrived(quint64 opened)
{
    if (rest && opened == opening)
        joinRest();
}

void CatalogTable::Private::joinRest()
{
    if (!rest)
        return;
    startRest();
    rest->thread.join();
    const std::unique_ptr<Rest> r = std::move(rest);
    // The records read before a damaged one are joined too: the view shows what was read.
    decodedSlots = r->outcome.end;
    recordCount += r->outcome.active;
    // Every move waits for the rest first, so the view still stands at its start: it is read
    // anew from there.
    resetToStart();
    if (r->outcome.error)
        std::rethrow_exception(r->outcome.error);
}

void CatalogTable::Private::stopRest()
{
    if (!rest)
        return;
    rest->cancelled.store(true);
    if (rest->thread.joinable())
        rest->thread.join();
    rest.reset();
}

void CatalogTable::Private::filterSlots(quint32 begin, quint32 end,
                                        std::vector<quint32>& into) const
{
    const quint8* bits = records.bits.data();
    const qint16* system = records.system.data();
    const qint16* typ = records.typ.data();
    if (!filtered || filter.isEmpty()) {
        for (quint32 slot = begin; slot < end; ++slot) {
            if (!(bits[slot] & Deleted))
                into.push_back(slot);
        }
        return;
    }

    // Blank SYSTEM and TYP values compare as the 0 they read as, so "SYSTEM <> '1'" keeps an
    // entry without platform and "TYP = '1'" drops one without category.
    const QList<FilterExpression::Comparison>& tests = filter.comparisons();
    for (quint32 slot = begin; slot < end; ++slot) {
        const quint8 b = bits[slot];
        if (b & Deleted)
            continue;
        bool passes = true;
        for (const FilterExpression::Comparison& t : tests) {
            bool same = false;
            switch (t.column) {
            case CatalogColumn::System:
                same = system[slot] == t.number;
                break;
            case CatalogColumn::Typ:
                same = typ[slot] == t.number;
                break;
            case CatalogColumn::Top:
                same = ((b & TopTrue) != 0) == (t.number != 0);
                break;
            case CatalogColumn::Setup:
                same = ((b & SetupTrue) != 0) == (t.number != 0);
                break;
            default:
                break; // the filter language compares no other column
            }
            if (same != t.equal) {
                passes = false;
                break;
            }
        }
        if (passes)
            into.push_back(slot);
    }
}

void CatalogTable::Private::rebuildView()
{
    view.clear();
    // The records decoded so far: all of them, or those before the rest that a thread reads.
    // One thread: filtering a million records takes a few milliseconds, and a second thread's
    // own vector (its pages new each time) and start cost as much as it saved, more on a busy
    // machine.
    filterSlots(0, decodedSlots, view);
}

void CatalogTable::Private::resetToStart()
{
    rebuildView();
    position = view.empty() ? -1 : 0;
    bof = true;
    eof = view.empty();
    Q_EMIT q->viewReset();
    Q_EMIT q->afterScroll();
}

const char* CatalogTable::Private::value(int viewPosition, CatalogColumn column) const
{
    if (!file.isOpen() || viewPosition < 0 || static_cast<size_t>(viewPosition) >= view.size())
        return nullptr;
    return file.record(view[static_cast<size_t>(viewPosition)]) +
           columns[static_cast<size_t>(column)].offset;
}

CatalogTable::CatalogTable(QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>(this))
{
    d->fields.reserve(catalogColumnCount);
    for (int i = 0; i < catalogColumnCount; ++i)
        d->fields.emplace_back(*this, static_cast<CatalogColumn>(i));
}

CatalogTable::~CatalogTable() = default;

QString CatalogTable::tableName() const
{
    return d->tableName;
}

void CatalogTable::setTableName(const QString& name)
{
    d->tableName = name;
}

QString CatalogTable::databaseName() const
{
    return d->databaseName;
}

void CatalogTable::setDatabaseName(const QString& directory)
{
    d->databaseName = directory;
}

QString CatalogTable::filter() const
{
    return d->filterText;
}

void CatalogTable::setFilter(const QString& text)
{
    if (text != d->filterText) {
        d->filter = FilterExpression::parse(text);
        d->filterText = text;
    }
    if (isActive() && d->filtered) {
        d->joinRest();
        d->resetToStart();
    }
}

bool CatalogTable::isFiltered() const
{
    return d->filtered;
}

void CatalogTable::setFiltered(bool on)
{
    d->filtered = on;
    if (isActive()) {
        d->joinRest();
        d->resetToStart();
    }
}

void CatalogTable::setSourceOpener(const SourceOpener& opener)
{
    d->sourceOpener = opener;
}

void CatalogTable::open(RecordReading reading)
{
    close();
    try {
        if (d->sourceOpener)
            d->file.open(d->sourceOpener(d->tableName));
        else
            d->file.open(d->resolvePath());
        d->codePage = CodePage::forLanguageDriver(d->file.languageDriver());
        d->bindColumns();
        const quint32 slots = d->file.recordSlots();
        d->records.resize(slots);
        const quint32 now = reading == RecordReading::Whole
                                ? slots
                                : std::min(slots, static_cast<quint32>(firstRecords));
        d->readFirst(now);
        if (now < slots)
            d->readRest(now);
        d->view.reserve(slots);
    } catch (...) {
        d->release();
        throw;
    }
    d->resetToStart();
}

void CatalogTable::Private::release()
{
    stopRest();
    file.close();
    codePage.reset();
    records.clear();
    decodedSlots = 0;
    view = {};
    recordCount = 0;
}

void CatalogTable::close()
{
    if (!isActive())
        return;
    d->release();
    d->position = -1;
    d->bof = true;
    d->eof = true;
    Q_EMIT viewReset();
}

bool CatalogTable::isActive() const
{
    return d->file.isOpen();
}

bool CatalogTable::isReadingRecords() const
{
    return d->rest != nullptr;
}

void CatalogTable::startReadingRecords()
{
    if (d->rest)
        d->startRest();
}

void CatalogTable::waitForRecords()
{
    d->joinRest();
}

QString CatalogTable::filePath() const
{
    return isActive() ? d->file.path() : QString();
}

QString CatalogTable::codePageName() const
{
    return d->codePage ? d->codePage->name() : QString();
}

int CatalogTable::recordCount() const
{
    return d->recordCount;
}

QStringList CatalogTable::warnings() const
{
    return d->file.warnings();
}

int CatalogTable::viewCount() const
{
    return static_cast<int>(d->view.size());
}

int CatalogTable::position() const
{
    return d->position;
}

bool CatalogTable::isEmpty() const
{
    return d->view.empty();
}

bool CatalogTable::isBof() const
{
    return d->bof;
}

bool CatalogTable::isEof() const
{
    return d->eof;
}

void CatalogTable::first()
{
    if (!isActive())
        return;
    const int old = d->position;
    d->position = d->view.empty() ? -1 : 0;
    d->bof = true;
    d->eof = d->view.empty();
    Q_EMIT currentMoved(d->position - old);
    Q_EMIT afterScroll();
}

void CatalogTable::last()
{
    if (!isActive())
        return;
    d->joinRest();
    const int old = d->position;
    d->position = viewCount() - 1;
    d->bof = d->view.empty();
    d->eof = true;
    Q_EMIT currentMoved(d->position - old);
    Q_EMIT afterScroll();
}

int CatalogTable::moveBy(int distance)
{
    if (isActive() && distance != 0)
        d->joinRest();
    if (!isActive() || distance == 0 || (distance > 0 && d->eof) || (distance < 0 && d->bof))
        return 0;
    const int old = d->position;
    const qint64 wanted = static_cast<qint64>(old) + distance;
    const int lastPosition = viewCount() - 1;
    d->bof = false;
    d->eof = false;
    if (wanted > lastPosition) {
        d->position = lastPosition;
        d->eof = true;
    } else if (wanted < 0) {
        d->position = 0;
        d->bof = true;
    } else {
        d->position = static_cast<int>(wanted);
    }
    const int moved = d->position - old;
    Q_EMIT currentMoved(moved);
    Q_EMIT afterScroll();
    return moved;
}

bool CatalogTable::locate(const QString& fieldName, const QString& key, LocateOptions options)
{
    const CatalogField* f = findField(fieldName);
    if (!f)
        throw CatalogError(QStringLiteral("no field %1").arg(fieldName).toStdString());
    return locate(f->column(), key, options);
}

bool CatalogTable::locate(CatalogColumn column, const QString& key, LocateOptions options)
{
    if (catalogColumnShape(column).kind != CatalogColumnKind::Text) {
        throw CatalogError(QStringLiteral("a key search needs a text field, not %1")
                               .arg(QLatin1String(catalogColumnShape(column).name))
                               .toStdString());
    }
    if (!isActive())
        return false;
    d->joinRest();

    const bool caseInsensitive = options.testFlag(LocateOption::CaseInsensitive);
    const std::optional<QByteArray> encoded =
        caseInsensitive ? d->codePage->encodeFolded(key) : d->codePage->encode(key);
    const ColumnPlace c = d->columns[static_cast<size_t>(column)];
    if (!encoded || encoded->size() > c.width)
        return false; // no value of the column can hold this key
    const QByteArray& k = *encoded;
    const auto keySize = static_cast<int>(k.size());
    // An empty key always compares with the whole value.
    const bool whole = !options.testFlag(LocateOption::PartialKey) || keySize == 0;

    // Blanks that end the key stand for the value's padding, and a value may be padded with
    // NULs as well as blanks: "Zeta " finds a NAME that reads "Zeta" however it is padded.
    int core = keySize;
    while (core > 0 && k[core - 1] == ' ')
        --core;

    const auto* folded = d->codePage.has_value() ? &*d->codePage : nullptr;
    const auto matches = [&](const char* p) {
        if (caseInsensitive) {
            for (int i = 0; i < core; ++i) {
                if (folded->folded(static_cast<quint8>(p[i])) != static_cast<quint8>(k[i]))
                    return false;
            }
        } else if (core > 0 && (p[0] != k[0] ||
                                std::memcmp(p, k.constData(), static_cast<size_t>(core)) != 0)) {
            return false;
        }
        for (int i = core; i < keySize; ++i) {
            if (p[i] == ' ')
                continue;
            // A NUL is padding only when nothing but padding follows; then the value ends
            // here and matches whole or partial.
            return p[i] == '\0' && trimmedWidth(p + i, c.width - i) == 0;
        }
        if (whole) {
            for (int i = keySize; i < c.width; ++i) {
                if (!isPad(p[i]))
                    return false;
            }
        }
        return true;
    };

    // Agreeing folded first bytes, and the rest of the key's bytes at their places in the
    // name's signature, are necessary for a match with or without letter case, so a record
    // that fails either is passed over without being read.
    quint32 prefixMask = 0;
    quint32 keyPrefix = 0;
    quint32 keySignature = 0;
    if (column == CatalogColumn::Name) {
        for (int i = 0; i < core; ++i) {
            const auto byte = static_cast<quint8>(k[i]);
            const quint8 foldedByte = caseInsensitive ? byte : folded->folded(byte);
            if (i < namePrefixBytes) {
                prefixMask |= quint32{0xFF} << (8 * i);
                keyPrefix |= quint32{foldedByte} << (8 * i);
            } else if (!isPad(static_cast<char>(foldedByte)) && !isPad(k[i])) {
                keySignature |= signatureBit(i, foldedByte);
            }
        }
    }

    const size_t count = d->view.size();
    for (size_t pos = 0; pos < count; ++pos) {
        const quint32 slot = d->view[pos];
        if ((d->records.namePrefix[slot] & prefixMask) != keyPrefix ||
            (d->records.nameSignature[slot] & keySignature) != keySignature)
            continue;
        if (matches(d->file.record(slot) + c.offset)) {
            d->position = static_cast<int>(pos);
            d->bof = false;
            d->eof = false;
            Q_EMIT recordFound();
            Q_EMIT afterScroll();
            return true;
        }
    }
    return false;
}

const CatalogField& CatalogTable::field(CatalogColumn column) const
{
    return d->fields[static_cast<size_t>(column)];
}

const CatalogField* CatalogTable::findField(const QString& fieldName) const
{
    const std::optional<CatalogColumn> column = catalogColumnNamed(fieldName);
    return column ? &field(*column) : nullptr;
}

QString CatalogTable::text(int viewPosition, CatalogColumn column) const
{
    const char* p = d->value(viewPosition, column);
    if (!p)
        return {};
    const int width = d->columns[static_cast<size_t>(column)].width;
    switch (field(column).kind()) {
    case CatalogField::Kind::Text:
        return d->codePage->decode(p, trimmedWidth(p, width));
    case CatalogField::Kind::SmallInt: {
        const std::optional<int> number = parseNumber(p, width);
        return number ? QString::number(toSmallInt(number)) : QString();
    }
    case CatalogField::Kind::Boolean: {
        const std::optional<bool> b = parseLogical(*p);
        return b ? (*b ? QStringLiteral("True") : QStringLiteral("False")) : QString();
    }
    }
    return {};
}

int CatalogTable::integer(int viewPosition, CatalogColumn column) const
{
    const char* p = d->value(viewPosition, column);
    if (!p)
        return 0;
    const int width = d->columns[static_cast<size_t>(column)].width;
    switch (field(column).kind()) {
    case CatalogField::Kind::Text:
        return parseNumber(p, trimmedWidth(p, width)).value_or(0);
    case CatalogField::Kind::SmallInt:
        return toSmallInt(parseNumber(p, width));
    case CatalogField::Kind::Boolean:
        return parseLogical(*p).value_or(false) ? 1 : 0;
    }
    return 0;
}

bool CatalogTable::boolean(int viewPosition, CatalogColumn column) const
{
    const char* p = d->value(viewPosition, column);
    if (!p)
        return false;
    switch (field(column).kind()) {
    case CatalogField::Kind::Text:
    case CatalogField::Kind::Boolean:
        return parseLogical(*p).value_or(false);
    case CatalogField::Kind::SmallInt:
        return integer(viewPosition, column) != 0;
    }
    return false;
}

bool CatalogTable::isNull(int viewPosition, CatalogColumn column) const
{
    const char* p = d->value(viewPosition, column);
    if (!p)
        return true;
    const int width = d->columns[static_cast<size_t>(column)].width;
    switch (field(column).kind()) {
    case CatalogField::Kind::Text:
        return trimmedWidth(p, width) == 0;
    case CatalogField::Kind::SmallInt:
        return !parseNumber(p, width).has_value();
    case CatalogField::Kind::Boolean:
        return !parseLogical(*p).has_value();
    }
    return true;
}

QByteArrayView CatalogTable::storedBytes(int viewPosition, CatalogColumn column) const
{
    const char* p = d->value(viewPosition, column);
    if (!p)
        return {};
    const int width = d->columns[static_cast<size_t>(column)].width;
    return {p, field(column).kind() == CatalogField::Kind::Text ? trimmedWidth(p, width) : width};
}

const CodePage* CatalogTable::codePage() const
{
    return d->codePage ? &*d->codePage : nullptr;
}

void CatalogTable::readViewRecords(int from, int to,
                                   const std::function<void(int, const StoredRecord&)>& visit) const
{
    if (!isActive())
        return;
    from = std::max(from, 0);
    to = std::min(to, viewCount());
    constexpr qint64 bufferBytes = 256 * 1024;
    const qint64 recordLength = d->file.recordLength();
    const auto perRead = static_cast<quint32>(std::max<qint64>(1, bufferBytes / recordLength));
    std::vector<char> buffer;
    const quint32* view = d->view.data();
    for (int position = from; position < to;) {
        // A run from this record's slot to the last record of the view within one buffer.
        const quint32 first = view[position];
        int last = position;
        while (last + 1 < to && view[last + 1] - first < perRead)
            ++last;
        const quint32 count = view[last] - first + 1;
        buffer.resize(static_cast<size_t>(count * recordLength));
        d->file.copyRecords(first, count, buffer.data());
        for (; position <= last; ++position) {
            const StoredRecord record(buffer.data() + static_cast<qint64>(view[position] - first) *
                                                          recordLength,
                                      d->columns);
            visit(position, record);
        }
    }
}
