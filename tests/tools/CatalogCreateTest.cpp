// veltrana-catalog --create run as a program: what it writes reads back through --dump and
// through a dBASE reader of another project, what it refuses leaves nothing, and a write cut
// short leaves the catalog that was there.
#include "generators/dbasewriter/CatalogFixture.h"
#include "tests/support/CatalogDir.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/RowName.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

using ToolResult = ProgramRun;

// The tool's path comes from the build as a string literal macro. childSetup is passed through to
// the child process, so limits set there do not touch the test itself.
ToolResult runTool(const QStringList& args, const QByteArray& input = {},
                   const std::function<void()>& childSetup = {})
{
    return runProgram(QStringLiteral(VELTRANA_CATALOG_TOOL), args, input, childSetup);
}

// Every record of the catalog in dir, as --dump prints it.
std::string dumpAll(const QString& dir)
{
    const ToolResult dump = runTool({"--dump", "--filter", "", dir});
    // An ASSERT macro returns without a value and so cannot stand in a function returning a
    // string. A failed dump is therefore recorded here and the caller goes on with whatever was
    // printed.
    EXPECT_EQ(dump.exitCode, 0) << dump.err;
    return dump.out;
}

// A file that cannot be opened reads as empty, which a caller cannot tell from a file without
// content.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList entriesOf(const QString& dir)
{
    // Hidden files are listed too, so a temporary file left behind under a name with a leading dot
    // makes the comparisons with this list fail.
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

QString catalogPath(const QTemporaryDir& dir)
{
    return dir.filePath(QStringLiteral("programm.DBF"));
}

// Dumps the generated demo disc, creates a catalog from that text in each code page and dumps it
// again. The texts can only match if every character of the demo catalog exists in all three code
// pages, so new demo entries must keep to the characters they share.
TEST(CatalogCreate, DemoCatalogRoundTrips)
{
    QTemporaryDir disc;
    QProcess demo;
    demo.start(QStringLiteral(VELTRANA_DEMO_DISC), {disc.path()});
    ASSERT_TRUE(demo.waitForFinished(60000));
    ASSERT_EQ(demo.exitCode(), 0) << demo.readAllStandardError().toStdString();
    const std::string table = dumpAll(disc.path());
    // Without this check an empty dump would round-trip just as well and the test would prove
    // nothing.
    ASSERT_GT(std::count(table.begin(), table.end(), '\n'), 10);

    for (const char* codePage : {"cp437", "cp850", "cp1252"}) {
        SCOPED_TRACE(codePage);
        QTemporaryDir made;
        const ToolResult create = runTool({"--create", made.path(), "--code-page", codePage},
                                          QByteArray::fromStdString(table));
        ASSERT_EQ(create.exitCode, 0) << create.err;
        EXPECT_EQ(create.err, "");
        EXPECT_EQ(dumpAll(made.path()), table);
        // The catalog must be the only file, so nothing used while writing it may stay behind.
        EXPECT_EQ(entriesOf(made.path()), QStringList{QStringLiteral("programm.DBF")});
    }
}

// One accepted input with the three things checked about it: the text read back, the driver byte
// in the file and the code page that the tool reports on opening.
struct ValueCase
{
    const char* name;
    const char* codePage;
    std::string line;    // the input, one line
    // Filled in only where the dump differs from the input, as when blanks are trimmed or empty
    // numbers come back as 0.
    std::string dumped;  // what --dump prints of it; "" means the line itself
    char languageDriver; // byte 29 of the file
    const char* summary; // the code page the catalog opens with
};

class CreateValues : public testing::TestWithParam<ValueCase>
{};

// Checks the written catalog from both sides: through the tool's own dump and summary, and in the
// raw header bytes, where a mistake shared by writer and reader would still show.
TEST_P(CreateValues, DumpGivesBackTheLine)
{
    const ValueCase& c = GetParam();
    QTemporaryDir dir;
    QStringList args{"--create", dir.path()};
    // A case that names no code page leaves the option out altogether, which tests the tool's
    // default, cp850.
    if (*c.codePage)
        args += {"--code-page", c.codePage};
    const ToolResult create = runTool(args, QByteArray::fromStdString(c.line));
    ASSERT_EQ(create.exitCode, 0) << create.err;
    EXPECT_EQ(dumpAll(dir.path()), c.dumped.empty() ? c.line : c.dumped);

    const QByteArray bytes = fileBytes(catalogPath(dir));
    // A dBASE header starts with a fixed block of 32 bytes. The test must stop here when the file
    // is shorter, because byte 29 is indexed below.
    ASSERT_GT(bytes.size(), 32);
    // 0x03 marks a dBASE III table without a memo file.
    EXPECT_EQ(bytes[0], '\x03');
    EXPECT_EQ(bytes[29], c.languageDriver);
    const ToolResult summary = runTool({dir.path()});
    EXPECT_NE(summary.out.find(std::string("code page: ") + c.summary + "\n"), std::string::npos)
        << summary.out;
}

// Fills the columns to their limits, with non-ASCII characters at the edges. The name is Ä and 29
// times n: 30 characters, but 31 bytes in UTF-8, so a width counted in UTF-8 bytes would refuse
// it. The description likewise has 253 + 1 = 254 characters, and 99 and -9 are the ends of the
// number range.
const std::string fullWidth = std::string("Ä") + std::string(29, 'n') + "\t" +
                              std::string(29, 'a') + "ß\t" + "1.0ü\xc3\xa9" + "\t" +
                              std::string(253, 'b') + "\xc3\xb6\t" + std::string(128, 'p') + "\t" +
                              std::string(30, 'V') + "\t99\t-9\tT\tT\n";

// A doubled backslash in the input stands for one in the value, so each is written as four in
// these literals. Empty numbers come back as 0 and empty logicals as F. In the blanks case the two
// leading blanks stay, the trailing ones are lost, an author of one blank becomes empty and 07
// becomes 7; its last line also has no line end. In the Windows case the real carriage return
// before each line feed is dropped, while the escaped one in the text stays.
INSTANTIATE_TEST_SUITE_P(
    Values, CreateValues,
    testing::Values(
        ValueCase{
            "umlauts_cp437", "cp437",
            "Jürgen Köhler\tÄÖÜ äöü ß\t1.0\tÉcole £ ¥ ½ ░▒▓\t\\\\BÜRO\\\\X.EXE\tBÜRO\t1\t2\tT\tF\n",
            "", '\x01', "cp437"},
        ValueCase{
            "umlauts_cp850_by_default", "",
            "Jürgen Köhler\tÄÖÜ äöü ß\t1.0\tØre © ® ¾ Ð\t\\\\BÜRO\\\\X.EXE\tBÜRO\t3\t4\tF\tT\n", "",
            '\x02', "cp850"},
        ValueCase{"umlauts_cp1252", "cp1252",
                  "Jürgen Köhler\tÄÖÜ äöü ß\t1.0\t„Zitat“ – 5 € ‰ "
                  "Œ\t\\\\BÜRO\\\\X.EXE\tBÜRO\t2\t1\tF\tF\n",
                  "", '\x03', "cp1252"},
        ValueCase{"control_characters", "cp1252",
                  "Esc\\x1b[2J\\x1b]0;"
                  "x\\x07\tA\\x00B\t\\t\\r\tZeile\\nzwei\\\\\tx\\x7fy\t\\x01\t1\t1\tF\tF\n",
                  "", '\x03', "cp1252"},
        ValueCase{"empty_values", "cp850", "\t\t\t\t\t\t\t\t\t\n", "\t\t\t\t\t\t0\t0\tF\tF\n",
                  '\x02', "cp850"},
        ValueCase{"full_width", "cp850", fullWidth, "", '\x02', "cp850"},
        ValueCase{"leading_blanks_kept_trailing_ones_padding", "cp850",
                  "  eingerückt  \t \t\t\t\t\t0\t07\tF\tF", "  eingerückt\t\t\t\t\t\t0\t7\tF\tF\n",
                  '\x02', "cp850"},
        ValueCase{"windows_line_ends", "cp850",
                  "Eins\tA\t1.0\tText\\r\t\t\t1\t2\tT\tF\r\nZwei\t\t\t\t\t\t0\t0\tF\tT\r\n",
                  "Eins\tA\t1.0\tText\\r\t\t\t1\t2\tT\tF\nZwei\t\t\t\t\t\t0\t0\tF\tT\n", '\x02',
                  "cp850"},
        ValueCase{"no_lines", "cp850", "", "", '\x02', "cp850"}),
    RowName());

// One input that must be refused, with the message expected for it.
struct RefusalCase
{
    const char* name;
    std::string input;
    const char* reason; // a line of stderr, exact
    // Appended after the folder; without options the tool works in its default code page.
    QStringList options = {};
};

class CreateRefusals : public testing::TestWithParam<RefusalCase>
{};

// All ten values are valid and already in the form the dump prints, so this line serves both as
// input and as the expected output.
const std::string goodLine = "Gut\tAutor\t1.0\t\t\t\t1\t1\tF\tF\n";

// Each case needs the exact reason, the closing note, exit code 2, an empty standard output and an
// empty folder. The last shows that a refusal leaves no partial file either.
TEST_P(CreateRefusals, NameLineColumnAndReasonAndWriteNothing)
{
    const RefusalCase& c = GetParam();
    QTemporaryDir dir;
    const ToolResult create = runTool(QStringList{"--create", dir.path()} + c.options,
                                      QByteArray::fromStdString(c.input));
    EXPECT_EQ(create.exitCode, 2);
    // The program's name in front and the line feed behind make the reason match up to the end of
    // its line, so a longer message fails.
    EXPECT_NE(create.err.find(std::string("veltrana-catalog: ") + c.reason + "\n"),
              std::string::npos)
        << create.err;
    EXPECT_NE(create.err.find("; no catalog written\n"), std::string::npos) << create.err;
    EXPECT_EQ(create.out, "");
    EXPECT_EQ(entriesOf(dir.path()), QStringList());
}

// Widths count characters: 1.0äöü is 6 of them, though 9 bytes in UTF-8. N(2,0) has two places,
// which -9 and 99 fill, while -10 and 100 need three. A blank line still has one empty value, so
// the second column is the first one missing; a tab after the tenth value opens an eleventh. A
// carriage return is accepted only as part of the line end, so the one after N is refused although
// the line ends in CR LF.
INSTANTIATE_TEST_SUITE_P(
    Refusals, CreateRefusals,
    testing::Values(
        RefusalCase{"text_wider_than_its_column", std::string(31, 'N') + "\t\t\t\t\t\t1\t1\tF\tF\n",
                    "stdin:1: column 1 (NAME): 31 characters are wider than the column (30)"},
        RefusalCase{"umlauts_count_as_one_character", "N\tA\t1.0äöü\t\t\t\t1\t1\tF\tF\n",
                    "stdin:1: column 3 (VERSION): 6 characters are wider than the column (5)"},
        RefusalCase{"character_outside_the_code_page",
                    goodLine + "Preis 5 €\t\t\t\t\t\t1\t1\tF\tF\n",
                    "stdin:2: column 1 (NAME): \"€\" (U+20AC) has no byte in cp850"},
        RefusalCase{"escaped_character_outside_the_code_page",
                    "N\t\t\t\\x81\t\t\t1\t1\tF\tF\n",
                    "stdin:1: column 4 (BESCHR): \\x81 (U+0081) has no byte in cp1252",
                    {"--code-page", "cp1252"}},
        RefusalCase{"number_too_large", "N\t\t\t\t\t\t100\t1\tF\tF\n",
                    "stdin:1: column 7 (SYSTEM): 100 does not fit N(2,0), which holds -9 to 99"},
        RefusalCase{"number_too_small", "N\t\t\t\t\t\t1\t-10\tF\tF\n",
                    "stdin:1: column 8 (TYP): -10 does not fit N(2,0), which holds -9 to 99"},
        RefusalCase{"number_with_decimals", "N\t\t\t\t\t\t1.5\t1\tF\tF\n",
                    "stdin:1: column 7 (SYSTEM): \"1.5\" is no whole number"},
        RefusalCase{"logical_in_lower_case", "N\t\t\t\t\t\t1\t1\tt\tF\n",
                    "stdin:1: column 9 (SETUP): \"t\" is no logical value: T, F or nothing"},
        RefusalCase{"logical_unknown", "N\t\t\t\t\t\t1\t1\tF\t?\n",
                    "stdin:1: column 10 (TOP): \"?\" is no logical value: T, F or nothing"},
        RefusalCase{"too_few_values", "N\t\t\t\t\t\t1\t1\tF\n",
                    "stdin:1: column 10 (TOP): missing: the line has 9 of the 10 values"},
        RefusalCase{"too_many_values", goodLine + goodLine + "N\t\t\t\t\t\t1\t1\tF\tF\t\n",
                    "stdin:3: column 11: surplus: the line has 11 values, not 10"},
        RefusalCase{"blank_line", goodLine + "\n" + goodLine,
                    "stdin:2: column 2 (AUTOR): missing: the line has 1 of the 10 values"},
        RefusalCase{"carriage_return_inside_a_line", "N\rM\t\t\t\t\t\t1\t1\tF\tF\r\n",
                    "stdin:1: column 1 (NAME): control character U+000D must be written as "
                    "an escape"},
        RefusalCase{"raw_control_character", "N\x1b\t\t\t\t\t\t1\t1\tF\tF\n",
                    "stdin:1: column 1 (NAME): control character U+001B must be written as "
                    "an escape"},
        RefusalCase{"unknown_escape", "N\t\t\t\\q\t\t\t1\t1\tF\tF\n",
                    "stdin:1: column 4 (BESCHR): unknown escape \\q: only \\t, \\n, \\r, \\\\ "
                    "and \\xHH"},
        RefusalCase{"short_hex_escape", "N\t\t\t\\x4\t\t\t1\t1\tF\tF\n",
                    "stdin:1: column 4 (BESCHR): \\x must be followed by two hex digits"},
        RefusalCase{"lone_backslash", "N\\\t\t\t\t\t\t1\t1\tF\tF\n",
                    "stdin:1: column 1 (NAME): a backslash ends the value: \\\\ stands for one"},
        RefusalCase{"not_utf8", "K\xf6hler\t\t\t\t\t\t1\t1\tF\tF\n",
                    "stdin:1: column 1 (NAME): byte 0xf6 is not UTF-8"}),
    RowName());

TEST(CatalogCreate, EveryRefusedLineIsNamed)
{
    QTemporaryDir dir;
    const std::string bad = "N\t\t\t\t\t\tx\t1\tF\tF\n";
    const ToolResult create = runTool({"--create", dir.path()},
                                      QByteArray::fromStdString(bad + goodLine + bad + goodLine));
    EXPECT_EQ(create.exitCode, 2);
    EXPECT_EQ(create.err, "veltrana-catalog: stdin:1: column 7 (SYSTEM): \"x\" is no whole number\n"
                          "veltrana-catalog: stdin:3: column 7 (SYSTEM): \"x\" is no whole number\n"
                          "veltrana-catalog: 2 of 4 lines refused; no catalog written\n");
    EXPECT_EQ(entriesOf(dir.path()), QStringList());
}

// A file that is no table at all is named in a few lines, not in one per line.
TEST(CatalogCreate, CountsRefusalsBeyondTheTwentieth)
{
    QTemporaryDir dir;
    std::string table;
    // Each line lacks a tab and so has one value of ten. Of the 25 refusals, 20 are spelled out
    // and the other 5 are only counted, while the closing total still says 25.
    for (int i = 0; i < 25; ++i)
        table += "kein Katalog\n";
    const ToolResult create = runTool({"--create", dir.path()}, QByteArray::fromStdString(table));
    EXPECT_EQ(create.exitCode, 2);
    EXPECT_NE(create.err.find("veltrana-catalog: stdin:20: column 2 (AUTOR): missing"),
              std::string::npos);
    EXPECT_EQ(create.err.find("stdin:21:"), std::string::npos) << create.err;
    EXPECT_NE(create.err.find("veltrana-catalog: 5 more lines refused\n"
                              "veltrana-catalog: 25 of 25 lines refused; no catalog written\n"),
              std::string::npos)
        << create.err;

    // 3 << 20 is 3 MiB in a single line without an end, past the limit of 1 MiB. Exactly one
    // message is expected, with no count of lines after it.
    const ToolResult endless = runTool({"--create", dir.path()}, QByteArray(3 << 20, 'x'));
    EXPECT_EQ(endless.exitCode, 2);
    EXPECT_EQ(endless.err, "veltrana-catalog: stdin:1: a line longer than 1 MiB: this is no table "
                           "of catalog records\n");
    EXPECT_EQ(entriesOf(dir.path()), QStringList());
}

// Covers the optional input file after the folder, both present and missing.
TEST(CatalogCreate, ReadsTheTableFromAFile)
{
    QTemporaryDir dir;
    // The input lies in a folder of its own, so that the listing of the catalog's folder shows
    // only what the tool put there.
    QTemporaryDir inputDir;
    const QString input = inputDir.filePath(QStringLiteral("katalog.txt"));
    QFile file(input);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(goodLine + "Zwei\t\t\t\t\t\t2\t2\tT\tT\n"));
    // Closing flushes the buffered text before another process reads the file.
    file.close();
    const ToolResult create = runTool({"--create", dir.path(), input});
    ASSERT_EQ(create.exitCode, 0) << create.err;
    EXPECT_EQ(dumpAll(dir.path()), goodLine + "Zwei\t\t\t\t\t\t2\t2\tT\tT\n");

    // The first catalog has to go: otherwise the tool could refuse because one is already there,
    // and the final check for an empty folder could not hold.
    QFile::remove(catalogPath(dir));
    const ToolResult missing =
        runTool({"--create", dir.path(), inputDir.filePath(QStringLiteral("fehlt.txt"))});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("fehlt.txt: No such file or directory"), std::string::npos)
        << missing.err;
    EXPECT_EQ(entriesOf(dir.path()), QStringList());
}

