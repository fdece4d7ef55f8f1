// veltrana-catalog --index and --search on a collection made here: the demo disc as folders,
// as plain, Joliet and Rock Ridge .iso files and as MODE1 and MODE2 .bin/.cue pairs, nested,
// beside a damaged image, a link loop and a link out of the collection.
#include "collection/EntryLabels.h"
#include "generators/imagewriter/RawImageWriter.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/RowName.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

namespace {

using rowprinting::PrintTo;
using testing::HasSubstr;

// Builds a small collection of discs in a temporary folder, lets the tool index it and checks what
// the index reports and what a search then returns. The tool runs as a separate process; the index
// it leaves in the cache folder is what links an --index run to a later --search, so indexing must
// come first. Each test starts with an empty cache and a newly made collection. Search results are
// compared with a --dump of the same disc, brought into the same columns. A last table checks the
// exit status of command lines that are refused.
ProgramRun tool(const QStringList& args)
{
    return runProgram(QStringLiteral(VELTRANA_CATALOG_TOOL), args);
}

// Values keep the tool's escapes. An empty value between two tabs is kept, but one at the end of a
// line is dropped: "a", tab, tab, "b" gives three values, "a", tab gives one.
std::vector<std::vector<std::string>> rowsOf(const std::string& out)
{
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> row;
        std::istringstream values(line);
        for (std::string value; std::getline(values, value, '\t');)
            row.push_back(value);
        rows.push_back(row);
    }
    return rows;
}

// "name: number" of the index's summary.
int summaryCount(const std::string& out, const std::string& name)
{
    // The line feed in front ties the name to the start of a line; without it "changed" would be
    // found inside "unchanged: 8". The first line has none before it, so it is tried separately
    // with a prefix match.
    const size_t at = out.find("\n" + name + ": ");
    const size_t start = at == std::string::npos ? out.rfind(name + ": ", 0) : at + 1;
    if (start == std::string::npos)
        return -1;
    // Skips the name and the two characters ": ". For "discs indexed: 7" the number begins 13 + 2
    // = 15 characters after the start; stoi stops at the end of the digits. A missing name has
    // already returned -1.
    return std::stoi(out.substr(start + name.size() + 2));
}

