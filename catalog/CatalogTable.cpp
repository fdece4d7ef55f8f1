#include "catalog/CatalogTable.h"

#include "catalog/CatalogError.h"
#include "catalog/CodePage.h"
#include "catalog/DbfFile.h"
#include "catalog/FilterExpression.h"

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

// Per-record bits decoded at open, beside the SYSTEM and TYP arrays.
enum RecordBits : quint8 {
    Deleted = 0x01,
    TopTrue = 0x02,
    SetupTrue = 0x04,
};

bool isPad(char c)
{
    return c == ' ' || c == '\0';
}

// Width of a text value without its trailing blanks and NUL padding.
int trimmedWidth(const char* p, int width)
{
    while (width > 0 && isPad(p[width - 1]))
        --width;
    return width;
}

// A number as the field holds it; blank (also all '*', as some writers mark null) is
// nullopt, and text that is no number (an overflow's '*' among digits, too) reads 0, so
// browsing never fails on a value.
std::optional<int> parseNumber(const char* p, int width)
{
    int begin = 0;
    int end = width;
    while (begin < end && isPad(p[begin]))
        ++begin;
    while (end > begin && isPad(p[end - 1]))
        --end;
    if (std::all_of(p + begin, p + end, [](char c) { return c == '*'; }))
        return std::nullopt;
    bool negative = false;
    if (p[begin] == '-' || p[begin] == '+') {
        negative = p[begin] == '-';
        ++begin;
    }
    int value = 0;
    int i = begin;
    for (; i < end && p[i] >= '0' && p[i] <= '9'; ++i) {
        if (value > 99999999)
            return 0; // beyond every integer column the table reads
        value = value * 10 + (p[i] - '0');
    }
    if (i == begin)
        return 0;
    if (i < end && (p[i] == '.' || p[i] == ',')) {
        for (++i; i < end && p[i] >= '0' && p[i] <= '9';)
            ++i;
    }
    if (i != end)
        return 0;
    return negative ? -value : value;
}

// A logical as dBASE writers store it; blank, '?' and anything unknown are nullopt.
std::optional<bool> parseLogical(char c)
{
    switch (c) {
    case 'T':
    case 't':
    case 'Y':
    case 'y':
        return true;
    case 'F':
    case 'f':
    case 'N':
    case 'n':
        return false;
    default:
        return std::nullopt;
    }
}

qint16 toSmallInt(std::optional<int> value)
{
    const int v = value.value_or(0);
    return static_cast<qint16>(std::clamp(v, -32768, 32767));
}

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

// NAME is 30 characters wide, so every record has this many bytes of it.
constexpr int namePrefixBytes = 2;

// One of 32 bits for a folded byte at a position of NAME past its prefix.
quint32 signatureBit(int position, quint8 folded)
{
    return quint32{1} << ((static_cast<quint32>(position) * 0x9E3779B1U ^ folded * 0x85EBCA77U) >>
                          27);
}

struct BoundColumn
{
    int offset = 0; // within the record
    int width = 0;
};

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
    std::array<BoundColumn, catalogColumnCount> columns{};
    int recordCount = 0;
    // Decoded at open so that filtering never touches the file: indexed by record slot.
    std::vector<qint16> system;
    std::vector<qint16> typ;
    std::vector<quint8> bits;
    // The first two bytes of each NAME, case-folded, one byte a lane: a key search compares
    // these first and reads a record only when they agree, so a search of a million names scans
    // a few megabytes instead of touching every record of the file.
    std::vector<quint16> namePrefix;
    // The rest of each NAME as a set of (position, folded byte) pairs hashed into 32 bits,
    // blanks left out: a record can only match a key whose pairs are all in its set, so a
    // search for a name whose first bytes are common ("Programm 999998") still reads only a
    // handful of records besides the one it finds.
    std::vector<quint32> nameSignature;
    // The view: record slots in stored order.
    std::vector<quint32> view;
    int position = -1;
    bool bof = true;
    bool eof = true;

    std::vector<CatalogField> fields;

    QString resolvePath() const;
    void bindColumns();
    // The per-record arrays of a run of records, and how many of them are not deleted.
    struct Decoded
    {
        std::vector<qint16> system;
        std::vector<qint16> typ;
        std::vector<quint8> bits;
        std::vector<quint16> namePrefix;
        std::vector<quint32> nameSignature;
        int active = 0;
    };
    // The records that open() left to a thread, decoded apart until they are joined.
    struct Rest
    {
        quint32 from = 0;
        std::thread thread; // not joinable until it is started
        Decoded decoded;
        std::exception_ptr error;
        std::atomic<bool> cancelled = false;
    };
    std::unique_ptr<Rest> rest;
    // Counts the opens, so that the notice of a rest that an earlier open left is ignored.
    quint64 opening = 0;

    // Reads the records [0, count) into the per-record arrays.
    void readFirst(quint32 count);
    // Appends the records [begin, end) to `into`; throws CatalogError for a damaged one. Stops
    // early, quietly, once `cancelled` is set.
    void readRecords(quint32 begin, quint32 end, Decoded& into,
                     const std::atomic<bool>* cancelled = nullptr) const;
    // Leaves the records from `from` on to a thread, which startRest() starts.
    void readRest(quint32 from);
    void startRest();
    void restArrived(quint64 opened);
    void joinRest(); // waits for the rest, joins it, reads the view anew
    void stopRest(); // waits for the rest to stop and drops it
    void release();  // back to the closed state: nothing cached, nothing held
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

