// The catalog tool run as a program: its output, warnings and exit codes.
#include "generators/dbasewriter/CatalogFixture.h"
#include "tests/support/CatalogDir.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/RowName.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using ToolResult = ProgramRun;

// Writes small dBASE catalogs into temporary folders, runs the catalog tool on them as a separate
// process and compares what comes back. Most runs are rows of one table: a row holds the
// arguments, the expected exit status and output, and a function that writes its catalog. The test
// calls that function first, then puts the folder's path in place of DIR, and only then starts the
// tool. Standard output has to match to the byte, standard error either has to be empty or to
// contain a given part. The expected lines are shared constants, so they must change together with
// the records written here.
ToolResult runTool(const QStringList& args)
{
    return runProgram(QStringLiteral(VELTRANA_CATALOG_TOOL), args);
}

// Two entries per category and one Top 10 entry, one with a blank SYSTEM.
void writeToolCatalog(const CatalogDir& dir)
{
    // The undeleted records have TYP 1, 1, 2, 3 and 4, which gives the summary's 2 + 1 + 1 + 1 = 5
    // records; the Top 10 entry is counted a second time on its own line. The first record carries
    // a tab, a line feed, a carriage return and backslashes to exercise the escapes.
    DbfWriter w = catalogWriter();
    w.addRecord({"Textprogramm", "Anna Ärger", "2.1", "Schreibt\tTexte\nund\rmehr\\",
                 "\\TEXT\\SETUP.EXE", "TEXT", "1", "1", "T", "F"})
        .addRecord({"Tabelle", "Bernd", "1.0", "", "\\TAB\\SETUP.EXE", "TAB", "", "1", "?", "T"})
        .addRecord(
            {"Spiel", "Carla", "3", "Ein Spiel", "\\SPIEL\\GO.EXE", "SPIEL", "3", "2", "F", "F"})
        .addRecord({"Virenjäger", "Dora", "", "", "", "", "2", "3", "F", "F"})
        .addRecord({"Alt", "Emil", "", "", "", "", "1", "4", "F", "F"})
        .markLastDeleted()
        .addRecord({"Rest", "Emil", "", "", "", "", "2", "4", "F", "F"});
    dir.write(w);
}

// Values that would drive a terminal if they were printed as they are stored.
void writeControlCatalog(const CatalogDir& dir)
{
    // The explicit length 3 keeps the NUL byte and the B after it; a plain literal would end at
    // the NUL.
    dir.write(catalogWriter().addRawRecord({"Esc\x1b[2J\x1b]0;owned\x07", QByteArray("A\0B", 3), "",
                                            "x\x7fy", "", "", "1", "1", "F", "F"}));
}

// The doubled backslashes are C++ spelling: the tool prints a backslash, an x and two lower-case
// hex digits, so no control byte reaches the output.
const std::string controlLine =
    "Esc\\x1b[2J\\x1b]0;owned\\x07\tA\\x00B\t\tx\\x7fy\t\t\t1\t1\tF\tF\n";

// Tab, line feed, carriage return and backslash print as \t, \n, \r and a doubled backslash. Real
// tabs therefore just separate columns, and a real line feed just ends a record.
const std::string textLine =
    "Textprogramm\tAnna "
    "Ärger\t2.1\tSchreibt\\tTexte\\nund\\rmehr\\\\\t\\\\TEXT\\\\SETUP.EXE\tTEXT\t1\t1\tT\tF\n";
// The blank SYSTEM prints as 0 and the logical value "?" as F.
const std::string tableLine = "Tabelle\tBernd\t1.0\t\t\\\\TAB\\\\SETUP.EXE\tTAB\t0\t1\tF\tT\n";
const std::string gameLine = "Spiel\tCarla\t3\tEin Spiel\t\\\\SPIEL\\\\GO.EXE\tSPIEL\t3\t2\tF\tF\n";
// Empty values keep their columns: ten columns, so nine tabs in every line.
const std::string virusLine = "Virenjäger\tDora\t\t\t\t\t2\t3\tF\tF\n";
const std::string restLine = "Rest\tEmil\t\t\t\t\t2\t4\tF\tF\n";

// The members are filled by position, so a row with a writer of its own must also give err, even
// when it is "". Rows that name no writer get writeToolCatalog.
struct ToolCase
{
    const char* name;
    QStringList args; // "DIR" stands for the catalog directory
    int exitCode;
    std::string out;      // exact
    const char* err = ""; // a part of stderr; "" means stderr is empty
    std::function<void(const CatalogDir&)> write = writeToolCatalog;
};

class CatalogTool : public testing::TestWithParam<ToolCase>
{};