class CollectionTool : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The tool keeps its index in the cache, which is this suite's own.
        s_cache = new QTemporaryDir;
        // The tool inherits this process's environment, so the variable must be set before the
        // first run.
        qputenv("XDG_CACHE_HOME", s_cache->path().toUtf8());
    }
    static void TearDownTestSuite()
    {
        delete s_cache;
        s_cache = nullptr;
    }

    void SetUp() override
    {
        // Drops the index of the test before, so that the counts of added and unchanged discs
        // begin from nothing. The folder itself is made again because removeRecursively deletes it
        // too.
        QDir(s_cache->path()).removeRecursively();
        QDir().mkpath(s_cache->path());
        demo = m_work.filePath(QStringLiteral("demo"));
        ASSERT_EQ(runProgram(QStringLiteral(VELTRANA_DEMO_DISC), {demo}).exitCode, 0);
        ASSERT_TRUE(QDir().mkpath(at("1995/heft-01")));
        // The trailing "/." makes cp copy the contents of demo, not the folder, so the catalog
        // lies directly in heft-01.
        ASSERT_EQ(
            runProgram(QStringLiteral("cp"),
                       {QStringLiteral("-r"), demo + QStringLiteral("/."), at("1995/heft-01")})
                .exitCode,
            0);
        // plain.iso must come before the raw pairs, which are converted from it, and before the
        // copy placed outside the collection.
        makeIso("1996/plain.iso", {});
        makeIso("1996/joliet.iso", {QStringLiteral("-J")});
        makeIso("1996/rockridge.iso", {QStringLiteral("-R")});
        makeIso("a/b/c/tief.iso", {QStringLiteral("-J"), QStringLiteral("-R")});
        ASSERT_TRUE(QDir().mkpath(at("1997")));
        ASSERT_TRUE(RawImageWriter::write(at("1996/plain.iso"), at("1997/mode1.bin"),
                                          at("1997/mode1.cue"), RawImageWriter::Mode::Mode1));
        ASSERT_TRUE(RawImageWriter::write(at("1996/plain.iso"), at("1997/mode2.bin"),
                                          at("1997/mode2.cue"), RawImageWriter::Mode::Mode2Form1));
        QFile broken(at("kaputt/broken.iso"));
        QDir().mkpath(at("kaputt"));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        // 40000 bytes reach past sector 16 at byte 32768, where the volume descriptors should be,
        // so the image is long enough but holds nothing valid there.
        broken.write(QByteArray(40000, 'x'));
        broken.close();
        // Points back to the collection's root; a walk that followed it blindly would never end.
        ASSERT_TRUE(QFile::link(at(QString()), at("a/schleife")));
        QDir().mkpath(m_work.filePath(QStringLiteral("draussen")));
        // A good image, so following the link "raus" would show up as an extra disc in the counts
        // and hits.
        ASSERT_TRUE(QFile::copy(at("1996/plain.iso"),
                                m_work.filePath(QStringLiteral("draussen/fremd.iso"))));
        ASSERT_TRUE(QFile::link(m_work.filePath(QStringLiteral("draussen")), at("raus")));
    }

    // An empty argument gives the root of the collection. Searches print discs with their full
    // path, so the tests also use this to build the keys they look up.
    QString at(const QString& relative) const
    {
        return m_work.filePath(QStringLiteral("sammlung/") + relative);
    }

    void makeIso(const QString& relative, const QStringList& options)
    {
        QDir().mkpath(QFileInfo(at(relative)).absolutePath());
        const ProgramRun made =
            runProgram(QStringLiteral("genisoimage"),
                       QStringList{QStringLiteral("-quiet"), QStringLiteral("-o"), at(relative)} +
                           options + QStringList{demo});
        ASSERT_EQ(made.exitCode, 0) << made.err;
    }

    // What --dump of the disc holds, as --search prints it (without the disc).
    std::multiset<std::vector<std::string>> dumped(const QString& disc)
    {
        // The empty filter lifts the initial one, so every record is dumped.
        const ProgramRun dump =
            tool({QStringLiteral("--dump"), QStringLiteral("--filter"), QString(), disc});
        EXPECT_EQ(dump.exitCode, 0) << dump.err;
        std::multiset<std::vector<std::string>> entries;
        for (const std::vector<std::string>& row : rowsOf(dump.out)) {
            // Dump columns 0, 2, 1, 6 and 7 in the order --search prints them: name, version,
            // author, platform, category. The last two are numbers in a dump and labels in a
            // search. A multiset ignores the order of the records but still counts duplicates.
            entries.insert({row.at(0), row.at(2), row.at(1),
                            EntryLabels::platform(std::stoi(row.at(6))).toStdString(),
                            EntryLabels::category(std::stoi(row.at(7))).toStdString()});
        }
        return entries;
    }

    // Every hit of an empty search, by disc.
    std::map<std::string, std::multiset<std::vector<std::string>>>
    searched(const QStringList& more = {})
    {
        // The limit lies far above what the collection can give, so no hit is cut off. Further
        // options, such as a filter, follow it.
        const ProgramRun search =
            tool(QStringList{QStringLiteral("--search"), QString(), QStringLiteral("--limit"),
                             QStringLiteral("100000")} +
                 more);
        EXPECT_EQ(search.exitCode, 0) << search.err;
        std::map<std::string, std::multiset<std::vector<std::string>>> byDisc;
        // The first column is the disc and becomes the key; the rest has the same shape as an
        // entry of dumped().
        for (const std::vector<std::string>& row : rowsOf(search.out))
            byDisc[row.at(0)].insert(std::vector<std::string>(row.begin() + 1, row.end()));
        return byDisc;
    }

    // One cache folder for the suite, while m_work is new for each test because gtest makes a new
    // fixture object each time.
    static inline QTemporaryDir* s_cache = nullptr;
    QTemporaryDir m_work;
    QString demo;
};

