/*
 * Turns the record store's slots into a filtered view and keeps a current position in it. Slots
 * pass from the store's decoded arrays through the filter into a vector, and value getters
 * translate a view position back to a slot before asking the store. Opening, joining late records
 * and changing the filter end in resetToStart(). Moves and searches set the position and both
 * flags before they emit, so listeners see the finished state. Calls that need the complete view
 * run joinRest() before using the position, because joining rebuilds the view and returns to its
 * start.
 */
#include "catalog/CatalogTable.h"

#include "catalog/CatalogError.h"
#include "catalog/KeySearch.h"
#include "catalog/RecordFilter.h"
#include "catalog/RecordStore.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <exception>
#include <optional>
#include <vector>

struct CatalogTable::Private
{
    explicit Private(CatalogTable* table)
        : q(table)
        , store(*table, [this] { joinRest(); })
    {}

    CatalogTable* q;
    QString tableName = QStringLiteral("programm.DBF");
    QString databaseName;
    SourceOpener sourceOpener;
    QString filterText = QStringLiteral("TYP = '1'");
    // Initialised from filterText, so it has to stay declared after it.
    RecordFilter filter = RecordFilter::fromText(filterText);
    bool filtered = true;

    RecordStore store;
    // The view: record slots in stored order.
    std::vector<quint32> view;
    int position = -1;
    bool bof = true;
    bool eof = true;

    // Each field points at the store and is declared after it, so the fields are destroyed first.
    std::vector<CatalogField> fields;

    QString resolvePath() const;
    std::optional<quint32> slotAt(int viewPosition) const;
    void joinRest(); // waits for the records left to the thread, joins them, reads the view anew
    // Appends the slots of the records [begin, end) that the view shows to `into`.
    void filterSlots(quint32 begin, quint32 end, std::vector<quint32>& into) const;
    void rebuildView();
    void resetToStart();
    // The view position of the first record that matches, or -1.
    int findInView(CatalogColumn column, const KeySearch& search) const;
};

