// Reading programm.DBF files of many writers and layouts, and refusing damaged ones with the
// precise reason.
#include "catalog/CatalogError.h"
#include "generators/dbasewriter/CatalogFixture.h"
#include "tests/support/CatalogDir.h"
#include "tests/support/RowName.h"
#include "tests/support/ViewNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string toStd(const QStringList& list)
{
    return list.join(QStringLiteral("|")).toStdString();
}

// --- Files that open -------------------------------------------------------------------------

struct ReadableCase
{
    std::string name;
    std::function<QByteArray()> bytes;
    QStringList names; // the whole file under the empty filter
    int warnings = 0;
};

QByteArray threeRecords(DbfWriter writer)
{
    writer.addRecord(catalogRow(QStringLiteral("Eins")))
        .addRecord(catalogRow(QStringLiteral("Zwei")))
        .addRecord(catalogRow(QStringLiteral("Drei")));
    return writer.toBytes();
}

const QStringList oneTwoThree = {QStringLiteral("Eins"), QStringLiteral("Zwei"),
                                 QStringLiteral("Drei")};

std::vector<ReadableCase> readableCases()
{
    std::vector<ReadableCase> cases;
    for (int version : {0x03, 0x83, 0x8B, 0xF5, 0x30, 0x31, 0x04, 0x8C}) {
        cases.push_back(
            {"version_0x" + QByteArray::number(version, 16).toStdString(),
             [version] { return threeRecords(catalogWriter(static_cast<quint8>(version))); },
             oneTwoThree});
    }
    cases.push_back({"level7_properties_block_after_descriptors",
                     [] {
                         DbfWriter w = catalogWriter(0x04);
                         w.setHeaderLength(68 + 10 * 48 + 1 + 40);
                         return threeRecords(w);
                     },
                     oneTwoThree});
    cases.push_back(
        {"columns_in_any_order_any_case_with_extra_columns",
         [] {
             DbfWriter w(0x03);
             QList<DbfWriter::Field> fields = catalogFields();
             std::reverse(fields.begin(), fields.end());
             w.addField({"WHEN", 'D', 8, 0}).addField({"PRICE", 'N', 10, 2});
             for (DbfWriter::Field f : fields) {
                 f.name = f.name.toLower();
                 w.addField(f);
             }
             w.addField({"NOTES", 'M', 10, 0});
             for (const QString& n : {QStringLiteral("Eins"), QStringLiteral("Zwei")}) {
                 QList<QString> row = catalogRow(n);
                 std::reverse(row.begin(), row.end());
                 w.addRecord(QList<QString>{QStringLiteral("20240131"), QStringLiteral("1.50")} +
                             row + QList<QString>{QString()});
             }
             return w.toBytes();
         },
         {QStringLiteral("Eins"), QStringLiteral("Zwei")}});
    cases.push_back({"long_text_width_in_decimal_count",
                     [] {
                         DbfWriter w(0x03);
                         w.addField({"LONGTEXT", 'C', 300, 0}); // written as 44 + 256 * 1
                         for (const DbfWriter::Field& f : catalogFields())
                             w.addField(f);
                         w.addRecord(QList<QString>{QStringLiteral("lang")} +
                                     catalogRow(QStringLiteral("Eins")));
                         return w.toBytes();
                     },
                     {QStringLiteral("Eins")}});
    cases.push_back({"decimal_count_on_text_as_a_mere_hint",
                     [] {
                         DbfWriter w(0x03);
                         w.addField({"HINT", 'C', 10, 2});
                         for (const DbfWriter::Field& f : catalogFields())
                             w.addField(f);
                         w.addRecord(QList<QString>{QStringLiteral("x")} +
                                     catalogRow(QStringLiteral("Eins")));
                         return w.toBytes();
                     },
                     {QStringLiteral("Eins")}});
    cases.push_back({"small_integers_as_n_or_f_of_width_1_to_4",
                     [] {
                         DbfWriter w(0x03);
                         for (DbfWriter::Field f : catalogFields()) {
                             if (f.name == "SYSTEM")
                                 f = {"SYSTEM", 'F', 4, 0};
                             if (f.name == "TYP")
                                 f = {"TYP", 'N', 1, 0};
                             w.addField(f);
                         }
                         return threeRecords(w);
                     },
                     oneTwoThree});
    cases.push_back({"deleted_records_left_out",
                     [] {
                         DbfWriter w = catalogWriter();
                         w.addRecord(catalogRow(QStringLiteral("Weg"))).markLastDeleted();
                         w.addRecord(catalogRow(QStringLiteral("Eins")));
                         w.addRecord(catalogRow(QStringLiteral("Auch weg"))).markLastDeleted();
                         return w.toBytes();
                     },
                     {QStringLiteral("Eins")}});
    cases.push_back({"count_larger_than_the_file_holds",
                     [] {
                         DbfWriter w = catalogWriter();
                         w.setHeaderRecordCount(7);
                         return threeRecords(w);
                     },
                     oneTwoThree, 1});
    cases.push_back({"truncated_last_record_dropped",
                     [] {
                         DbfWriter w = catalogWriter();
                         w.truncateBy(11); // the end marker and ten bytes of "Drei"
                         return threeRecords(w);
                     },
                     {QStringLiteral("Eins"), QStringLiteral("Zwei")},
                     2});
    cases.push_back({"count_smaller_than_the_file_holds_is_obeyed",
                     [] {
                         DbfWriter w = catalogWriter();
                         w.setHeaderRecordCount(2);
                         return threeRecords(w);
                     },
                     {QStringLiteral("Eins"), QStringLiteral("Zwei")}});
    cases.push_back({"no_end_marker",
                     [] {
                         DbfWriter w = catalogWriter();
                         w.setEndMarker(false);
                         return threeRecords(w);
                     },
                     oneTwoThree});
    cases.push_back({"no_descriptor_terminator",
                     [] {
                         DbfWriter w = catalogWriter();
                         w.setDescriptorTerminator(false);
                         return threeRecords(w);
                     },
                     oneTwoThree});
    cases.push_back({"header_longer_than_the_descriptors",
                     [] {
                         DbfWriter w = catalogWriter();
                         w.setHeaderLength(32 + 10 * 32 + 1 + 263);
                         return threeRecords(w);
                     },
                     oneTwoThree});
    cases.push_back({"record_longer_than_its_fields",
                     [] {
                         DbfWriter w = catalogWriter();
                         w.setRecordLength(484 + 16);
                         return threeRecords(w);
                     },
                     oneTwoThree});
    cases.push_back({"empty_table", [] { return catalogWriter().toBytes(); }, {}});
    return cases;
}