// The discs a search must name. A raw pair counts as one disc under its .cue, so its .bin is
// absent, as is the damaged image.
const char* const discs[] = {"1995/heft-01",       "1996/plain.iso", "1996/joliet.iso",
                             "1996/rockridge.iso", "a/b/c/tief.iso", "1997/mode1.cue",
                             "1997/mode2.cue"};

TEST_F(CollectionTool, SearchFindsExactlyWhatEachDiscHolds)
{
    const ProgramRun index = tool({QStringLiteral("--index"), at(QString())});
    ASSERT_EQ(index.exitCode, 0) << index.err;
    EXPECT_EQ(summaryCount(index.out, "discs indexed"), 7) << index.out;
    // The refused image counts as added too: 7 readable discs and 1 broken make 8. It does not
    // turn the exit status into a failure.
    EXPECT_EQ(summaryCount(index.out, "added"), 8) << index.out;
    EXPECT_EQ(summaryCount(index.out, "refused"), 1) << index.out;
    EXPECT_THAT(index.out, HasSubstr("kaputt/broken.iso: "));
    EXPECT_EQ(summaryCount(index.out, "passed over"), 2) << index.out;
    EXPECT_THAT(index.out, HasSubstr("a/schleife: a link to a folder walked already"));
    EXPECT_THAT(index.out, HasSubstr("raus: a link out of the collection"));

    const auto byDisc = searched();
    // Together with the lookups below this rules out surplus discs: seven expected names, all
    // found, in a map of seven.
    ASSERT_EQ(byDisc.size(), std::size(discs));
    const auto expected = dumped(demo);
    // Without this, an empty dump would equal an empty search and the comparisons would prove
    // nothing.
    ASSERT_FALSE(expected.empty());
    for (const char* disc : discs) {
        const auto found = byDisc.find(at(QString::fromUtf8(disc)).toStdString());
        ASSERT_NE(found, byDisc.end()) << disc;
        // The first comparison checks the index against the disc itself, the second that each form
        // of image holds the same entries as the demo folder.
        EXPECT_EQ(found->second, dumped(at(QString::fromUtf8(disc)))) << disc;
        EXPECT_EQ(found->second, expected) << disc;
    }
}