QString CatalogTable::Private::resolvePath() const
{
    const QDir dir(databaseName.isEmpty() ? QStringLiteral(".") : databaseName);
    const QString exact = dir.filePath(tableName);
    // A name with a slash is not looked for below, since entryList() yields bare file names that
    // could not equal it.
    if (QFileInfo::exists(exact) || tableName.contains(u'/'))
        return exact;
    // Catalogs come from systems that ignore letter case in file names.
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    // Entries come sorted by name, so if several differ only in letter case the first in that
    // order wins.
    for (const QString& entry : entries) {
        if (entry.compare(tableName, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    // Without a match the path goes back as written, and it is left to the store's open to deal
    // with it.
    return exact;
}

// The range check behind the value getters: in a view of 3 records, positions 0 to 2 give a slot,
// while -1 and 3 give none and the getters fall back to their blank value.
std::optional<quint32> CatalogTable::Private::slotAt(int viewPosition) const
{
    if (!store.isOpen() || viewPosition < 0 || static_cast<size_t>(viewPosition) >= view.size())
        return std::nullopt;
    return view[static_cast<size_t>(viewPosition)];
}

void CatalogTable::Private::joinRest()
{
    if (!store.isReadingRest())
        return;
    // The error is held until the view has been rebuilt, so the records read before the damaged
    // one are already shown when the exception reaches the caller.
    const std::exception_ptr error = store.joinRest();
    // Every move waits for the rest first, so the view still stands at its start: it is read
    // anew from there.
    resetToStart();
    if (error)
        std::rethrow_exception(error);
}

void CatalogTable::Private::filterSlots(quint32 begin, quint32 end,
                                        std::vector<quint32>& into) const
{
    const DecodedRecords& records = store.decoded();
    const quint8* bits = records.bits.data();
    // Switching the filter off or leaving it empty still hides deleted records; only the test on
    // the values is skipped.
    if (!filtered || filter.isEmpty()) {
        for (quint32 slot = begin; slot < end; ++slot) {
            if (!(bits[slot] & Deleted))
                into.push_back(slot);
        }
        return;
    }
    const qint16* system = records.system.data();
    const qint16* typ = records.typ.data();
    // Slots are appended in ascending order, and goToRecord() depends on that for its binary
    // search.
    for (quint32 slot = begin; slot < end; ++slot) {
        const quint8 b = bits[slot];
        if (!(b & Deleted) && filter.passes({system + slot, typ + slot, b}))
            into.push_back(slot);
    }
}

void CatalogTable::Private::rebuildView()
{
    // clear() keeps the capacity that open() reserved for every slot, so refilling needs no new
    // allocation.
    view.clear();
    // The records decoded so far: all of them, or those before the rest that a thread reads.
    // One thread: filtering a million records takes a few milliseconds, and a second thread's
    // own vector (its pages new each time) and start cost as much as it saved, more on a busy
    // machine.
    filterSlots(0, store.decodedSlots(), view);
}

void CatalogTable::Private::resetToStart()
{
    rebuildView();
    position = view.empty() ? -1 : 0;
    // Bof is set together with position 0, so a step back right after a reset does nothing; Eof is
    // set only when the view is empty.
    bof = true;
    eof = view.empty();
    Q_EMIT q->viewReset();
    Q_EMIT q->afterScroll();
}

int CatalogTable::Private::findInView(CatalogColumn column, const KeySearch& search) const
{
    if (!search.isPossible())
        return -1; // no value of the column can hold this key
    // On NAME, a record whose first bytes or signature rule a match out is passed over without
    // being read.
    const KeySearch::NamePrefilter prefilter =
        column == CatalogColumn::Name ? search.namePrefilter() : KeySearch::NamePrefilter{};
    const DecodedRecords& records = store.decoded();
    const size_t count = view.size();
    // The scan starts at the top of the view and not at the current record, so repeating a search
    // finds the same record again.
    for (size_t pos = 0; pos < count; ++pos) {
        const quint32 slot = view[pos];
        if (!prefilter.admits(records.namePrefix[slot], records.nameSignature[slot]))
            continue;
        if (search.matches(store.value(slot, column)))
            return static_cast<int>(pos);
    }
    return -1;
}

CatalogTable::CatalogTable(QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>(this))
{
    d->fields.reserve(catalogColumnCount);
    // The callback looks up the position at each call, which is how a field follows the current
    // record. Fields are created in enum order because field() uses the column's number as the
    // index.
    for (int i = 0; i < catalogColumnCount; ++i)
        d->fields.emplace_back(
            d->store, [this] { return d->slotAt(d->position); }, static_cast<CatalogColumn>(i));
}

CatalogTable::~CatalogTable() = default;

QString CatalogTable::tableName() const
{
    return d->tableName;
}

// Takes effect at the next open(); a table that is already open keeps its file.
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
        // Parsing comes first because it may throw: the old filter and its text then both stay in
        // force. The same text is not parsed again, but the view is still reset below.
        d->filter = RecordFilter::fromText(text);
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
    // The flag is set before the join, so if joinRest() throws, the view it rebuilt already
    // follows the new setting.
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
    // Closing first means that a failed open leaves the table closed, even if another file was
    // open before.
    close();
    const quint32 readFirst = reading == RecordReading::Whole ? RecordStore::allRecords
                                                              : static_cast<quint32>(firstRecords);
    // A source opener takes precedence, and databaseName() then plays no part in finding the file.
    if (d->sourceOpener)
        d->store.open(d->sourceOpener(d->tableName), readFirst);
    else
        d->store.open(d->resolvePath(), readFirst);
    try {
        // Reserving can run out of memory while the store is already open, so the store is closed
        // again before the exception goes on; otherwise isActive() would report a table without a
        // view.
        d->view.reserve(d->store.recordSlots());
    } catch (...) {
        d->store.close();
        d->view = {};
        throw;
    }
    d->resetToStart();
}

void CatalogTable::close()
{
    // A closed table returns here without a signal, so closing twice emits viewReset() once.
    if (!isActive())
        return;
    d->store.close();
    d->view = {};
    d->position = -1;
    d->bof = true;
    d->eof = true;
    Q_EMIT viewReset();
}

bool CatalogTable::isActive() const
{
    return d->store.isOpen();
}

bool CatalogTable::isReadingRecords() const
{
    return d->store.isReadingRest();
}

void CatalogTable::startReadingRecords()
{
    d->store.startReadingRest();
}

void CatalogTable::waitForRecords()
{
    d->joinRest();
}

QString CatalogTable::filePath() const
{
    return isActive() ? d->store.path() : QString();
}

QString CatalogTable::codePageName() const
{
    const CodePage* codePage = d->store.codePage();
    return codePage ? codePage->name() : QString();
}

int CatalogTable::recordCount() const
{
    return d->store.recordCount();
}

QStringList CatalogTable::warnings() const
{
    return d->store.warnings();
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
    // No wait for the rest is needed, as joining later returns to the start anyway. From position
    // 7 the distance reported is -7; in an empty view it is 0.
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
    // Must precede reading the old position: the join changes both the position and the count used
    // below.
    d->joinRest();
    const int old = d->position;
    d->position = viewCount() - 1;
    d->bof = d->view.empty();
    d->eof = true;
    Q_EMIT currentMoved(d->position - old);
    Q_EMIT afterScroll();
}

bool CatalogTable::goToRecord(int record)
{
    if (!isActive() || record < 0)
        return false;
    d->joinRest();
    // The record's slot: deleted records take slots but have no number.
    const quint8* bits = d->store.decoded().bits.data();
    const quint32 slots = d->store.decodedSlots();
    std::optional<quint32> wanted;
    int number = 0;
    // Counts only undeleted slots: if slot 1 of slots 0, 1 and 2 is deleted, record 1 is slot 2. A
    // number past the last record leaves `wanted` empty.
    for (quint32 slot = 0; slot < slots; ++slot) {
        if (bits[slot] & Deleted)
            continue;
        if (number++ == record) {
            wanted = slot;
            break;
        }
    }
    if (!wanted)
        return false;
    // The view keeps the stored order.
    const auto found = std::lower_bound(d->view.begin(), d->view.end(), *wanted);
    if (found == d->view.end() || *found != *wanted)
        return false;
    d->position = static_cast<int>(found - d->view.begin());
    // Both flags are cleared even at position 0. A following moveBy(-1) therefore is not refused:
    // it stays at 0, sets Bof and emits a distance of 0.
    d->bof = false;
    d->eof = false;
    Q_EMIT recordFound();
    Q_EMIT afterScroll();
    return true;
}

int CatalogTable::moveBy(int distance)
{
    if (isActive() && distance != 0)
        d->joinRest();
    // Once a flag is set, further steps in that direction return 0 without signals. An empty view
    // has both flags set, so the clamping below always has at least one record.
    if (!isActive() || distance == 0 || (distance > 0 && d->eof) || (distance < 0 && d->bof))
        return 0;
    const int old = d->position;
    // Added in 64 bits, since a large distance could overflow an int.
    const qint64 wanted = static_cast<qint64>(old) + distance;
    const int lastPosition = viewCount() - 1;
    d->bof = false;
    d->eof = false;
    // With 5 records and position 3, a distance of 4 wants 7: the position becomes 4, Eof is set
    // and 1 is returned. Landing exactly on 4 leaves Eof clear.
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
    // Checked before isActive(), so a wrong column throws on a closed table too, where a text
    // column merely returns false.
    if (catalogColumnShape(column).kind != CatalogColumnKind::Text) {
        throw CatalogError(QStringLiteral("a key search needs a text field, not %1")
                               .arg(QLatin1String(catalogColumnShape(column).name))
                               .toStdString());
    }
    if (!isActive())
        return false;
    d->joinRest();
    const KeySearch search(
        *d->store.codePage(), key,
        options.testFlag(LocateOption::CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive,
        options.testFlag(LocateOption::PartialKey) ? KeySearch::Match::StartOfValue
                                                   : KeySearch::Match::WholeValue,
        d->store.width(column));
    const int found = d->findInView(column, search);
    if (found < 0)
        return false;
    d->position = found;
    d->bof = false;
    d->eof = false;
    Q_EMIT recordFound();
    Q_EMIT afterScroll();
    return true;
}

const CatalogField& CatalogTable::field(CatalogColumn column) const
{
    // The vector is filled once in the constructor and not changed afterwards, so the reference
    // stays valid as long as the table.
    return d->fields[static_cast<size_t>(column)];
}

const CatalogField* CatalogTable::findField(const QString& fieldName) const
{
    const std::optional<CatalogColumn> column = catalogColumnNamed(fieldName);
    return column ? &field(*column) : nullptr;
}

QString CatalogTable::text(int viewPosition, CatalogColumn column) const
{
    const std::optional<quint32> slot = d->slotAt(viewPosition);
    return slot ? d->store.text(*slot, column) : QString();
}

int CatalogTable::integer(int viewPosition, CatalogColumn column) const
{
    const std::optional<quint32> slot = d->slotAt(viewPosition);
    return slot ? d->store.integer(*slot, column) : 0;
}

bool CatalogTable::boolean(int viewPosition, CatalogColumn column) const
{
    const std::optional<quint32> slot = d->slotAt(viewPosition);
    return slot ? d->store.boolean(*slot, column) : false;
}

bool CatalogTable::isNull(int viewPosition, CatalogColumn column) const
{
    const std::optional<quint32> slot = d->slotAt(viewPosition);
    return slot ? d->store.isNull(*slot, column) : true;
}

QByteArrayView CatalogTable::storedBytes(int viewPosition, CatalogColumn column) const
{
    const std::optional<quint32> slot = d->slotAt(viewPosition);
    return slot ? d->store.storedBytes(*slot, column) : QByteArrayView();
}

const CodePage* CatalogTable::codePage() const
{
    return d->store.codePage();
}

void CatalogTable::readViewRecords(int from, int to,
                                   const std::function<void(int, const StoredRecord&)>& visit) const
{
    if (!isActive())
        return;
    // The range is clamped to the view: in a view of 1200, a request for -3 to 5000 visits 0 to
    // 1199. It does not wait for the rest, so while records are still being read only those
    // already in the view are visited.
    d->store.readRecords(d->view.data(), std::max(from, 0), std::min(to, viewCount()), visit);
}