// Runs the same input twice against an existing catalog. The first run must leave it identical
// byte for byte, which also rules out a rewrite with equal records; the second may replace it.
TEST(CatalogCreate, ReplacesACatalogOnlyWhenForced)
{
    CatalogDir dir;
    dir.write(catalogWriter().addRecord(catalogRow(QStringLiteral("Alt"))));
    const QByteArray old = fileBytes(dir.file());
    const QByteArray table = QByteArray::fromStdString(goodLine);

    const ToolResult kept = runTool({"--create", dir.path()}, table);
    EXPECT_EQ(kept.exitCode, 2);
    EXPECT_NE(kept.err.find("programm.DBF: a catalog is already there (--force replaces it)"),
              std::string::npos)
        << kept.err;
    EXPECT_EQ(fileBytes(dir.file()), old);
    // A refused run may not leave a new catalog beside the old one.
    EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("programm.DBF")});

    const ToolResult replaced = runTool({"--create", dir.path(), "--force"}, table);
    EXPECT_EQ(replaced.exitCode, 0) << replaced.err;
    EXPECT_EQ(dumpAll(dir.path()), goodLine);
    EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("programm.DBF")});
}

// Discs come from systems that ignore letter case: the catalog the program opens is the one
// that is kept or replaced, under its own name.
TEST(CatalogCreate, FindsTheCatalogWhateverItsLetterCase)
{
    CatalogDir dir;
    const QString upper = QDir(dir.path()).filePath(QStringLiteral("PROGRAMM.DBF"));
    // Written straight to the upper-case path, so no lower-case catalog exists beside it.
    catalogWriter().addRecord(catalogRow(QStringLiteral("Alt"))).writeTo(upper);
    const QByteArray table = QByteArray::fromStdString(goodLine);

    EXPECT_EQ(runTool({"--create", dir.path()}, table).exitCode, 2);
    EXPECT_EQ(runTool({"--create", dir.path(), "--force"}, table).exitCode, 0);
    // Where the file system respects letter case, a catalog written under the usual name would
    // show up here as a second entry.
    EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("PROGRAMM.DBF")});
    EXPECT_EQ(dumpAll(dir.path()), goodLine);
}