class ReadableFile : public testing::TestWithParam<ReadableCase>
{};

TEST_P(ReadableFile, OpensWithEveryRecordInStoredOrder)
{
    CatalogDir dir;
    dir.writeBytes(GetParam().bytes());

    CatalogTable table;
    dir.open(table, QString());
    EXPECT_EQ(toStd(viewNames(table)), toStd(GetParam().names));
    EXPECT_EQ(table.recordCount(), GetParam().names.size());
    EXPECT_EQ(table.warnings().size(), GetParam().warnings) << toStd(table.warnings());
    if (!GetParam().names.isEmpty()) {
        EXPECT_EQ(table.field(CatalogColumn::Pfad).asString(),
                  QStringLiteral("\\INSTALL\\SETUP.EXE"));
        EXPECT_EQ(table.field(CatalogColumn::System).asInteger(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, ReadableFile, testing::ValuesIn(readableCases()), RowName());

// --- Files that do not open ------------------------------------------------------------------

struct BrokenCase
{
    const char* name;
    std::function<QByteArray()> bytes;
    const char* reason;
};

DbfWriter withFields(const std::function<void(QList<DbfWriter::Field>&)>& change,
                     quint8 version = 0x03)
{
    QList<DbfWriter::Field> fields = catalogFields();
    change(fields);
    DbfWriter w(version);
    for (const DbfWriter::Field& f : fields)
        w.addField(f);
    return w;
}

void setField(QList<DbfWriter::Field>& fields, const QByteArray& name, DbfWriter::Field f)
{
    for (DbfWriter::Field& existing : fields) {
        if (existing.name == name)
            existing = f;
    }
}

void dropField(QList<DbfWriter::Field>& fields, const QByteArray& name)
{
    fields.removeIf([&](const DbfWriter::Field& f) { return f.name == name; });
}

std::vector<BrokenCase> brokenCases()
{
    return {
        {"shorter_than_the_main_header", [] { return QByteArray(10, '\x03'); },
         "the file (10 bytes) is shorter than its header (32 bytes)"},
        {"level7_shorter_than_its_header", [] { return catalogWriter(0x04).toBytes().left(50); },
         "the file (50 bytes) is shorter than its header (68 bytes)"},
        {"shorter_than_its_header_length", [] { return catalogWriter().toBytes().left(200); },
         "the file (200 bytes) is shorter than its header length 353"},
        {"header_length_shorter_than_the_descriptors",
         [] { return threeRecords(catalogWriter().setHeaderLength(32 + 5 * 32 + 1)); },
         "header length 193 is shorter than its field descriptors need"},
        {"header_length_cutting_off_the_terminator",
         [] {
             QByteArray bytes = threeRecords(catalogWriter());
             bytes[8] = static_cast<char>(352 & 0xFF); // the terminator now stands in the records
             bytes[9] = static_cast<char>(352 >> 8);
             return bytes;
         },
         "header length 352 is shorter than its field descriptors need (353)"},
        {"record_length_shorter_than_the_fields",
         [] { return threeRecords(catalogWriter().setRecordLength(100)); },
         "record length 100 is shorter than its fields need (484)"},
        {"no_fields", [] { return DbfWriter(0x03).toBytes(); }, "no fields"},
        {"dbase2", [] { return threeRecords(catalogWriter(0x02)); }, "dBASE II"},
        {"top_missing", [] { return withFields([](auto& f) { dropField(f, "TOP"); }).toBytes(); },
         "column TOP missing"},
        {"setup_missing",
         [] { return withFields([](auto& f) { dropField(f, "SETUP"); }).toBytes(); },
         "column SETUP missing"},
        {"name_40_wide",
         [] {
             return withFields([](auto& f) {
                        setField(f, "NAME", {"NAME", 'C', 40, 0});
                    })
                 .toBytes();
         },
         "column NAME: text of width 40, expected 30"},
        {"beschr_as_memo",
         [] {
             return withFields([](auto& f) {
                        setField(f, "BESCHR", {"BESCHR", 'M', 10, 0});
                    })
                 .toBytes();
         },
         "column BESCHR: memo, expected text of width 254"},
        {"system_32_bit",
         [] {
             return withFields([](auto& f) {
                        setField(f, "SYSTEM", {"SYSTEM", 'N', 5, 0});
                    })
                 .toBytes();
         },
         "column SYSTEM: 32-bit integer (N, width 5), expected 16-bit integer"},
        {"system_of_width_0",
         [] {
             return threeRecords(withFields([](auto& f) {
                 setField(f, "SYSTEM", {"SYSTEM", 'N', 0, 0});
             }));
         },
         "column SYSTEM: number (N, width 0), expected 16-bit integer"},
        {"system_32_bit_float_column",
         [] {
             return withFields([](auto& f) {
                        setField(f, "SYSTEM", {"SYSTEM", 'F', 5, 0});
                    })
                 .toBytes();
         },
         "column SYSTEM: 32-bit integer (F, width 5), expected 16-bit integer"},
        {"typ_level7_long",
         [] {
             return withFields(
                        [](auto& f) {
                            setField(f, "TYP", {"TYP", 'I', 4, 0});
                        },
                        0x04)
                 .toBytes();
         },
         "column TYP: 32-bit integer (I), expected 16-bit integer"},
        {"typ_with_decimals",
         [] {
             return withFields([](auto& f) { setField(f, "TYP", {"TYP", 'N', 4, 1}); }).toBytes();
         },
         "column TYP: number with 1 decimals (N, width 4)"},
        {"top_as_text",
         [] {
             return withFields([](auto& f) { setField(f, "TOP", {"TOP", 'C', 1, 0}); }).toBytes();
         },
         "column TOP: text of width 1, expected logical"},
        {"top_of_width_0",
         [] {
             // The last field: a reader that trusted it would read past the file.
             return threeRecords(withFields([](auto& f) {
                 setField(f, "TOP", {"TOP", 'L', 0, 0});
             }));
         },
         "column TOP: logical of width 0, expected logical"},
        {"damaged_flag_byte",
         [] {
             DbfWriter w = catalogWriter();
             w.addRecord(catalogRow(QStringLiteral("Eins")));
             w.addRawRecord({"Zwei"}, 'X');
             return w.toBytes();
         },
         "record 2 (byte 837) has the flag byte 0x58, neither ' ' nor '*'"},
        {"misaligned_records",
         [] {
             QByteArray bytes = threeRecords(catalogWriter());
             bytes.insert(353, ' '); // one byte too many between header and records
             return bytes;
         },
         "record 2 (byte 837) has the flag byte 0x46"},
    };
}

class BrokenFile : public testing::TestWithParam<BrokenCase>
{};

TEST_P(BrokenFile, FailsNamingTheReasonAndStaysClosed)
{
    CatalogDir dir;
    dir.writeBytes(GetParam().bytes());

    CatalogTable table;
    int notifications = 0;
    QObject::connect(&table, &CatalogTable::afterScroll, [&] { ++notifications; });
    try {
        dir.open(table);
        FAIL() << "opened";
    } catch (const CatalogError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().reason), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(dir.file().toStdString()), std::string::npos)
            << e.what();
    }
    EXPECT_FALSE(table.isActive());
    EXPECT_EQ(table.viewCount(), 0);
    EXPECT_EQ(notifications, 0);
}

INSTANTIATE_TEST_SUITE_P(Damage, BrokenFile, testing::ValuesIn(brokenCases()), RowName());

// Whatever a damaged file holds, opening it either succeeds and every value can be read, or
// fails with a CatalogError; it never reads outside the file (the asan preset checks that).
void openOrFailCleanly(const CatalogDir& dir, const QByteArray& bytes)
{
    QFile::remove(dir.file()); // a new file each time: ext4 flushes a truncated one on close
    dir.writeBytes(bytes);
    CatalogTable table;
    try {
        dir.open(table, QString());
    } catch (const CatalogError&) {
        EXPECT_FALSE(table.isActive());
        return;
    }
    for (int pos = 0; pos < table.viewCount(); ++pos) {
        for (int c = 0; c < catalogColumnCount; ++c) {
            const auto column = static_cast<CatalogColumn>(c);
            table.text(pos, column);
            table.integer(pos, column);
            table.isNull(pos, column);
        }
    }
    table.locate(QStringLiteral("NAME"), QStringLiteral("zw"),
                 CatalogTable::LocateOption::PartialKey);
    table.setFilter(QStringLiteral("SYSTEM = '1' and TOP <> 'true'"));
}

TEST(CatalogFile, DamagedFilesOpenOrFailCleanly)
{
    CatalogDir dir;
    for (const quint8 version : {quint8(0x03), quint8(0x04)}) {
        SCOPED_TRACE(version);
        const QByteArray good = threeRecords(catalogWriter(version));
        const int headerLength = static_cast<quint8>(good[8]) | static_cast<quint8>(good[9]) << 8;
        const int recordLength = static_cast<quint8>(good[10]) | static_cast<quint8>(good[11]) << 8;
        // Every cut within the header and the first record; around each later record boundary.
        for (qsizetype size = 0; size <= good.size(); ++size) {
            const qsizetype intoRecords = size - headerLength - recordLength;
            const qsizetype fromBoundary = intoRecords % recordLength;
            if (intoRecords <= 0 || fromBoundary <= 1 || fromBoundary >= recordLength - 1)
                openOrFailCleanly(dir, good.left(size));
        }
        for (int at = 0; at < headerLength; ++at) {
            for (const char value : {'\x00', '\xFF', '\x0D'}) {
                QByteArray bad = good;
                bad[at] = value;
                openOrFailCleanly(dir, bad);
            }
        }
    }
}

TEST(CatalogFile, MissingFileOrSomethingElseInItsPlaceIsNamed)
{
    CatalogDir dir;
    CatalogTable table;
    table.setDatabaseName(dir.path());
    EXPECT_THROW(
        {
            try {
                table.open();
            } catch (const CatalogError& e) {
                EXPECT_NE(std::string(e.what()).find("file not found"), std::string::npos);
                throw;
            }
        },
        CatalogError);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("programm.DBF")));
    try {
        table.open();
        FAIL() << "opened a directory";
    } catch (const CatalogError& e) {
        EXPECT_NE(std::string(e.what()).find("not a regular file"), std::string::npos) << e.what();
    }
    ASSERT_TRUE(QDir(dir.path()).rmdir(QStringLiteral("programm.DBF")));
    ASSERT_EQ(mkfifo(dir.file().toLocal8Bit().constData(), 0600), 0);
    try {
        table.open(); // must not wait for a writer
        FAIL() << "opened a FIFO";
    } catch (const CatalogError& e) {
        EXPECT_NE(std::string(e.what()).find("not a regular file"), std::string::npos) << e.what();
    }
}