void CatalogTable::Private::readRecords(quint32 begin, quint32 end, Decoded& into,
                                        const std::atomic<bool>* cancelled) const
{
    // Reserved, not filled: memory is used as records are read, so a damaged first record
    // of a file that claims millions costs no more than that record.
    into.system.reserve(end - begin);
    into.typ.reserve(end - begin);
    into.bits.reserve(end - begin);
    into.namePrefix.reserve(end - begin);
    into.nameSignature.reserve(end - begin);
    const BoundColumn name = columns[static_cast<size_t>(CatalogColumn::Name)];
    const BoundColumn sys = columns[static_cast<size_t>(CatalogColumn::System)];
    const BoundColumn ty = columns[static_cast<size_t>(CatalogColumn::Typ)];
    const BoundColumn top = columns[static_cast<size_t>(CatalogColumn::Top)];
    const BoundColumn setup = columns[static_cast<size_t>(CatalogColumn::Setup)];
    // The pass reads the file through a buffer of a few hundred KiB, which stays in the
    // processor's cache, instead of holding the records: a large catalog then costs no more
    // memory than its decoded columns.
    constexpr qint64 bufferBytes = 256 * 1024;
    const qint64 recordLength = file.recordLength();
    const auto perRead = static_cast<quint32>(std::max<qint64>(1, bufferBytes / recordLength));
    std::vector<char> buffer(static_cast<size_t>(std::min(perRead, end - begin) * recordLength));
    for (quint32 first = begin; first < end; first += perRead) {
        if (cancelled && cancelled->load(std::memory_order_relaxed))
            return;
        const quint32 count = std::min(perRead, end - first);
        file.copyRecords(first, count, buffer.data());
        for (quint32 i = 0; i < count; ++i) {
            const quint32 slot = first + i;
            const char* r = buffer.data() + static_cast<qint64>(i) * recordLength;
            quint8 b = 0;
            if (r[0] == '*') {
                b = Deleted;
            } else if (r[0] == ' ') {
                ++into.active;
            } else {
                throw CatalogError(
                    QStringLiteral("%1: record %2 (byte %3) has the flag byte 0x%4, neither ' ' "
                                   "nor '*': the file is damaged or misaligned")
                        .arg(file.path())
                        .arg(slot + 1)
                        .arg(file.headerLength() + static_cast<qint64>(slot) * recordLength)
                        .arg(static_cast<quint8>(r[0]), 2, 16, QLatin1Char('0'))
                        .toStdString());
            }
            into.system.push_back(toSmallInt(parseNumber(r + sys.offset, sys.width)));
            into.typ.push_back(toSmallInt(parseNumber(r + ty.offset, ty.width)));
            if (parseLogical(r[top.offset]).value_or(false))
                b |= TopTrue;
            if (parseLogical(r[setup.offset]).value_or(false))
                b |= SetupTrue;
            into.bits.push_back(b);
            const char* n = r + name.offset;
            quint32 prefix = 0;
            for (int k = 0; k < namePrefixBytes; ++k)
                prefix |= quint32{codePage->folded(static_cast<quint8>(n[k]))} << (8 * k);
            into.namePrefix.push_back(static_cast<quint16>(prefix));
            quint32 signature = 0;
            for (int k = namePrefixBytes, width = trimmedWidth(n, name.width); k < width; ++k) {
                if (!isPad(n[k]))
                    signature |= signatureBit(k, codePage->folded(static_cast<quint8>(n[k])));
            }
            into.nameSignature.push_back(signature);
        }
    }
}