struct InterruptCase
{
    const char* name;
    bool crash; // the process is killed by the oversized write instead of told of it
};

// Runs the same oversized write with both outcomes of the size limit, since cleaning up after an
// error and surviving a sudden death are separate promises.
class CreateInterrupted : public testing::TestWithParam<InterruptCase>
{};

// A file size limit makes the disc full 64 KiB into the new catalog: either the write fails
// (SIGXFSZ ignored) or the process dies in the middle of it.
TEST_P(CreateInterrupted, LeavesTheOldCatalog)
{
    CatalogDir dir;
    dir.write(catalogWriter().addRecord(catalogRow(QStringLiteral("Alt"))));
    const QByteArray old = fileBytes(dir.file());
    const std::string oldTable = dumpAll(dir.path());
    std::string table;
    // The full-width case shows that the columns hold at least 483 characters together. With the
    // deletion mark that makes 484 bytes or more for each fixed-length record, so 1000 records
    // take over 480000 bytes, far past the limit of 65536.
    for (int i = 0; i < 1000; ++i)
        table += goodLine;

    const bool crash = GetParam().crash;
    // The lambda runs in the child between fork and exec, so the test process keeps its own limits
    // and signal handling. Only calls that are allowed after a fork belong in it.
    const ToolResult create =
        runTool({"--create", dir.path(), "--force"}, QByteArray::fromStdString(table), [crash] {
            const rlimit fileSize = {64 * 1024, 64 * 1024};
            const rlimit noCore = {0, 0};
            // The limit concerns regular files, not pipes, so the tool can still read its input
            // and report the error.
            setrlimit(RLIMIT_FSIZE, &fileSize);
            // Keeps the intended crash from leaving a core file.
            setrlimit(RLIMIT_CORE, &noCore);
            // An ignored signal stays ignored across exec, and the write then fails with an error
            // the tool can report. The default action kills the process instead; it is set
            // explicitly because the test may itself have inherited an ignored signal.
            std::signal(SIGXFSZ, crash ? SIG_DFL : SIG_IGN);
        });

    // Holds for both outcomes: the old file must stay untouched until the new one is complete.
    EXPECT_EQ(fileBytes(dir.file()), old);
    EXPECT_EQ(dumpAll(dir.path()), oldTable);
    if (crash) {
        EXPECT_EQ(create.exitStatus, QProcess::CrashExit);
    } else {
        EXPECT_EQ(create.exitStatus, QProcess::NormalExit);
        EXPECT_EQ(create.exitCode, 2);
        EXPECT_NE(create.err.find("File too large"), std::string::npos) << create.err;
        // Checked only for the reported failure, as a killed process has no chance to remove a
        // file it had begun.
        EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("programm.DBF")});
    }
}