TEST_P(CatalogTool, PrintsAndExitsAsDocumented)
{
    const ToolCase& c = GetParam();
    CatalogDir dir;
    // An empty function, as in missing_file, leaves the folder without a catalog.
    if (c.write)
        c.write(dir);
    QStringList args = c.args;
    // Replaces whole arguments equal to DIR, so two_directories passes the same path twice.
    for (QString& arg : args) {
        if (arg == QLatin1String("DIR"))
            arg = dir.path();
    }
    const ToolResult result = runTool(args);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    std::string out = c.out;
    const std::string marker = "DIR";
    // Replaces the first DIR alone, which is enough because just the first line of a summary names
    // the file.
    if (const auto at = out.find(marker); at != std::string::npos)
        out.replace(at, marker.size(), dir.path().toStdString());
    EXPECT_EQ(result.out, out);
    // An empty string is found in any text, so searching for it would let unexpected warnings
    // pass; it needs the comparison for equality.
    if (std::string(c.err).empty())
        EXPECT_EQ(result.err, "");
    else
        EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
}

// A hit of --find starts with its position, counted from 1 among the records the filter lets
// through: "Spiel" is third in the file but 1 under TYP = '2', while "Virenjäger" is 4 with an
// empty filter. Without --filter the initial filter applies, which here keeps the first two
// records; that is why finding "Spiel" then exits with 1. Status 64 stands for a refused command
// line, 2 for a catalog or filter that cannot be used.
INSTANTIATE_TEST_SUITE_P(
    Runs, CatalogTool,
    testing::Values(
        ToolCase{"summary",
                 {"DIR"},
                 0,
                 "file: DIR/programm.DBF\nrecords: 5\ncode page: cp1252\nAnwendungen: 2\n"
                 "Spiele: 1\nViren-Utilties: 1\nTop 10: 1\nSonstiges: 1\n"},
        // Named as --code-page spells its pages, also one that --create does not write.
        ToolCase{"summary_of_a_central_european_catalog",
                 {"DIR"},
                 0,
                 "file: DIR/programm.DBF\nrecords: 1\ncode page: cp1250\nAnwendungen: 1\n"
                 "Spiele: 0\nViren-Utilties: 0\nTop 10: 0\nSonstiges: 0\n",
                 "",
                 [](const CatalogDir& dir) {
                     // The language driver byte is what makes the tool report cp1250 instead of
                     // the cp1252 of the first summary.
                     dir.write(catalogWriter()
                                   .addRecord(catalogRow(QStringLiteral("Eins")))
                                   .setLanguageDriver(0xC8));
                 }},
        ToolCase{"dump_initial_filter", {"--dump", "DIR"}, 0, textLine + tableLine},
        ToolCase{"dump_every_record",
                 {"--dump", "--filter", "", "DIR"},
                 0,
                 textLine + tableLine + gameLine + virusLine + restLine},
        ToolCase{"dump_filter",
                 {"--filter", "SYSTEM <> '1' and SYSTEM <> '3'", "--dump", "DIR"},
                 0,
                 tableLine + virusLine + restLine},
        ToolCase{"find_partial_any_case", {"--find", "TAB", "DIR"}, 0, "2\t" + tableLine},
        ToolCase{"find_umlaut_any_case",
                 {"--find", "VIRENJÄ", "--filter", "", "DIR"},
                 0,
                 "4\t" + virusLine},
        ToolCase{"find_whole_misses_a_prefix", {"--find", "tab", "--whole", "DIR"}, 1, ""},
        ToolCase{"find_whole", {"--find", "tabelle", "--whole", "DIR"}, 0, "2\t" + tableLine},
        ToolCase{"find_case", {"--find", "tab", "--case", "DIR"}, 1, ""},
        ToolCase{"find_outside_the_filter", {"--find", "Spiel", "DIR"}, 1, ""},
        ToolCase{"find_in_filter",
                 {"--find", "Spiel", "--filter", "TYP = '2'", "DIR"},
                 0,
                 "1\t" + gameLine},
        ToolCase{"dump_escapes_control_characters",
                 {"--dump", "DIR"},
                 0,
                 controlLine,
                 "",
                 writeControlCatalog},
        ToolCase{"find_escapes_control_characters",
                 {"--find", "esc", "DIR"},
                 0,
                 "1\t" + controlLine,
                 "",
                 writeControlCatalog},
        ToolCase{
            "lying_count_warned",
            {"--dump", "DIR"},
            0,
            "Eins\tEins Autor\t1.0\tBeschreibung\t\\\\INSTALL\\\\SETUP.EXE\tBILD\t1\t1\tF\tF\n",
            "warning: the header counts 4 records, the file holds 1",
            [](const CatalogDir& dir) {
                // The header claims 4 records and the file holds 1. The tool goes by what the file
                // holds, warns and still exits with 0.
                dir.write(catalogWriter()
                              .addRecord(catalogRow(QStringLiteral("Eins")))
                              .setHeaderRecordCount(4));
            }},
        ToolCase{
            "truncated_last_record_warned",
            {"--dump", "DIR"},
            0,
            "Eins\tEins Autor\t1.0\tBeschreibung\t\\\\INSTALL\\\\SETUP.EXE\tBILD\t1\t1\tF\tF\n",
            "veltrana-catalog: warning: the last record is truncated (474 of 484 bytes) and left "
            "out\n",
            [](const CatalogDir& dir) {
                // One of the 11 bytes is the end marker, so the last record loses 10 and 484 - 10
                // = 474 remain. The whole record before it is still printed.
                dir.write(catalogWriter()
                              .addRecord(catalogRow(QStringLiteral("Eins")))
                              .addRecord(catalogRow(QStringLiteral("Zwei")))
                              .truncateBy(11)); // the end marker and ten bytes of "Zwei"
            }},
        ToolCase{"broken_file",
                 {"DIR"},
                 2,
                 "",
                 "column NAME: text of width 40, expected 30",
                 [](const CatalogDir& dir) {
                     // Only the width of the first column differs from a valid catalog. No record
                     // is needed, since the tool refuses the file for its columns.
                     QList<DbfWriter::Field> fields = catalogFields();
                     fields[0].length = 40;
                     DbfWriter w;
                     for (const auto& f : fields)
                         w.addField(f);
                     dir.write(w);
                 }},
        ToolCase{"missing_file", {"--dump", "DIR"}, 2, "", "programm.DBF: file not found", nullptr},
        ToolCase{"bad_filter",
                 {"--dump", "--filter", "TYP > '1'", "DIR"},
                 2,
                 "",
                 "expected = or <> after TYP"},
        ToolCase{"no_arguments", {}, 64, "", "usage: veltrana-catalog DIR"},
        ToolCase{"two_directories", {"DIR", "DIR"}, 64, "", "usage:"},
        ToolCase{"unknown_option", {"--list", "DIR"}, 64, "", "usage:"},
        ToolCase{"find_without_key", {"DIR", "--find"}, 64, "", "usage:"},
        ToolCase{"whole_without_find", {"--dump", "--whole", "DIR"}, 64, "", "usage:"},
        ToolCase{"filter_without_mode", {"--filter", "", "DIR"}, 64, "", "usage:"},
        ToolCase{"dump_and_find", {"--dump", "--find", "x", "DIR"}, 64, "", "usage:"},
        ToolCase{
            "filter_twice", {"--dump", "--filter", "", "--filter", "", "DIR"}, 64, "", "usage:"},
        ToolCase{
            "options_end_before_the_directory", {"--dump", "--", "DIR"}, 0, textLine + tableLine},
        ToolCase{"create_and_dump", {"--create", "DIR", "--dump"}, 64, "", "usage:"},
        ToolCase{"create_with_filter", {"--create", "DIR", "--filter", ""}, 64, "", "usage:"},
        ToolCase{"create_from_two_files", {"--create", "DIR", "a", "b"}, 64, "", "usage:"},
        ToolCase{"create_in_an_unknown_code_page",
                 {"--create", "DIR", "--code-page", "cp1250"},
                 64,
                 "",
                 "usage:"},
        ToolCase{"create_without_directory", {"--create"}, 64, "", "usage:"},
        ToolCase{"force_without_create", {"--force", "DIR"}, 64, "", "usage:"},
        ToolCase{"code_page_without_create",
                 {"--dump", "--code-page", "cp850", "DIR"},
                 64,
                 "",
                 "usage:"}),
    RowName());

// Both options work without a folder and exit with 0, so their text belongs on standard output and
// standard error stays empty.
TEST(CatalogTool, HelpAndVersionGoToStandardOutput)
{
    const ToolResult help = runTool({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("usage: veltrana-catalog DIR|IMAGE\n", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("Exit status: 0 done, 1 not found, 2 the catalog does not open, 64 "
                            "usage."),
              std::string::npos);
    EXPECT_NE(help.out.find("veltrana-catalog --create DIR [--code-page cp437|cp850|cp1252] "
                            "[--force] [FILE]\n"),
              std::string::npos);
    EXPECT_NE(help.out.find("  veltrana-catalog --create disc --code-page cp850 katalog.txt\n"),
              std::string::npos);
    EXPECT_EQ(help.err, "");

    const ToolResult version = runTool({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0);
    // Checks the program name alone, so a new version number does not break the test.
    EXPECT_EQ(version.out.rfind("veltrana-catalog ", 0), 0u) << version.out;
    EXPECT_EQ(version.err, "");
}

} // namespace