void CatalogTable::Private::readFirst(quint32 slots)
{
    // The pass is most of the start-up on a large catalog and is bound by copying the file
    // out of the page cache: a second thread reads the later half. Errors are reported as one
    // pass in order would: the first half's first.
    constexpr quint32 halvedFrom = 1 << 16;
    const quint32 middle = slots < halvedFrom ? slots : slots / 2;
    Decoded later;
    std::exception_ptr laterError;
    std::thread laterThread;
    if (middle < slots) {
        laterThread = std::thread([&] {
            try {
                readRecords(middle, slots, later);
            } catch (...) {
                laterError = std::current_exception();
            }
        });
    }
    Decoded earlier;
    std::exception_ptr earlierError;
    try {
        earlier.system.reserve(slots);
        earlier.typ.reserve(slots);
        earlier.bits.reserve(slots);
        earlier.namePrefix.reserve(slots);
        earlier.nameSignature.reserve(slots);
        readRecords(0, middle, earlier);
    } catch (...) {
        earlierError = std::current_exception();
    }
    if (laterThread.joinable())
        laterThread.join();
    if (earlierError)
        std::rethrow_exception(earlierError);
    if (laterError)
        std::rethrow_exception(laterError);
    const auto append = [](auto& to, const auto& from) {
        to.insert(to.end(), from.begin(), from.end());
    };
    append(earlier.system, later.system);
    append(earlier.typ, later.typ);
    append(earlier.bits, later.bits);
    append(earlier.namePrefix, later.namePrefix);
    append(earlier.nameSignature, later.nameSignature);
    system = std::move(earlier.system);
    typ = std::move(earlier.typ);
    bits = std::move(earlier.bits);
    namePrefix = std::move(earlier.namePrefix);
    nameSignature = std::move(earlier.nameSignature);
    recordCount = earlier.active + later.active;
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
    // One thread: the other processor is the window's. What the thread touches (the file's
    // reads past its cache, the bound columns, the code page) no one changes before it is
    // joined or stopped.
    r->thread = std::thread([this, r, from, slots, opened] {
        try {
            readRecords(from, slots, r->decoded, &r->cancelled);
        } catch (...) {
            r->error = std::current_exception();
        }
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
    const auto append = [](auto& to, const auto& from) {
        to.insert(to.end(), from.begin(), from.end());
    };
    // The records read before a damaged one are joined too: the view shows what was read.
    append(system, r->decoded.system);
    append(typ, r->decoded.typ);
    append(bits, r->decoded.bits);
    append(namePrefix, r->decoded.namePrefix);
    append(nameSignature, r->decoded.nameSignature);
    recordCount += r->decoded.active;
    // Every move waits for the rest first, so the view still stands at its start: it is read
    // anew from there.
    resetToStart();
    if (r->error)
        std::rethrow_exception(r->error);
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

void CatalogTable::Private::rebuildView()
{
    view.clear();
    // The records decoded so far: all of them, or those before the rest that a thread reads.
    const auto slots = static_cast<quint32>(bits.size());
    if (!filtered || filter.isEmpty()) {
        for (quint32 slot = 0; slot < slots; ++slot) {
            if (!(bits[slot] & Deleted))
                view.push_back(slot);
        }
        return;
    }

    // Blank SYSTEM and TYP values compare as the 0 they read as, so "SYSTEM <> '1'" keeps an
    // entry without platform and "TYP = '1'" drops one without category.
    const QList<FilterExpression::Comparison>& tests = filter.comparisons();
    for (quint32 slot = 0; slot < slots; ++slot) {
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
            view.push_back(slot);
    }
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
    system = {};
    typ = {};
    bits = {};
    namePrefix = {};
    nameSignature = {};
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
    const BoundColumn c = d->columns[static_cast<size_t>(column)];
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
        if ((d->namePrefix[slot] & prefixMask) != keyPrefix ||
            (d->nameSignature[slot] & keySignature) != keySignature)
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