struct UnreadableCase
{
    const char* name;
    // Puts something unreadable in the catalog's place; returns the directory to open.
    std::function<QString(const CatalogDir&)> prepare;
    const char* reason;
    bool bindsRoot = true;
};

class UnreadableFile : public testing::TestWithParam<UnreadableCase>
{};

TEST_P(UnreadableFile, IsNamed)
{
    const UnreadableCase& c = GetParam();
    if (!c.bindsRoot && geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root";
    CatalogDir dir;
    CatalogTable table;
    table.setDatabaseName(c.prepare(dir));
    try {
        table.open();
        FAIL() << "opened";
    } catch (const CatalogError& e) {
        EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("programm.DBF"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(table.isActive());
}

INSTANTIATE_TEST_SUITE_P(
    Places, UnreadableFile,
    testing::Values(UnreadableCase{"no_read_permission",
                                   [](const CatalogDir& dir) {
                                       dir.write(catalogWriter());
                                       QFile::setPermissions(dir.file(),
                                                             QFileDevice::Permissions());
                                       return dir.path();
                                   },
                                   "cannot read the file: Permission denied", false},
                    UnreadableCase{"symbolic_link_loop",
                                   [](const CatalogDir& dir) {
                                       EXPECT_EQ(symlink("programm.DBF",
                                                         dir.file().toLocal8Bit().constData()),
                                                 0);
                                       return dir.path();
                                   },
                                   "cannot read the file: Too many levels of symbolic links"},
                    UnreadableCase{"catalog_directory_is_a_file",
                                   [](const CatalogDir& dir) {
                                       const QString notADirectory =
                                           dir.path() + QStringLiteral("/disc");
                                       catalogWriter().writeTo(notADirectory);
                                       return notADirectory;
                                   },
                                   "disc/programm.DBF: cannot read the file: Not a directory"}),
    RowName());

// --- Large files: nothing beyond the header's extent is read ---------------------------------

// What the kernel counts: the pages of the file in the page cache, where every way of reading it
// (read(), a mapping) leaves what it read, and this process's largest resident set since the
// last resetPeakResident(). Neither depends on the speed of the machine.
qint64 cachedPages(const QString& path)
{
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    struct stat info = {};
    if (fd < 0 || fstat(fd, &info) != 0)
        return -1;
    const auto size = static_cast<size_t>(info.st_size);
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (mapped == MAP_FAILED)
        return -1;
    const auto pageSize = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> resident((size + pageSize - 1) / pageSize);
    const int status = mincore(mapped, size, resident.data());
    munmap(mapped, size);
    if (status != 0)
        return -1;
    return std::count_if(resident.begin(), resident.end(), [](unsigned char r) { return r & 1; });
}

qint64 procValue(const char* file, const QByteArray& key)
{
    QFile f(QString::fromLatin1(file));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray& line : lines) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

qint64 peakResidentKiB()
{
    return procValue("/proc/self/status", "VmHWM:");
}

void resetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    ASSERT_TRUE(clear.open(QIODevice::WriteOnly));
    clear.write("5");
}

struct LargeCase
{
    const char* name;
    QByteArray head;    // the file's first bytes; the rest up to 2 GiB is a hole
    const char* reason; // nullptr: opens with the three records of the head
};

class LargeFile : public testing::TestWithParam<LargeCase>
{};

TEST_P(LargeFile, IsJudgedByItsHeaderWithoutBeingReadIn)
{
    const LargeCase& c = GetParam();
    CatalogDir dir;
    dir.writeBytes(c.head);
    {
        QFile file(dir.file());
        ASSERT_TRUE(file.resize(qint64(2) << 30)); // sparse: costs no disk
    }
    CatalogTable table;
    resetPeakResident();
    const qint64 peakBefore = peakResidentKiB();
    const qint64 cachedBefore = cachedPages(dir.file());
    ASSERT_GE(cachedBefore, 0);
    try {
        dir.open(table, QString());
        EXPECT_EQ(c.reason, nullptr) << "opened";
        EXPECT_EQ(toStd(viewNames(table)), toStd(oneTwoThree));
    } catch (const CatalogError& e) {
        ASSERT_NE(c.reason, nullptr) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
    const qint64 pageSize = sysconf(_SC_PAGESIZE);
    EXPECT_LT((cachedPages(dir.file()) - cachedBefore) * pageSize, qint64(16) << 20);
    EXPECT_LT(peakResidentKiB() - peakBefore, 32 * 1024);
}

QByteArray withRecordCount(QByteArray bytes, quint32 count)
{
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = static_cast<char>((count >> (8 * i)) & 0xFF);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Sparse2GiB, LargeFile,
    testing::Values(LargeCase{"dbase2_version_byte", threeRecords(catalogWriter(0x02)), "dBASE II"},
                    LargeCase{"zero_header", QByteArray(32, '\0'), "no fields"},
                    LargeCase{"count_within_the_file", threeRecords(catalogWriter()), nullptr},
                    // The end marker stands where a fourth record's flag byte would.
                    LargeCase{"count_of_millions_over_a_hole",
                              withRecordCount(threeRecords(catalogWriter()), 4000000),
                              "record 4 (byte 1805) has the flag byte 0x1a"}),
    RowName());

TEST(CatalogFile, OpensReadOnlyFileInReadOnlyFolderAndLeavesItUntouched)
{
    CatalogDir dir;
    dir.write(catalogWriter().addRecord(catalogRow(QStringLiteral("Eins"))));
    const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(dir.file(), readOnly));
    ASSERT_TRUE(QFile::setPermissions(dir.path(), readOnly | QFileDevice::ExeOwner |
                                                      QFileDevice::ExeGroup |
                                                      QFileDevice::ExeOther));
    const QFileInfo before(dir.file());
    QFile original(dir.file());
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();

    {
        CatalogTable table;
        dir.open(table);
        CatalogTable second; // another reader at the same time
        dir.open(second);
        EXPECT_EQ(table.field(CatalogColumn::Name).asString(), QStringLiteral("Eins"));
        EXPECT_EQ(second.field(CatalogColumn::Name).asString(), QStringLiteral("Eins"));
        table.close();
    }
    QFile after(dir.file());
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), bytes);
    EXPECT_EQ(QFileInfo(dir.file()).lastModified(), before.lastModified());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("programm.DBF")});
    QFile::setPermissions(dir.path(), readOnly | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(CatalogFile, FileNameMatchedIgnoringLetterCase)
{
    CatalogDir dir;
    catalogWriter()
        .addRecord(catalogRow(QStringLiteral("Eins")))
        .writeTo(dir.path() + QStringLiteral("/PROGRAMM.dbf"));
    CatalogTable table;
    dir.open(table);
    EXPECT_EQ(QFileInfo(table.filePath()).fileName(), QStringLiteral("PROGRAMM.dbf"));
    EXPECT_EQ(table.viewCount(), 1);
}

// --- Code pages ------------------------------------------------------------------------------

struct CodePageCase
{
    const char* name;
    quint8 languageDriver;
    const char* writtenIn;
    const char* codePage;
    QString text;
    QString caseFoldedKey; // finds `text` only when letter case is ignored
};

class DeclaredCodePage : public testing::TestWithParam<CodePageCase>
{};

TEST_P(DeclaredCodePage, TextArrivesAsUnicodeAndCaseFoldingKnowsItsLetters)
{
    const CodePageCase& c = GetParam();
    CatalogDir dir;
    DbfWriter w = catalogWriter();
    w.setLanguageDriver(c.languageDriver).setTextEncoding(c.writtenIn);
    w.addRecord(catalogRow(QStringLiteral("Vorher")));
    w.addRecord(catalogRow(c.text));
    dir.write(w);

    CatalogTable table;
    dir.open(table);
    EXPECT_EQ(table.codePageName().toStdString(), c.codePage);
    EXPECT_EQ(table.text(1, CatalogColumn::Name).toStdString(), c.text.toStdString());
    using O = CatalogTable::LocateOption;
    EXPECT_FALSE(table.locate(QStringLiteral("NAME"), c.caseFoldedKey, {}));
    EXPECT_TRUE(table.locate(QStringLiteral("NAME"), c.caseFoldedKey, O::CaseInsensitive));
    EXPECT_EQ(table.position(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    LanguageDrivers, DeclaredCodePage,
    testing::Values(CodePageCase{"cp437", 0x01, "CP437", "CP437", QStringLiteral("Müller Äpfel"),
                                 QStringLiteral("mÜLLER äPFEL")},
                    CodePageCase{"cp850", 0x02, "CP850", "CP850", QStringLiteral("Öl für Ärzte"),
                                 QStringLiteral("öL FÜR äRZTE")},
                    CodePageCase{"cp1252", 0x03, "WINDOWS-1252", "WINDOWS-1252",
                                 QStringLiteral("Grüße € Œuvre"), QStringLiteral("GRüßE € œUVRE")},
                    CodePageCase{"ansi", 0x57, "WINDOWS-1252", "WINDOWS-1252",
                                 QStringLiteral("Ärger"), QStringLiteral("äRGER")},
                    CodePageCase{"cp852", 0x64, "CP852", "CP852", QStringLiteral("Łódź Šťastný"),
                                 QStringLiteral("łÓDŹ šŤASTNÝ")},
                    CodePageCase{"cp866", 0x65, "CP866", "CP866", QStringLiteral("Привет Ёж"),
                                 QStringLiteral("пРИВЕТ ёЖ")},
                    CodePageCase{"cp865", 0x66, "CP865", "CP865", QStringLiteral("Ørsted Ærø"),
                                 QStringLiteral("øRSTED æRØ")},
                    CodePageCase{"cp1250", 0xC8, "WINDOWS-1250", "WINDOWS-1250",
                                 QStringLiteral("Žluťoučký kůň"), QStringLiteral("žLUŤOUČKÝ KŮŇ")},
                    CodePageCase{"cp1251", 0xC9, "WINDOWS-1251", "WINDOWS-1251",
                                 QStringLiteral("Щука Ї"), QStringLiteral("щУКА ї")},
                    CodePageCase{"cp1254", 0xCA, "WINDOWS-1254", "WINDOWS-1254",
                                 QStringLiteral("Çağrı Ş"), QStringLiteral("çAĞRı ş")},
                    CodePageCase{"cp1253", 0xCB, "WINDOWS-1253", "WINDOWS-1253",
                                 QStringLiteral("Ελλάδα Ω"), QStringLiteral("εΛΛΆΔΑ ω")},
                    CodePageCase{"undeclared", 0x00, "WINDOWS-1252", "WINDOWS-1252",
                                 QStringLiteral("Straße Ü"), QStringLiteral("sTRAßE ü")},
                    CodePageCase{"unknown_driver", 0x99, "WINDOWS-1252", "WINDOWS-1252",
                                 QStringLiteral("Bär"), QStringLiteral("BÄR")}),
    RowName());

TEST(CatalogFile, BytesOutsideTheCodePageReadAsReplacementCharacter)
{
    CatalogDir dir;
    DbfWriter w = catalogWriter();
    w.addRawRecord({QByteArray("A\x81Z\0\0  ", 7), "", "", "", "", "", "1", "1", "F", "F"});
    dir.write(w);
    CatalogTable table;
    dir.open(table);
    EXPECT_EQ(table.field(CatalogColumn::Name).asString(), QStringLiteral("A\uFFFDZ"));
}

} // namespace