INSTANTIATE_TEST_SUITE_P(Interrupted, CreateInterrupted,
                         testing::Values(InterruptCase{"disc_full", false},
                                         InterruptCase{"crash", true}),
                         RowName());

// A code page as the tool's option names it, paired with the name the other reader must derive
// from the file alone.
struct ForeignCase
{
    const char* codePage;
    const char* encoding; // as the other reader names it
};

class CreateForeignReader : public testing::TestWithParam<ForeignCase>
{};

// dbfread (python3-dbfread, installed by scripts/setup) decodes by the language driver byte on
// its own; it reads the records as JSON lines.
TEST_P(CreateForeignReader, ReadsTheSameValues)
{
    const ForeignCase& c = GetParam();
    QTemporaryDir dir;
    // The first record leaves TYP empty and the second SETUP, to see how missing values are
    // stored. The description holds an escaped tab, which must reach the file as a real one.
    const std::string table =
        "Jürgen Köhler\tÄrger ß\t1.0\tZwei\\tTeile\t\\\\PFAD\\\\X.EXE\tVERZ\t3\t"
        "\tT\tF\n"
        "  Zweite\t\t\t\t\t\t-9\t99\t\tT\n";
    const ToolResult create = runTool({"--create", dir.path(), "--code-page", c.codePage},
                                      QByteArray::fromStdString(table));
    ASSERT_EQ(create.exitCode, 0) << create.err;

    QProcess python;
    // Strict decoding raises an error on a byte the code page lacks, so the script fails instead
    // of replacing the character. It prints a single array: the encoding, the field names, then
    // one list of values per record. json.dumps escapes non-ASCII characters, so the output does
    // not depend on Python's locale.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {"-c",
                  "import json, sys, dbfread\n"
                  "t = dbfread.DBF(sys.argv[1], char_decode_errors='strict')\n"
                  "print(json.dumps([t.encoding, t.field_names] +"
                  " [list(r.values()) for r in t]))\n",
                  catalogPath(dir)});
    ASSERT_TRUE(python.waitForFinished(60000));
    const QByteArray err = python.readAllStandardError();
    ASSERT_EQ(python.exitCode(), 0) << "python3-dbfread missing? run scripts/setup\n"
                                    << err.toStdString();
    // Output that is not valid JSON gives an empty array, which then fails the comparison below.
    const QJsonArray read = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    // The empty number and the empty logical are expected as null, not as the 0 and F that the
    // tool's own dump prints. They must therefore be stored as blanks, which only a foreign reader
    // reveals here.
    const QJsonArray expected = {
        c.encoding,
        QJsonArray{"NAME", "AUTOR", "VERSION", "BESCHR", "PFAD", "VERZ", "SYSTEM", "TYP", "SETUP",
                   "TOP"},
        QJsonArray{"Jürgen Köhler", "Ärger ß", "1.0", "Zwei\tTeile", "\\PFAD\\X.EXE", "VERZ", 3,
                   QJsonValue::Null, true, false},
        QJsonArray{"  Zweite", "", "", "", "", "", -9, 99, QJsonValue::Null, true}};
    EXPECT_EQ(read, expected) << QJsonDocument(read).toJson().toStdString();
}

// ForeignCase has no name member, so RowName does not accept it and the tests are named after the
// code page.
INSTANTIATE_TEST_SUITE_P(CodePages, CreateForeignReader,
                         testing::Values(ForeignCase{"cp437", "cp437"},
                                         ForeignCase{"cp850", "cp850"},
                                         ForeignCase{"cp1252", "cp1252"}),
                         [](const auto& row) { return std::string(row.param.codePage); });

} // namespace