TEST_F(CollectionTool, ASecondIndexReadsOnlyWhatChanged)
{
    ASSERT_EQ(tool({QStringLiteral("--index"), at(QString())}).exitCode, 0);
    const ProgramRun again = tool({QStringLiteral("--index"), at(QString())});
    // The broken image is remembered as well, so all 8 count as unchanged.
    EXPECT_EQ(summaryCount(again.out, "unchanged"), 8) << again.out;
    EXPECT_EQ(summaryCount(again.out, "added") + summaryCount(again.out, "changed") +
                  summaryCount(again.out, "removed"),
              0)
        << again.out;

    // Replaced by a smaller catalog's image, removed, added.
    const QString small = m_work.filePath(QStringLiteral("klein"));
    QDir().mkpath(small);
    QFile table(m_work.filePath(QStringLiteral("klein.txt")));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    // The line has the format of a dump, ten columns split by tabs, with each backslash doubled;
    // the C++ literal doubles it once more.
    table.write(
        "Straßenkarte\tGünter Groß\t1.0\tKarten\t\\\\KARTE\\\\SETUP.EXE\tKARTE\t1\t1\tT\tF\n");
    table.close();
    const ProgramRun create = tool({QStringLiteral("--create"), small, table.fileName()});
    ASSERT_EQ(create.exitCode, 0) << create.err;
    QFile::remove(at("a/b/c/tief.iso"));
    ASSERT_EQ(
        runProgram(QStringLiteral("genisoimage"),
                   {QStringLiteral("-quiet"), QStringLiteral("-o"), at("a/b/c/tief.iso"), small})
            .exitCode,
        0);
    ASSERT_TRUE(QFile::remove(at("1996/joliet.iso")));
    ASSERT_TRUE(QDir().mkpath(at("1998")));
    ASSERT_TRUE(QFile::copy(at("1996/plain.iso"), at("1998/neu.iso")));

    const ProgramRun changed = tool({QStringLiteral("--index"), at(QString())});
    // One image replaced, one removed and one copied in leave 8 - 2 = 6 of the old ones unchanged.
    EXPECT_EQ(summaryCount(changed.out, "changed"), 1) << changed.out;
    EXPECT_EQ(summaryCount(changed.out, "removed"), 1) << changed.out;
    EXPECT_EQ(summaryCount(changed.out, "added"), 1) << changed.out;
    EXPECT_EQ(summaryCount(changed.out, "unchanged"), 6) << changed.out;

    const auto byDisc = searched();
    // The hits of a removed disc must leave the index with it.
    EXPECT_EQ(byDisc.count(at("1996/joliet.iso").toStdString()), 0u);
    EXPECT_EQ(byDisc.at(at("1998/neu.iso").toStdString()), dumped(demo));
    EXPECT_EQ(byDisc.at(at("a/b/c/tief.iso").toStdString()), dumped(small));
    // The catalog spells it "Straßenkarte", so the search has to ignore case and treat ß as ss.
    // One hit means that just the replaced disc matches.
    const ProgramRun strasse = tool({QStringLiteral("--search"), QStringLiteral("STRASSE")});
    EXPECT_EQ(rowsOf(strasse.out).size(), 1u) << strasse.out;
}

TEST_F(CollectionTool, FilterAndLimitNarrowTheHits)
{
    ASSERT_EQ(tool({QStringLiteral("--index"), at(QString())}).exitCode, 0);
    for (const auto& [disc, entries] :
         searched({QStringLiteral("--filter"), QStringLiteral("SYSTEM = '1'")})) {
        // Index 3 is the platform, after name, version and author; SYSTEM 1 has the label "Dos".
        for (const std::vector<std::string>& entry : entries)
            EXPECT_EQ(entry.at(3), "Dos") << disc;
    }
    // The empty text matches every entry, so the limit alone brings the hits down to three.
    const ProgramRun three =
        tool({QStringLiteral("--search"), QString(), QStringLiteral("--limit"), QStringLiteral("3"),
              QStringLiteral("--collection"), at(QString())});
    EXPECT_EQ(rowsOf(three.out).size(), 3u);
}

struct UsageCase
{
    const char* name;
    QStringList args;
    int exitCode;
};

class CollectionToolUsage : public testing::TestWithParam<UsageCase>
{};

TEST_P(CollectionToolUsage, IsRefusedWithItsStatus)
{
    EXPECT_EQ(tool(GetParam().args).exitCode, GetParam().exitCode);
}

// Status 64 is for a command line that is wrong in itself: a missing text, a limit of 0, options
// that exclude each other. Status 2 is for a well-formed one that cannot be carried out, such as a
// filter on NAME or a folder that is not there.
INSTANTIATE_TEST_SUITE_P(
    Lines, CollectionToolUsage,
    testing::Values(
        UsageCase{"SearchWithoutText", {"--search"}, 64},
        UsageCase{"LimitZero", {"--search", "x", "--limit", "0"}, 64},
        UsageCase{"IndexWithDump", {"--index", "/tmp", "--dump"}, 64},
        UsageCase{"SearchWithFolder", {"--search", "x", "/tmp"}, 64},
        UsageCase{"FilterOutsideTheLanguage", {"--search", "x", "--filter", "NAME = 'x'"}, 2},
        UsageCase{"CollectionNotIndexed", {"--search", "x", "--collection", "/nonexistent"}, 2},
        UsageCase{"IndexOfNoFolder", {"--index", "/nonexistent"}, 2}),
    RowName());

} // namespace
