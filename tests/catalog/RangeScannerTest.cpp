// The open pass cut into ranges on two threads returns exactly what one pass in stored order
// does: the same per-record values, active count and end, and the same error for a damaged,
// unreadable or shortened file, over a table of catalogs whose sizes lie around the read
// buffer's and the threads' boundaries.
#include "catalog/RangeScanner.h"

#include "catalog/CatalogError.h"
#include "catalog/CodePage.h"
#include "catalog/DbfFile.h"
#include "generators/dbasewriter/CatalogFixture.h"
#include "generators/dbasewriter/StampedCatalog.h"
#include "tests/support/CatalogDir.h"
#include "tests/support/RowName.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <memory>
#include <set>
#include <unistd.h>

namespace {

// 256 KiB of 484-byte records: the scanner's read buffer holds 541 of them.
constexpr int perRead = 541;
// One file serves every range: more records than a rest of the default split needs.
constexpr int fileRecords = RangeScanner::defaultSplitFrom + CatalogTable::firstRecords + 64;

const int nameAt = catalogColumnOffset("NAME");
const int systemAt = catalogColumnOffset("SYSTEM");
const int typAt = catalogColumnOffset("TYP");
const int topAt = catalogColumnOffset("TOP");
const int setupAt = catalogColumnOffset("SETUP");

// Records whose values vary with their number: names of varying length and letter case (some
// padded with NULs), numbers of one and two digits, blank and negative, logicals of every kind.
void stamp(int i, QByteArray& r)
{
    QByteArray name = (i % 3 == 0   ? "Programm "
                       : i % 3 == 1 ? "pROGRAMM "
                                    : "Ä-") +
                      QByteArray::number(i * 7919 % 100003);
    r.replace(nameAt, name.size(), name);
    if (i % 11 == 0)
        r.replace(nameAt + name.size(), 30 - name.size(), QByteArray(30 - name.size(), '\0'));
    const int system = i % 13 - 2; // -2 .. 10
    const QByteArray systemText =
        system == 0 ? QByteArray("  ") : QByteArray::number(system).rightJustified(2, ' ');
    r.replace(systemAt, 2, systemText);
    r[typAt] = i % 5 == 0 ? ' ' : '1';
    r[typAt + 1] = static_cast<char>('0' + i % 10);
    r[topAt] = "TFtf?Y "[i % 7];
    r[setupAt] = "FTny"[i % 4];
}

// A catalog of `records` records, some marked deleted ('*') or damaged (another flag byte).
void writeCatalog(const QString& path, int records, const std::set<int>& deleted = {},
                  const std::set<int>& damaged = {})
{
    writeStampedCatalog(path,
                        {QString(), QStringLiteral("Autor"), QStringLiteral("1.0"),
                         QStringLiteral("Text"), QStringLiteral("\\X.EXE"), QStringLiteral("BILD"),
                         QString(), QString(), QStringLiteral("F"), QStringLiteral("F")},
                        records, [&](int i, QByteArray& r) {
                            stamp(i, r);
                            if (deleted.count(i))
                                r[0] = '*';
                            if (damaged.count(i))
                                r[0] = 'X';
                        });
}

ScanLayout layoutOf(const DbfFile& file)
{
    ScanLayout l;
    l.nameOffset = file.field("NAME")->offset;
    l.nameWidth = file.field("NAME")->length;
    l.systemOffset = file.field("SYSTEM")->offset;
    l.systemWidth = file.field("SYSTEM")->length;
    l.typOffset = file.field("TYP")->offset;
    l.typWidth = file.field("TYP")->length;
    l.topOffset = file.field("TOP")->offset;
    l.setupOffset = file.field("SETUP")->offset;
    return l;
}

struct Scan
{
    RangeScanner::Outcome outcome;
    DecodedRecords records;
    std::string error;
};

Scan scan(const DbfFile& file, quint32 begin, quint32 end, quint32 splitFrom)
{
    const CodePage codePage = CodePage::forLanguageDriver(file.languageDriver());
    const RangeScanner scanner(file, codePage, layoutOf(file));
    Scan s;
    s.records.resize(end);
    s.outcome = scanner.scan(begin, end, s.records, nullptr, splitFrom);
    if (s.outcome.error) {
        try {
            std::rethrow_exception(s.outcome.error);
        } catch (const CatalogError& e) {
            s.error = e.what();
        }
    }
    return s;
}

// The parallel scan against the single-threaded one, record by record.
void expectSame(const Scan& single, const Scan& parallel, quint32 begin)
{
    EXPECT_EQ(parallel.outcome.end, single.outcome.end);
    EXPECT_EQ(parallel.outcome.active, single.outcome.active);
    EXPECT_EQ(parallel.error, single.error);
    for (quint32 slot = begin; slot < single.outcome.end; ++slot) {
        ASSERT_EQ(parallel.records.system[slot], single.records.system[slot]) << slot;
        ASSERT_EQ(parallel.records.typ[slot], single.records.typ[slot]) << slot;
        ASSERT_EQ(parallel.records.bits[slot], single.records.bits[slot]) << slot;
        ASSERT_EQ(parallel.records.namePrefix[slot], single.records.namePrefix[slot]) << slot;
        ASSERT_EQ(parallel.records.nameSignature[slot], single.records.nameSignature[slot]) << slot;
    }
}

constexpr quint32 never = 0xFFFFFFFF; // a split point no range reaches: one thread

struct RangeCase
{
    const char* name;
    quint32 begin;
    quint32 end;
    quint32 splitFrom;     // the parallel scan's
    std::set<int> deleted; // records marked '*'
    std::set<int> damaged; // records with another flag byte
    qint64 cutTo = -1;     // the file shortened to this many bytes after its header is read
};

RangeCase rangeCase(const char* name, quint32 begin, quint32 end, quint32 splitFrom,
                    std::set<int> deleted = {}, std::set<int> damaged = {}, qint64 cutTo = -1)
{
    return {name, begin, end, splitFrom, std::move(deleted), std::move(damaged), cutTo};
}

// Rows of the tables print as their names in failure messages.
using rowprinting::PrintTo;

class ParallelScan : public testing::TestWithParam<RangeCase>
{};

TEST_P(ParallelScan, ReturnsExactlyWhatOnePassInOrderDoes)
{
    const RangeCase& c = GetParam();
    CatalogDir dir;
    const QString path = dir.file();
    const int records = static_cast<int>(c.end) + 2;
    writeCatalog(path, records, c.deleted, c.damaged);
    DbfFile file;
    file.open(path);
    ASSERT_EQ(file.recordSlots(), static_cast<quint32>(records));
    if (c.cutTo >= 0) {
        ASSERT_TRUE(QFile::resize(path, c.cutTo));
    }

    const Scan single = scan(file, c.begin, c.end, never);
    const Scan parallel = scan(file, c.begin, c.end, c.splitFrom);
    expectSame(single, parallel, c.begin);

    // The single pass against what the records hold, so that both cannot be wrong alike.
    const bool failed = !c.damaged.empty() || c.cutTo >= 0;
    EXPECT_EQ(!single.error.empty(), failed && single.outcome.end < c.end);
    if (single.error.empty()) {
        EXPECT_EQ(single.outcome.end, c.end);
    }
    int active = 0;
    for (quint32 slot = c.begin; slot < single.outcome.end; ++slot)
        active += c.deleted.count(static_cast<int>(slot)) ? 0 : 1;
    EXPECT_EQ(single.outcome.active, active);
    for (quint32 slot = c.begin; slot < single.outcome.end; ++slot) {
        const int i = static_cast<int>(slot);
        ASSERT_EQ(single.records.system[slot], i % 13 - 2) << slot;
        ASSERT_EQ(single.records.typ[slot], i % 5 == 0 ? i % 10 : 10 + i % 10) << slot;
        const bool top =
            "TFtf?Y "[i % 7] == 'T' || "TFtf?Y "[i % 7] == 't' || "TFtf?Y "[i % 7] == 'Y';
        const bool setup = "FTny"[i % 4] == 'T' || "FTny"[i % 4] == 'y';
        const quint8 bits =
            (c.deleted.count(i) ? Deleted : 0) | (top ? TopTrue : 0) | (setup ? SetupTrue : 0);
        ASSERT_EQ(single.records.bits[slot], bits) << slot;
    }
}

const quint32 splitAt = RangeScanner::defaultSplitFrom;
const qint64 headerBytes = [] {
    DbfWriter w = catalogWriter();
    return w.toBytes().size() - 1; // no records: the header and the end marker
}();
qint64 recordAt(int i)
{
    return headerBytes + qint64{i} * catalogRecordLength();
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, ParallelScan,
    testing::Values(
        rangeCase("Empty", 0, 0, 2), rangeCase("OneRecord", 0, 1, 2),
        rangeCase("TwoRecords", 0, 2, 2), rangeCase("OneBufferLessOne", 0, perRead - 1, 2),
        rangeCase("OneBuffer", 0, perRead, 2), rangeCase("OneBufferAndOne", 0, perRead + 1, 2),
        rangeCase("TwoBuffersLessOne", 0, 2 * perRead - 1, 2),
        rangeCase("TwoBuffers", 0, 2 * perRead, 2),
        rangeCase("TwoBuffersAndOne", 0, 2 * perRead + 1, 2),
        rangeCase("ThreeBuffersAndOne", 0, 3 * perRead + 1, 2),
        rangeCase("BelowTheSplit", 0, splitAt - 1, splitAt),
        rangeCase("AtTheSplit", 0, splitAt, splitAt),
        rangeCase("AboveTheSplit", 0, splitAt + 1, splitAt),
        rangeCase("TheRestAfterTheFirstRecords", CatalogTable::firstRecords, fileRecords, splitAt),
        rangeCase("TheRestOddlyCut", 1000, 3001, 2),
        rangeCase("DeletedAtTheEdges", 0, 2 * perRead + 1, 2,
                  {0, perRead - 1, perRead, perRead + 1, 2 * perRead}),
        rangeCase("DeletedAroundTheSplit", 0, splitAt + 1, splitAt,
                  {0, splitAt / 2 - 1, splitAt / 2, splitAt / 2 + 1, splitAt}),
        rangeCase("EveryRecordDeleted", 0, 7, 2, {0, 1, 2, 3, 4, 5, 6}),
        rangeCase("DamagedInTheEarlierHalf", 0, 2 * perRead + 1, 2, {}, {300}),
        rangeCase("DamagedInTheLaterHalf", 0, 2 * perRead + 1, 2, {}, {900}),
        rangeCase("DamagedInBothHalves", 0, 2 * perRead + 1, 2, {5}, {700, 300}),
        rangeCase("DamagedFirstOfTheLaterHalf", 0, 2 * perRead + 2, 2, {}, {perRead + 1}),
        rangeCase("DamagedLastOfTheEarlierHalf", 0, 2 * perRead + 2, 2, {}, {perRead}),
        rangeCase("DamagedLastRecord", 0, 2 * perRead + 2, 2, {}, {2 * perRead + 1}),
        rangeCase("CutToNothing", 0, 2 * perRead, 2, {}, {}, 0),
        rangeCase("CutInTheHeader", 0, 2 * perRead, 2, {}, {}, 100),
        rangeCase("CutInTheEarlierHalf", 0, 2 * perRead, 2, {}, {}, recordAt(200) + 17),
        rangeCase("CutAtTheMiddle", 0, 2 * perRead, 2, {}, {}, recordAt(perRead)),
        rangeCase("CutInTheLaterHalf", 0, 2 * perRead, 2, {}, {}, recordAt(perRead + 200) + 5),
        rangeCase("CutAtTheLastRecord", 0, 2 * perRead, 2, {}, {}, recordAt(2 * perRead - 1)),
        rangeCase("CutAfterTheRange", 0, 2 * perRead, 2, {}, {}, recordAt(2 * perRead)),
        rangeCase("CutInTheLaterHalfOfTheRest", CatalogTable::firstRecords, fileRecords, splitAt,
                  {}, {}, recordAt(fileRecords - 1000))),
    RowName());

// The file shortened under the scan, as a disc image's byte source sees it: from the first read
// at or past `trigger`, nothing at or past `cut` can be read.
TEST(ParallelScan, FileShortenedDuringTheScanGivesTheSameError)
{
    const int records = 4 * perRead;
    CatalogDir dir;
    writeCatalog(dir.file(), records);
    for (const qint64 cut : {recordAt(perRead + 3) + 10, recordAt(3 * perRead), recordAt(1)}) {
        struct Source
        {
            int fd = -1;
            std::atomic<bool> shortened = false;
            qint64 trigger = 0;
            qint64 cut = 0;
            ~Source() { ::close(fd); }
        };
        const auto makeSource = [&](qint64 trigger) {
            auto s = std::make_shared<Source>();
            s->fd = ::open(dir.file().toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
            s->trigger = trigger;
            s->cut = cut;
            ByteSource source;
            source.name = QStringLiteral("<disc>/programm.DBF");
            source.size = QFileInfo(dir.file()).size();
            source.read = [s](char* into, qint64 size, qint64 offset) -> qint64 {
                if (offset >= s->trigger)
                    s->shortened = true;
                if (s->shortened)
                    size = std::clamp<qint64>(s->cut - offset, 0, size);
                return size > 0 ? pread(s->fd, into, static_cast<size_t>(size), offset) : 0;
            };
            return source;
        };
        // Shortened by the scan's first read of records (the header was read at the open),
        // so that both scans see the same file whichever thread reads first.
        DbfFile singleFile;
        singleFile.open(makeSource(headerBytes));
        DbfFile parallelFile;
        parallelFile.open(makeSource(headerBytes));
        const Scan single = scan(singleFile, 0, records, never);
        const Scan parallel = scan(parallelFile, 0, records, 2);
        SCOPED_TRACE(cut);
        EXPECT_FALSE(single.error.empty());
        expectSame(single, parallel, 0);
    }
}

// Through the table: a catalog whose rest is scanned as two halves gives the view and the
// counts of a catalog read whole, and a cancelled scan stops quietly.
TEST(ParallelScan, TheTableReadsTheRestInTwoHalvesAsOnePass)
{
    CatalogDir dir;
    writeCatalog(dir.file(), fileRecords, {0, 1024, 1025, fileRecords - 1});
    CatalogTable whole;
    whole.setDatabaseName(dir.path());
    whole.setFilter(QStringLiteral("SYSTEM <> '1' and TYP = '12'"));
    whole.open();
    CatalogTable firstFirst;
    firstFirst.setDatabaseName(dir.path());
    firstFirst.setFilter(QStringLiteral("SYSTEM <> '1' and TYP = '12'"));
    firstFirst.open(CatalogTable::RecordReading::FirstRecordsFirst);
    firstFirst.waitForRecords();
    EXPECT_EQ(firstFirst.recordCount(), fileRecords - 4);
    EXPECT_EQ(whole.recordCount(), fileRecords - 4);
    ASSERT_EQ(firstFirst.viewCount(), whole.viewCount());
    for (int position = 0; position < whole.viewCount(); position += 97)
        ASSERT_EQ(firstFirst.text(position, CatalogColumn::Name),
                  whole.text(position, CatalogColumn::Name));
    const auto options = CatalogTable::LocateOption::CaseInsensitive;
    whole.setFiltered(false);
    firstFirst.setFiltered(false);
    const QString late = whole.text(whole.viewCount() - 2, CatalogColumn::Name);
    ASSERT_TRUE(whole.locate(CatalogColumn::Name, late, options));
    ASSERT_TRUE(firstFirst.locate(CatalogColumn::Name, late, options));
    EXPECT_EQ(firstFirst.position(), whole.position());
}

TEST(ParallelScan, CancelledStopsQuietlyWithWhatWasRead)
{
    CatalogDir dir;
    const int records = 4 * perRead;
    writeCatalog(dir.file(), records);
    DbfFile file;
    file.open(dir.file());
    const CodePage codePage = CodePage::forLanguageDriver(file.languageDriver());
    const RangeScanner scanner(file, codePage, layoutOf(file));
    DecodedRecords decoded;
    decoded.resize(records);
    const std::atomic<bool> cancelled = true;
    const RangeScanner::Outcome outcome = scanner.scan(0, records, decoded, &cancelled, 2);
    EXPECT_FALSE(outcome.error);
    EXPECT_LT(outcome.end, static_cast<quint32>(records));
}

} // namespace
