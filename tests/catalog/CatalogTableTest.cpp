// The table as the windows use it: field reads, the view under filter texts, navigation with
// its flags, the key search, and the order of the notifications.
#include "catalog/CatalogError.h"
#include "generators/dbasewriter/CatalogFixture.h"
#include "tests/support/CatalogDir.h"
#include "tests/support/RowName.h"
#include "tests/support/SignalLog.h"
#include "tests/support/ViewNames.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Events = std::vector<std::string>;
using O = CatalogTable::LocateOption;

// Joins the view into one string, so a failed comparison prints the complete view and its order at
// once.
std::string names(const CatalogTable& table)
{
    return viewNames(table).join(QStringLiteral(",")).toStdString();
}

// --- Field reads -----------------------------------------------------------------------------

struct FieldCase
{
    // Becomes part of the test's name, so within a suite it has to be unique and made of letters,
    // digits and underscores.
    const char* name;
    CatalogColumn column;
    QByteArray raw;
    QString text;
    int integer;
    bool boolean;
    bool null;
};

class FieldRead : public testing::TestWithParam<FieldCase>
{};

// Replaces one column of an otherwise ordinary record by the row's raw bytes and reads it back
// through all four accessors, so that text, number, truth value and null state are checked against
// each other.
TEST_P(FieldRead, ReadsAsTheFieldObjectDoes)
{
    const FieldCase& c = GetParam();
    QList<QByteArray> raw = {"Name", "Autor", "1.0", "Text", "\\X.EXE",
                             "BILD", " 1",    " 1",  "F",    "F"};
    // The enumerator serves as an index, so the raw list has to keep the order of CatalogColumn.
    raw[static_cast<int>(c.column)] = c.raw;
    CatalogDir dir;
    dir.write(catalogWriter().addRawRecord(raw));
    CatalogTable table;
    // The empty filter lets the record through whatever its TYP is; under the default filter the
    // rows with a blank or garbled TYP would have nothing to read.
    dir.open(table, QString());

    const CatalogField& f = table.field(c.column);
    EXPECT_EQ(f.asString().toStdString(), c.text.toStdString());
    EXPECT_EQ(f.asInteger(), c.integer);
    EXPECT_EQ(f.asBoolean(), c.boolean);
    EXPECT_EQ(f.isNull(), c.null);
}

// The rows set blank apart from unreadable. A number column of blanks or stars is null with empty
// text, while "x1" and "1*" are not null and read as "0". Text loses trailing blanks and NULs but
// keeps leading ones. Text "12" gives the integer 12 yet is not true, whereas a number column is
// true for 3 and for -1. Twenty digits do not fit an int and read as 0.
INSTANTIATE_TEST_SUITE_P(
    Values, FieldRead,
    testing::Values(
        FieldCase{"text_without_trailing_blanks", CatalogColumn::Verz, "  BILD 1  ", "  BILD 1", 0,
                  false, false},
        FieldCase{"text_with_nul_padding", CatalogColumn::Pfad, QByteArray("\\A.EXE\0\0\0", 9),
                  "\\A.EXE", 0, false, false},
        FieldCase{"blank_text", CatalogColumn::Autor, "", "", 0, false, true},
        FieldCase{"number_right_aligned", CatalogColumn::System, " 3", "3", 3, true, false},
        FieldCase{"number_left_aligned", CatalogColumn::Typ, "2 ", "2", 2, true, false},
        FieldCase{"negative_number", CatalogColumn::Typ, "-1", "-1", -1, true, false},
        FieldCase{"blank_number_reads_0", CatalogColumn::System, "  ", "", 0, false, true},
        FieldCase{"star_filled_number_is_blank", CatalogColumn::System, "**", "", 0, false, true},
        FieldCase{"garbage_number_reads_0", CatalogColumn::Typ, "x1", "0", 0, false, false},
        FieldCase{"overflow_stars_among_digits", CatalogColumn::Typ, "1*", "0", 0, false, false},
        FieldCase{"text_that_is_a_number", CatalogColumn::Version, "12", "12", 12, false, false},
        FieldCase{"text_too_long_for_a_number", CatalogColumn::Pfad, "99999999999999999999",
                  "99999999999999999999", 0, false, false},
        FieldCase{"logical_true", CatalogColumn::Top, "T", "True", 1, true, false},
        FieldCase{"logical_yes", CatalogColumn::Top, "y", "True", 1, true, false},
        FieldCase{"logical_false", CatalogColumn::Setup, "n", "False", 0, false, false},
        FieldCase{"logical_unknown", CatalogColumn::Top, "?", "", 0, false, true},
        FieldCase{"logical_blank", CatalogColumn::Top, " ", "", 0, false, true}),
    RowName());

// The catalog has a record, but of TYP 2, so the view is empty while the table is open. Position
// -1 goes with both end flags set, and the fields give blanks instead of failing.
TEST(CatalogTable, EmptyViewReadsBlankEverywhere)
{
    CatalogDir dir;
    dir.write(catalogWriter().addRecord(catalogRow(QStringLiteral("Spiel"), "1", "2")));
    CatalogTable table;
    // Connected before the open, so the open's own notifications are caught: an empty view still
    // announces "reset" and "scroll".
    SignalLog log(table);
    dir.open(table); // TYP = '1': no record
    EXPECT_EQ(log.take(), (Events{"reset", "scroll"}));
    EXPECT_TRUE(table.isEmpty());
    EXPECT_EQ(table.position(), -1);
    EXPECT_TRUE(table.isBof());
    EXPECT_TRUE(table.isEof());
    for (int i = 0; i < catalogColumnCount; ++i) {
        const CatalogField& f = table.field(static_cast<CatalogColumn>(i));
        EXPECT_EQ(f.asString(), QString());
        EXPECT_EQ(f.asInteger(), 0);
        EXPECT_FALSE(f.asBoolean());
        EXPECT_TRUE(f.isNull());
    }
    // Row 0 does not exist in an empty view, and asking for it gives a null text.
    EXPECT_EQ(table.text(0, CatalogColumn::Name), QString());
}

// Needs no file: the defaults and the field objects are there before the first open, so a caller
// may look up a field or set a filter on a closed table.
TEST(CatalogTable, FieldObjectsAndSettings)
{
    CatalogTable table;
    EXPECT_EQ(table.tableName(), QStringLiteral("programm.DBF"));
    EXPECT_TRUE(table.databaseName().isEmpty());
    EXPECT_EQ(table.filter(), QStringLiteral("TYP = '1'"));
    EXPECT_TRUE(table.isFiltered());
    EXPECT_FALSE(table.isActive());

    const QStringList expected = {"NAME", "AUTOR",  "VERSION", "BESCHR", "PFAD",
                                  "VERZ", "SYSTEM", "TYP",     "SETUP",  "TOP"};
    // Only the text columns report their width. The number and logical columns report 0, although
    // they take two bytes and one byte in the file.
    const int sizes[] = {30, 30, 5, 254, 128, 30, 0, 0, 0, 0};
    for (int i = 0; i < catalogColumnCount; ++i) {
        const CatalogField& f = table.field(static_cast<CatalogColumn>(i));
        EXPECT_EQ(f.fieldName(), expected[i]);
        EXPECT_EQ(f.size(), sizes[i]);
        // Compares addresses: the lookup ignores case and returns the very object that field()
        // gives, not a copy.
        EXPECT_EQ(table.findField(expected[i].toLower()), &f);
    }
    EXPECT_EQ(table.field(CatalogColumn::Typ).kind(), CatalogField::Kind::SmallInt);
    EXPECT_EQ(table.field(CatalogColumn::Top).kind(), CatalogField::Kind::Boolean);
    EXPECT_EQ(table.findField(QStringLiteral("PREIS")), nullptr);
}

TEST(CatalogTable, ClosingEmptiesTheViewAndTellsTheControls)
{
    CatalogDir dir;
    dir.write(catalogWriter().addRecord(catalogRow(QStringLiteral("Eins"))));
    CatalogTable table;
    dir.open(table);
    // Connected after the open, so the log holds what close() itself sends: a "reset" without the
    // "scroll" that follows an open.
    SignalLog log(table);
    table.close();
    EXPECT_EQ(log.take(), Events{"reset"});
    EXPECT_FALSE(table.isActive());
    EXPECT_EQ(table.viewCount(), 0);
    EXPECT_EQ(table.position(), -1);
    EXPECT_EQ(table.field(CatalogColumn::Name).asString(), QString());
    // On a closed table a move returns 0 and a search returns false, both without a notification,
    // so callers need not ask isActive() first.
    EXPECT_EQ(table.moveBy(1), 0);
    EXPECT_FALSE(table.locate(QStringLiteral("NAME"), QStringLiteral("Eins"), {}));
    EXPECT_EQ(log.take(), Events{});
    dir.open(table); // opens again after a close
    EXPECT_EQ(table.field(CatalogColumn::Name).asString(), QStringLiteral("Eins"));
}

// --- The view under filter texts -------------------------------------------------------------

// Name, SYSTEM, TYP, TOP; blank SYSTEM and TYP are written as blanks.
void writeMixedCatalog(const CatalogDir& dir)
{
    // Numbered among the undeleted records, Dos-Tool is 0, Win-Spiel 1, W95-Tool 2, Ohne-System 3
    // and Ohne-Typ 4. Geloescht is marked deleted and takes no number, so OS2-Virus is 5 and
    // Sonstiges 6. The tests on filters and record numbers count on this order.
    DbfWriter w = catalogWriter();
    w.addRecord(catalogRow("Dos-Tool", "1", "1", "F"))
        .addRecord(catalogRow("Win-Spiel", "2", "2", "T"))
        .addRecord(catalogRow("W95-Tool", "3", "1", "T"))
        .addRecord(catalogRow("Ohne-System", "", "1", "F"))
        .addRecord(catalogRow("Ohne-Typ", "3", "", "T"))
        .addRecord(catalogRow("Geloescht", "1", "1", "T"))
        .markLastDeleted()
        .addRecord(catalogRow("OS2-Virus", "7", "3", "F"))
        .addRecord(catalogRow("Sonstiges", "2", "4", "?"));
    dir.write(w);
}

struct ViewCase
{
    const char* name;
    QString filter;
    const char* view;
};

class FilteredView : public testing::TestWithParam<ViewCase>
{};

// Opens with the default filter and then changes it, so the view under test comes from refiltering
// an open table. The position has to be the first record, or -1 if nothing passes.
TEST_P(FilteredView, HoldsTheRecordsThatPassInStoredOrder)
{
    CatalogDir dir;
    writeMixedCatalog(dir);
    CatalogTable table;
    dir.open(table);
    table.setFilter(GetParam().filter);
    EXPECT_EQ(names(table), GetParam().view);
    EXPECT_EQ(table.position(), table.isEmpty() ? -1 : 0);
}

// A blank number compares as 0. Ohne-System therefore passes SYSTEM <> '1' and so on, and Ohne-Typ
// is found by TYP = '0' but by none of the categories. An unknown logical such as the "?" of
// Sonstiges counts as not true, so it fails TOP = 'true' and passes TOP <> 'true'. Geloescht would
// pass the initial filter but appears in no view.
INSTANTIATE_TEST_SUITE_P(
    Filters, FilteredView,
    testing::Values(
        ViewCase{"initial", "TYP = '1'", "Dos-Tool,W95-Tool,Ohne-System"},
        ViewCase{"empty_text_every_record", "",
                 "Dos-Tool,Win-Spiel,W95-Tool,Ohne-System,Ohne-Typ,OS2-Virus,Sonstiges"},
        ViewCase{"top_of_any_category", "TOP = 'true'", "Win-Spiel,W95-Tool,Ohne-Typ"},
        ViewCase{"platform_exclusions_keep_blank_and_other_codes",
                 "SYSTEM <> '1' and SYSTEM <> '2' and SYSTEM <> '3'", "Ohne-System,OS2-Virus"},
        ViewCase{"blank_typ_is_in_no_category", "SYSTEM <> '1' and TYP = '1'",
                 "W95-Tool,Ohne-System"},
        ViewCase{"blank_compares_as_zero", "TYP = '0'", "Ohne-Typ"},
        ViewCase{"exclusion_with_top", "SYSTEM <> '1' and SYSTEM <> '2' and TOP = 'true'",
                 "W95-Tool,Ohne-Typ"},
        ViewCase{"unknown_logical_is_not_true", "TOP <> 'true'",
                 "Dos-Tool,Ohne-System,OS2-Virus,Sonstiges"},
        ViewCase{"nothing_passes", "TYP = '9'", ""},
        ViewCase{"column_names_in_any_case", "typ = '4' and top <> 'true'", "Sonstiges"}),
    RowName());

// A record named by its number among the undeleted ones, as the collection's index keeps it.
struct RecordCase
{
    const char* name;
    QString filter;
    int record;
    const char* current; // nullptr: the view leaves it out and nothing moves
};

class GoToRecord : public testing::TestWithParam<RecordCase>
{};

TEST_P(GoToRecord, FindsTheRecordByItsNumberWithinTheView)
{
    const RecordCase& c = GetParam();
    CatalogDir dir;
    writeMixedCatalog(dir);
    CatalogTable table;
    dir.open(table);
    table.setFilter(c.filter);
    const int before = table.position();
    SignalLog log(table);

    EXPECT_EQ(table.goToRecord(c.record), c.current != nullptr);
    if (c.current) {
        EXPECT_EQ(table.field(CatalogColumn::Name).asString(), QString::fromUtf8(c.current));
        // A jump reports "found", not "moved", and does so even if the record was current already,
        // as in the row for record 0.
        EXPECT_EQ(log.take(), (Events{"found", "scroll"}));
    } else {
        EXPECT_EQ(table.position(), before);
        EXPECT_EQ(log.take(), Events{});
    }
}

// The number belongs to the file, not to the view: under TYP = '1' record 3 is Ohne-System, which
// stands at view position 2. A number outside the file, or one the filter leaves out, is refused
// without moving.
INSTANTIATE_TEST_SUITE_P(
    Records, GoToRecord,
    testing::Values(RecordCase{"first", "", 0, "Dos-Tool"},
                    RecordCase{"after_a_deleted_one", "", 5, "OS2-Virus"},
                    RecordCase{"last", "", 6, "Sonstiges"},
                    RecordCase{"within_a_filtered_view", "TYP = '1'", 3, "Ohne-System"},
                    RecordCase{"left_out_by_the_filter", "TYP = '1'", 1, nullptr},
                    RecordCase{"beyond_the_last", "", 7, nullptr},
                    RecordCase{"negative", "", -1, nullptr}),
    RowName());

TEST(CatalogTable, SettingTheFilterResetsToTheFirstRecordEveryTime)
{
    CatalogDir dir;
    writeMixedCatalog(dir);
    CatalogTable table;
    SignalLog log(table);
    dir.open(table);
    EXPECT_EQ(log.take(), (Events{"reset", "scroll"}));
    // Leaves the first record, so that the return to position 0 below shows a real reset; the
    // take() after it discards the events of this move.
    table.moveBy(2);
    log.take();

    table.setFilter(QStringLiteral("TYP = '1'")); // the same text again
    EXPECT_EQ(log.take(), (Events{"reset", "scroll"}));
    EXPECT_EQ(table.position(), 0);
    EXPECT_TRUE(table.isBof());
    EXPECT_FALSE(table.isEof());

    table.setFilter(QStringLiteral("TYP = '9'"));
    EXPECT_EQ(log.take(), (Events{"reset", "scroll"}));
    EXPECT_TRUE(table.isEmpty());
    EXPECT_EQ(table.field(CatalogColumn::Typ).asInteger(), 0);
}

// With filtering off the view holds the seven undeleted records. A new text is then only stored,
// and view, position and log stay as they are until setFiltered(true) applies it.
TEST(CatalogTable, FilterSetWhileFilteringIsOffWaitsForFilteringOn)
{
    CatalogDir dir;
    writeMixedCatalog(dir);
    CatalogTable table;
    SignalLog log(table);
    dir.open(table);
    log.take();
    table.setFiltered(false);
    EXPECT_EQ(log.take(), (Events{"reset", "scroll"}));
    EXPECT_EQ(table.viewCount(), 7);
    // Position 3 is away from the start, so an unwanted rebuild of the view would show itself as a
    // jump back to 0.
    table.moveBy(3);
    log.take();

    table.setFilter(QStringLiteral("TYP = '4'"));
    EXPECT_EQ(log.take(), Events{});
    EXPECT_EQ(table.viewCount(), 7);
    EXPECT_EQ(table.position(), 3);
    EXPECT_EQ(table.filter(), QStringLiteral("TYP = '4'"));

    table.setFiltered(true);
    EXPECT_EQ(log.take(), (Events{"reset", "scroll"}));
    EXPECT_EQ(names(table), "Sonstiges");

    table.setFiltered(true); // unchanged setting: read anew all the same
    EXPECT_EQ(log.take(), (Events{"reset", "scroll"}));
}

// The comparison ">" is not accepted. The exception has to come before anything is changed: the
// old text, the position and the view remain, and no control is told to redraw.
TEST(CatalogTable, RejectedFilterTextChangesNothing)
{
    CatalogDir dir;
    writeMixedCatalog(dir);
    CatalogTable table;
    SignalLog log(table);
    dir.open(table);
    table.moveBy(1);
    log.take();
    EXPECT_THROW(table.setFilter(QStringLiteral("TYP > '1'")), FilterError);
    EXPECT_EQ(table.filter(), QStringLiteral("TYP = '1'"));
    EXPECT_EQ(table.position(), 1);
    EXPECT_EQ(log.take(), Events{});
}

// --- Navigation ------------------------------------------------------------------------------

struct Step
{
    const char* op; // "first", "last", or a distance for moveBy
    // The distance really travelled, with its sign; 0 for first() and last(), which return
    // nothing.
    int returned;
    int position;
    bool bof;
    bool eof;
    // What this step alone sends, because the log is emptied after each step.
    Events events;
};

TEST(CatalogTable, NavigationKeepsTheFlagsOfAClassicDataSet)
{
    CatalogDir dir;
    writeMixedCatalog(dir);
    CatalogTable table;
    dir.open(table); // three records: Dos-Tool, W95-Tool, Ohne-System
    SignalLog log(table);
    // The steps build on one another, so their order matters. A flag is set when a move runs past
    // an end, not when it lands on the end record: +1 from position 1 reaches 2 without Eof, and
    // the next +1 travels 0, sets Eof and still sends "moved:0". A further step in a flagged
    // direction sends nothing. In contrast, first() and last() set their flag at once. A move is
    // cut at the ends, so +6 from position 0 returns 2.
    const Step steps[] = {
        {"-1", 0, 0, true, false, {}}, // already flagged at the start
        {"+1", 1, 1, false, false, {"moved:1", "scroll"}},
        {"-1", -1, 0, false, false, {"moved:-1", "scroll"}},
        {"-1", 0, 0, true, false, {"moved:0", "scroll"}}, // runs into the start
        {"-1", 0, 0, true, false, {}},
        {"+6", 2, 2, false, true, {"moved:2", "scroll"}}, // runs into the end
        {"+1", 0, 2, false, true, {}},
        {"-6", -2, 0, true, false, {"moved:-2", "scroll"}},
        {"last", 0, 2, false, true, {"moved:2", "scroll"}},
        {"-1", -1, 1, false, false, {"moved:-1", "scroll"}},
        {"+1", 1, 2, false, false, {"moved:1", "scroll"}},
        {"+1", 0, 2, false, true, {"moved:0", "scroll"}}, // from the last record, not yet Eof
        {"first", 0, 0, true, false, {"moved:-2", "scroll"}},
        {"0", 0, 0, true, false, {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string("step ") + s.op);
        int returned = 0;
        if (std::string(s.op) == "first")
            table.first();
        else if (std::string(s.op) == "last")
            table.last();
        else
            returned = table.moveBy(std::stoi(s.op));
        EXPECT_EQ(returned, s.returned);
        EXPECT_EQ(table.position(), s.position);
        EXPECT_EQ(table.isBof(), s.bof);
        EXPECT_EQ(table.isEof(), s.eof);
        EXPECT_EQ(log.take(), s.events);
        // The field objects have to follow the current record, so they are compared with the text
        // read directly from that row.
        EXPECT_EQ(table.field(CatalogColumn::Name).asString(),
                  table.text(s.position, CatalogColumn::Name));
    }
}

// Both flags are set from the start, so a step in either direction counts as already blocked: it
// returns 0 and sends no "moved:0".
TEST(CatalogTable, EmptyViewIsAtBothEndsAndDoesNotMove)
{
    CatalogDir dir;
    writeMixedCatalog(dir);
    CatalogTable table;
    dir.open(table, QStringLiteral("TYP = '9'"));
    SignalLog log(table);
    EXPECT_EQ(table.moveBy(1), 0);
    EXPECT_EQ(table.moveBy(-1), 0);
    EXPECT_EQ(log.take(), Events{});
    EXPECT_TRUE(table.isBof());
    EXPECT_TRUE(table.isEof());
    EXPECT_EQ(table.position(), -1);
}

// --- Key search ------------------------------------------------------------------------------

void writeNamesCatalog(const CatalogDir& dir)
{
    // Under TYP = '1' the view positions are Zeta 0, Ärger im Büro 1, alpha 2, Alphabet 3, Alpha
    // 4, Stern* 5 and the empty name 6. The two records of TYP 2 drop out, the thirty digits are
    // 7, and the Programm names are 8 to 11. The expected positions of the key search refer to
    // these.
    DbfWriter w = catalogWriter();
    for (const char* name : {"Zeta", "Ärger im Büro", "alpha", "Alphabet", "Alpha", "Stern*", ""})
        w.addRecord(catalogRow(QString::fromUtf8(name)));
    w.addRecord(catalogRow(QStringLiteral("Alpha Spiel"), "1", "2"));
    w.addRecord(catalogRow(QStringLiteral("Nur Spiel"), "1", "2"));
    w.addRecord(catalogRow(QStringLiteral("123456789012345678901234567890")));
    // Names that agree in their first bytes and differ only further on.
    for (const char* name : {"Programm 10", "Programm Übersicht", "Programm  2", "Programm 1 Plus"})
        w.addRecord(catalogRow(QString::fromUtf8(name)));
    dir.write(w);
}

struct LocateCase
{
    const char* name;
    QString key;
    CatalogTable::LocateOptions options;
    int found; // view position, -1 when nothing is found
};

class KeySearch : public testing::TestWithParam<LocateCase>
{};

TEST_P(KeySearch, FindsTheFirstMatchInViewOrder)
{
    const LocateCase& c = GetParam();
    CatalogDir dir;
    writeNamesCatalog(dir);
    CatalogTable table;
    dir.open(table);
    // Starts away from both ends, so a failed search can be seen to leave the position at 3. Where
    // the match itself is at 3, the "found" event tells the two apart.
    table.moveBy(3);
    SignalLog log(table);

    const bool found = table.locate(QStringLiteral("NAME"), c.key, c.options);
    EXPECT_EQ(found, c.found >= 0);
    if (found) {
        EXPECT_EQ(table.position(), c.found);
        EXPECT_EQ(log.take(), (Events{"found", "scroll"}));
        // A hit clears both flags even on the first or last record: Zeta is at position 0 and
        // still does not report Bof.
        EXPECT_FALSE(table.isBof());
        EXPECT_FALSE(table.isEof());
    } else {
        EXPECT_EQ(table.position(), 3);
        EXPECT_EQ(log.take(), Events{});
    }
}

const CatalogTable::LocateOptions both = O::CaseInsensitive | O::PartialKey;

// The first match in view order wins, not the closest one: "alph" ignoring case stops at alpha, 2,
// while with case it goes on to Alphabet, 3. "programm 1 p" has to pass over Programm 10 and
// reaches 11. An empty key matches only the empty name, even as a partial key. A key of 31
// characters exceeds the column and finds nothing, and neither does one with a character the code
// page lacks.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeySearch,
    testing::Values(
        LocateCase{"whole_and_case_exact", "Alpha", {}, 4},
        LocateCase{"whole_misses_other_case", "ALPHA", {}, -1},
        LocateCase{"whole_ignoring_case", "ALPHA", O::CaseInsensitive, 2},
        LocateCase{"partial_respects_case", "Alph", O::PartialKey, 3},
        LocateCase{"partial_ignoring_case", "alph", both, 2},
        LocateCase{"whole_needs_the_whole_value", "Alph", O::CaseInsensitive, -1},
        LocateCase{"umlaut_in_any_case", "ärger im", both, 1},
        LocateCase{"umlaut_case_counts_without_option", "ärger im", O::PartialKey, -1},
        LocateCase{"asterisk_is_ordinary", "Stern*", {}, 5},
        LocateCase{"asterisk_no_wildcard", "St*", both, -1},
        LocateCase{"empty_key_only_empty_name", "", both, 6},
        LocateCase{"empty_key_whole", "", {}, 6},
        LocateCase{"never_outside_the_view", "Nur Spiel", both, -1},
        LocateCase{"thirty_characters", "123456789012345678901234567890", {}, 7},
        LocateCase{"more_than_thirty_characters", "1234567890123456789012345678901", both, -1},
        LocateCase{"character_outside_the_code_page", "Alpha\u4E00", both, -1},
        LocateCase{"trailing_blank_of_the_value_is_padding", "Zeta ", {}, 0},
        LocateCase{"common_first_bytes_partial", "programm 1 p", both, 11},
        LocateCase{"common_first_bytes_umlaut_in_any_case", "PROGRAMM ÜBER", both, 9},
        LocateCase{"common_first_bytes_umlaut_case_counts", "Programm über", O::PartialKey, -1},
        LocateCase{"common_first_bytes_inner_blanks", "Programm  2", {}, 10},
        LocateCase{"common_first_bytes_inner_blank_of_key_only", "Programm 2", both, -1},
        LocateCase{"common_first_bytes_nothing", "Programm 3", both, -1}),
    RowName());

// The same NAME as read, padded with NULs by one writer and with blanks by another: the key
// search finds the first of them in view order, whatever the key's trailing blanks.
class PaddedKey : public testing::TestWithParam<LocateCase>
{};

// The view holds Zetax at 0, Zeta padded with NULs at 1, Zeta padded with blanks at 2, and a name
// with a NUL in its middle at 3. The search starts from 3, so that a miss leaves 3 and a hit moves
// to 0 or 1.
TEST_P(PaddedKey, NulAndBlankPaddingCompareAlike)
{
    const LocateCase& c = GetParam();
    QList<QByteArray> raw = {"", "Autor", "1.0", "Text", "\\X.EXE", "BILD", " 1", " 1", "F", "F"};
    DbfWriter w = catalogWriter();
    raw[0] = "Zetax";
    w.addRawRecord(raw);
    // Four letters and 26 NULs fill the 30 bytes of the column, leaving no room for blanks from
    // the writer.
    raw[0] = QByteArray("Zeta") + QByteArray(26, '\0');
    w.addRawRecord(raw);
    raw[0] = "Zeta";
    w.addRawRecord(raw);
    // The length is given because the literal has a NUL inside; without it the array would end
    // after "Zeta".
    raw[0] = QByteArray("Zeta\0x", 6);
    w.addRawRecord(raw);
    CatalogDir dir;
    dir.write(w);
    CatalogTable table;
    dir.open(table);
    table.moveBy(3);

    EXPECT_EQ(table.locate(QStringLiteral("NAME"), c.key, c.options), c.found >= 0);
    EXPECT_EQ(table.position(), c.found >= 0 ? c.found : 3);
}

// As a partial key "Zeta" matches Zetax at 0, but "Zeta " does not, because its blank has to meet
// padding, so it finds 1. "Zeta x" finds nothing, since a NUL followed by more text is no padding.
// "Zeta" with 27 blanks is 31 characters long, one more than the column, and fails although the
// excess is blank.
INSTANTIATE_TEST_SUITE_P(
    Keys, PaddedKey,
    testing::Values(LocateCase{"whole", "Zeta", {}, 1}, LocateCase{"whole_blank", "Zeta ", {}, 1},
                    LocateCase{"whole_two_blanks", "Zeta  ", {}, 1},
                    LocateCase{"any_case", "ZETA", O::CaseInsensitive, 1},
                    LocateCase{"any_case_blank", "ZETA ", O::CaseInsensitive, 1},
                    LocateCase{"partial", "Zeta", O::PartialKey, 0},
                    LocateCase{"partial_blank", "Zeta ", O::PartialKey, 1},
                    LocateCase{"both", "zeta", both, 0}, LocateCase{"both_blank", "zeta ", both, 1},
                    LocateCase{"nul_inside_is_no_padding", "Zeta x", both, -1},
                    LocateCase{"blank_beyond_the_width", "Zeta" + QString(27, u' '), {}, -1}),
    RowName());

// A search covers what the view holds: Nur Spiel has TYP 2 and is found only once filtering is
// off. The column name may be in any case, but an unknown column throws instead of returning
// false.
TEST(CatalogTable, KeySearchSeesTheWholeFileWhileFilteringIsOff)
{
    CatalogDir dir;
    writeNamesCatalog(dir);
    CatalogTable table;
    dir.open(table);
    EXPECT_FALSE(table.locate(QStringLiteral("NAME"), QStringLiteral("Nur"), both));
    table.setFiltered(false);
    EXPECT_TRUE(table.locate(QStringLiteral("name"), QStringLiteral("Nur"), both));
    EXPECT_EQ(table.field(CatalogColumn::Typ).asInteger(), 2);
    EXPECT_THROW(table.locate(QStringLiteral("PREIS"), QStringLiteral("x"), both), CatalogError);
}

// --- A file that shrinks while it is open ----------------------------------------------------

// 300 records span three of the file's read blocks (484-byte records, about 64 KiB a block).
constexpr int shrinkingRecords = 300;

struct ShrinkCase
{
    const char* name;
    qint64 size;       // the file cut to this many bytes; -1 for the middle of record 151
    const char* read;  // "field", "name search" or "scan"
    int failingRecord; // named by the message (1-based); 0 for any
};

class ShrinkingFile : public testing::TestWithParam<ShrinkCase>
{};

// Opens a whole file, cuts it behind the table's back and reads on in one of three ways. The first
// read has to throw with both file sizes in the message. The same read afterwards gives blanks, so
// a repaint does not raise the error again and again.
TEST_P(ShrinkingFile, ReadErrorIsAnErrorOfTheTableOnceAndWhatWasReadStays)
{
    const ShrinkCase& c = GetParam();
    CatalogDir dir;
    DbfWriter w = catalogWriter();
    for (int i = 0; i < shrinkingRecords; ++i)
        w.addRecord(catalogRow(QStringLiteral("Programm %1").arg(i)));
    dir.write(w);
    // The header is what remains of the file after the 300 records and the single end mark byte
    // are taken off.
    const qint64 headerLength = w.toBytes().size() - 1 - shrinkingRecords * catalogRecordLength();
    CatalogTable table;
    dir.open(table, QString());
    const qint64 openedSize = QFileInfo(dir.file()).size();
    // Besides checking the name, this loads the first block before the cut. 64 KiB hold 135 whole
    // records of 484 bytes, so records 1 to 135 stay readable and the first one to fail in a scan
    // is 136.
    ASSERT_EQ(table.text(0, CatalogColumn::Name), QStringLiteral("Programm 0"));

    // The cut falls 100 bytes into record 151, behind 150 whole records, which take 150 * 484 =
    // 72600 bytes after the header.
    const qint64 size = c.size >= 0 ? c.size : headerLength + 150 * catalogRecordLength() + 100;
    ASSERT_TRUE(QFile::resize(dir.file(), size));
    const std::string readName = c.read;
    // A field read goes straight to the last record, the name search looks for the last name, and
    // the scan looks in PFAD for a value no record has, so it has to pass through the records in
    // turn.
    const auto read = [&] {
        if (readName == "field")
            return table.text(shrinkingRecords - 1, CatalogColumn::Name);
        if (readName == "name search")
            table.locate(QStringLiteral("NAME"), QStringLiteral("programm 299"), both);
        else
            table.locate(QStringLiteral("PFAD"), QStringLiteral("nirgends"), both);
        return table.text(table.position(), CatalogColumn::Name);
    };
    try {
        read();
        ADD_FAILURE() << "no error";
    } catch (const CatalogError& e) {
        const QString record =
            c.failingRecord > 0 ? QString::number(c.failingRecord) : QStringLiteral("\\d+");
        // The path is escaped because a temporary directory may contain characters with a meaning
        // in the pattern.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^%1: record %2 cannot be read: the file "
                                                      "now has %3 bytes, it had %4 when it was "
                                                      "opened$")
                                           .arg(QRegularExpression::escape(dir.file()), record)
                                           .arg(size)
                                           .arg(openedSize))
                        .match(QString::fromStdString(e.what()))
                        .hasMatch())
            << e.what();
    }

    // Reported once: the same read again, as the next repaint makes it, goes on with blanks,
    // and what was read before still reads.
    EXPECT_NO_THROW(read());
    EXPECT_EQ(table.text(shrinkingRecords - 1, CatalogColumn::Name), QString());
    EXPECT_EQ(table.text(0, CatalogColumn::Name), QStringLiteral("Programm 0"));
    if (c.size < 0) {
        // Row 149 is the last whole record and still reads. The next row has its first 100 bytes
        // in the file, the name among them, yet it reads blank: a record that is only partly there
        // counts as unreadable.
        EXPECT_EQ(table.text(149, CatalogColumn::Name), QStringLiteral("Programm 149"));
        EXPECT_EQ(table.text(150, CatalogColumn::Name), QString());
    }
    EXPECT_EQ(QFileInfo(dir.file()).size(), size); // nothing written
}

// With 0 or 20 bytes left, the scan fails at the first record of the second block, 136. With the
// cut in record 151 it still gets 136 to 150 from that block and fails at 151.
INSTANTIATE_TEST_SUITE_P(
    Cuts, ShrinkingFile,
    testing::Values(ShrinkCase{"empty_field", 0, "field", shrinkingRecords},
                    ShrinkCase{"empty_name_search", 0, "name search", 0},
                    ShrinkCase{"empty_scan", 0, "scan", 136},
                    ShrinkCase{"mid_header_field", 20, "field", shrinkingRecords},
                    ShrinkCase{"mid_header_name_search", 20, "name search", 0},
                    ShrinkCase{"mid_header_scan", 20, "scan", 136},
                    ShrinkCase{"mid_record_field", -1, "field", shrinkingRecords},
                    ShrinkCase{"mid_record_name_search", -1, "name search", 0},
                    ShrinkCase{"mid_record_scan", -1, "scan", 151}),
    RowName());

// The file cut while the open reads its records: the message says where the read stopped and,
// for a file of its own, how long the file is now; the length at the open is only the past.
struct CutWhileReadingCase
{
    const char* name;
    qint64 size;      // the file cut to this many bytes
    bool throughDisc; // read through a byte source, as a catalog inside a disc image is
};

// Rows of the tables print as their names in failure messages.
using rowprinting::PrintTo;

class CutWhileReading : public testing::TestWithParam<CutWhileReadingCase>
{};

// Opens with only the first records read, cuts the file, and then asks for something that needs
// the rest. Both cuts remove everything from the point where the rest begins, so the read stops
// exactly there.
TEST_P(CutWhileReading, NamesWhereTheReadStoppedAndTheSizeNow)
{
    const CutWhileReadingCase& c = GetParam();
    // Fifty records more than the open reads at once, so that something is left to be read after
    // the cut.
    const int records = CatalogTable::firstRecords + 50;
    CatalogDir dir;
    DbfWriter w = catalogWriter();
    for (int i = 0; i < records; ++i)
        w.addRecord(catalogRow(QStringLiteral("Programm %1").arg(i)));
    dir.write(w);
    const qint64 headerLength = w.toBytes().size() - 1 - qint64{records} * catalogRecordLength();
    const qint64 openedSize = QFileInfo(dir.file()).size();
    CatalogTable table;
    table.setDatabaseName(dir.path());
    table.setFilter(QString());
    if (c.throughDisc) {
        const QString path = dir.file();
        table.setSourceOpener([path](const QString&) {
            ByteSource source;
            source.name = QStringLiteral("<disc>/programm.DBF");
            // The size is taken once, at the open, and is the only length the table learns from a
            // source. That is why the expected message for a disc names no present size.
            source.size = QFileInfo(path).size();
            source.read = [path](char* into, qint64 size, qint64 offset) -> qint64 {
                // The file is opened anew for each read, so the source meets the shortened file; a
                // failed open or seek counts as zero bytes read.
                QFile file(path);
                if (!file.open(QIODevice::ReadOnly) || !file.seek(offset))
                    return 0;
                return file.read(into, size);
            };
            return source;
        });
    }
    table.open(CatalogTable::RecordReading::FirstRecordsFirst);
    // The cut comes before the rest is touched, because its reading waits until it is started or
    // needed.
    ASSERT_TRUE(QFile::resize(dir.file(), c.size));

    // The first byte behind the records that were read at the open, which is where reading the
    // rest begins.
    const qint64 stop = headerLength + qint64{CatalogTable::firstRecords} * catalogRecordLength();
    const QString expected =
        c.throughDisc ? QStringLiteral("<disc>/programm.DBF: the read stopped at byte %1 of the "
                                       "%2 bytes the file had when it was opened")
                            .arg(stop)
                            .arg(openedSize)
                      : QStringLiteral("%1: the read stopped at byte %2: the file now has %3 "
                                       "bytes, it had %4 when it was opened")
                            .arg(dir.file())
                            .arg(stop)
                            .arg(c.size)
                            .arg(openedSize);
    try {
        table.last(); // waits for the rest of the records
        ADD_FAILURE() << "no error";
    } catch (const CatalogError& e) {
        EXPECT_EQ(std::string(e.what()), expected.toStdString());
    }
}

INSTANTIATE_TEST_SUITE_P(Cuts, CutWhileReading,
                         testing::Values(CutWhileReadingCase{"Empty", 0, false},
                                         CutWhileReadingCase{"HundredBytes", 100, false},
                                         CutWhileReadingCase{"EmptyOnDisc", 0, true},
                                         CutWhileReadingCase{"HundredBytesOnDisc", 100, true}),
                         RowName());

// --- Records read on a thread ----------------------------------------------------------------

// The first records fill the view at open; the rest come in on a thread. The catalog's first
// part has no entry of TYP 1, so what the view holds tells which part was read.
constexpr int firstPart = CatalogTable::firstRecords;
// Large against the few records a test looks at, so positions such as 7, 10 or 2999 fall well
// inside the rest or at its very end.
constexpr int restPart = 3000;

QString restName(int i)
{
    return QStringLiteral("Spaet %1").arg(i);
}

// Writes the catalog; `damagedRecord` (0-based, or -1) gets a flag byte that is neither
// ' ' nor '*'.
void writeLargeCatalog(const CatalogDir& dir, int damagedRecord = -1)
{
    // The first part gets TYP 2 and the rest TYP 1. Under the default filter the view is empty
    // until the rest has joined, and under TYP = '2' it holds the first part alone.
    QList<CatalogEntry> entries;
    for (int i = 0; i < firstPart + restPart; ++i) {
        CatalogEntry entry;
        entry.name = i < firstPart ? QStringLiteral("Frueh %1").arg(i) : restName(i - firstPart);
        entry.typ = i < firstPart ? 2 : 1;
        entries.append(entry);
    }
    writeCatalog(dir.file(), entries);
    if (damagedRecord < 0)
        return;
    QFile file(dir.file());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray head = file.read(12);
    // Bytes 8 and 9 of a DBF file hold the header length, low byte first: 0x61 and 0x01 give 97 +
    // 256 = 353. The casts keep bytes from 0x80 up from turning negative.
    const int headerLength = static_cast<quint8>(head[8]) | static_cast<quint8>(head[9]) << 8;
    // The flag is the first byte of a record, so the offset needs nothing added. Opening for
    // reading and writing keeps the other bytes of the file.
    ASSERT_TRUE(file.seek(headerLength + qint64{damagedRecord} * catalogRecordLength()));
    file.write("X", 1);
}

void openFirstRecordsFirst(const CatalogDir& dir, CatalogTable& table)
{
    // The filter keeps its default, TYP = '1', on which the expected view counts of these tests
    // rest.
    table.setDatabaseName(dir.path());
    table.open(CatalogTable::RecordReading::FirstRecordsFirst);
}

TEST(FirstRecordsFirst, OpenShowsTheFirstRecordsAndTheRestJoinsFromTheStart)
{
    CatalogDir dir;
    writeLargeCatalog(dir);
    CatalogTable table;
    openFirstRecordsFirst(dir, table);
    EXPECT_TRUE(table.isReadingRecords());
    // None of the records read so far has TYP 1, so the view is empty although recordCount()
    // already reports the first part.
    EXPECT_EQ(table.viewCount(), 0);
    EXPECT_EQ(table.recordCount(), firstPart);

    SignalLog log(table);
    table.waitForRecords();
    EXPECT_FALSE(table.isReadingRecords());
    // Joining rebuilds the view, so it looks to the controls like an open and ends on the first
    // record.
    EXPECT_EQ(log.take(), (Events{"reset", "scroll"}));
    EXPECT_EQ(table.viewCount(), restPart);
    EXPECT_EQ(table.recordCount(), firstPart + restPart);
    EXPECT_EQ(table.position(), 0);
    EXPECT_EQ(table.field(CatalogColumn::Name).asString(), restName(0));
    table.waitForRecords(); // nothing more to join
    EXPECT_EQ(log.take(), Events{});
}

// Whatever moves the current record, searches or changes the view sees the whole catalog.
struct WaitingCase
{
    const char* name;
    std::function<void(CatalogTable&)> act;
    QString current;
};

class WaitsForTheRest : public testing::TestWithParam<WaitingCase>
{};

// Each call is made straight after the open, while the view is still empty. It can give the
// expected record only if it first joins the rest and then acts on the complete view.
TEST_P(WaitsForTheRest, BeforeItActs)
{
    const WaitingCase& c = GetParam();
    CatalogDir dir;
    writeLargeCatalog(dir);
    CatalogTable table;
    openFirstRecordsFirst(dir, table);
    c.act(table);
    EXPECT_FALSE(table.isReadingRecords());
    EXPECT_EQ(table.field(CatalogColumn::Name).asString(), c.current);
}

// moveBy(1) joins first, which puts the table on Spaet 0, and then moves to Spaet 1. Record
// firstPart + 7 is Spaet 7, because record numbers count from the start of the file. A filter for
// TYP 2, or none at all, leads back to Frueh 0.
INSTANTIATE_TEST_SUITE_P(
    Calls, WaitsForTheRest,
    testing::Values(
        WaitingCase{"move_by", [](CatalogTable& opened) { opened.moveBy(1); }, restName(1)},
        WaitingCase{"last", [](CatalogTable& opened) { opened.last(); }, restName(restPart - 1)},
        WaitingCase{"locate",
                    [](CatalogTable& opened) {
                        EXPECT_TRUE(opened.locate(CatalogColumn::Name, restName(2999), {}));
                    },
                    restName(2999)},
        WaitingCase{"go_to_record",
                    [](CatalogTable& opened) { EXPECT_TRUE(opened.goToRecord(firstPart + 7)); },
                    restName(7)},
        WaitingCase{"filter_text",
                    [](CatalogTable& opened) {
                        opened.setFilter(QStringLiteral("TYP = '2'"));
                        EXPECT_EQ(opened.viewCount(), firstPart);
                    },
                    QStringLiteral("Frueh 0")},
        WaitingCase{"filtering_off",
                    [](CatalogTable& opened) {
                        opened.setFiltered(false);
                        EXPECT_EQ(opened.viewCount(), firstPart + restPart);
                    },
                    QStringLiteral("Frueh 0")}),
    RowName());

// A damaged record among the rest: the open has succeeded, the join reports the record once,
// and the records before it are in the view.
TEST(FirstRecordsFirst, DamagedRecordOfTheRestIsReportedOnceWhenJoined)
{
    CatalogDir dir;
    // Record firstPart + 10, counted from 0, is the eleventh of the rest, so ten good ones of TYP
    // 1 stand before it. The message counts from 1 and therefore names firstPart + 11.
    writeLargeCatalog(dir, firstPart + 10);
    CatalogTable table;
    ASSERT_NO_THROW(openFirstRecordsFirst(dir, table));
    try {
        // The join throws before the move is made, so the position below is 0 and not 1.
        table.moveBy(1);
        FAIL() << "no error";
    } catch (const CatalogError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(
            QStringLiteral("record %1 (byte").arg(firstPart + 11)))
            << e.what();
    }
    EXPECT_EQ(table.viewCount(), 10);
    EXPECT_EQ(table.position(), 0);
    EXPECT_NO_THROW(table.waitForRecords());
    // From position 0 in a view of ten records a move by 20 is cut to 9 and ends on Spaet 9, with
    // the damaged record and all that follow left out.
    EXPECT_EQ(table.moveBy(20), 9);
    EXPECT_EQ(table.field(CatalogColumn::Name).asString(), restName(9));
}

// Once started and left alone, the rest joins through an event of the table's thread; a table
// closed or opened anew before it arrives takes no notice of it.
TEST(FirstRecordsFirst, RestArrivesByItselfAndIsDroppedByCloseOrAnotherOpen)
{
    int argc = 1;
    char name[] = "catalog_test";
    char* argv[] = {name, nullptr};
    // The rest arrives as an event, which needs an application object to deliver it;
    // waitForRecords() in the tests above works without one. The argument array is declared first
    // because Qt requires it to outlive the application.
    QCoreApplication app(argc, argv);
    const auto processEventsUntil = [](const std::function<bool()>& done) {
        // The limit of 20 seconds turns a rest that does not arrive into a failed check instead of
        // a test that hangs.
        QDeadlineTimer deadline(20000);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return done();
    };
    CatalogDir dir;
    writeLargeCatalog(dir);
    CatalogTable table;
    SignalLog log(table);
    openFirstRecordsFirst(dir, table);
    EXPECT_EQ(log.take(), (Events{"reset", "scroll"}));
    // The rest waits until its reading is started.
    QCoreApplication::processEvents();
    // Opening alone starts nothing: even after the pending events have run, the rest is still
    // outstanding and no notification has come.
    EXPECT_TRUE(table.isReadingRecords());
    EXPECT_EQ(log.take(), Events{});
    table.startReadingRecords();
    // A second start must not join the rest twice, which would show as a second pair of events or
    // a doubled view count.
    table.startReadingRecords(); // once is enough
    ASSERT_TRUE(processEventsUntil([&table] { return !table.isReadingRecords(); }));
    EXPECT_EQ(log.take(), (Events{"reset", "scroll"}));
    EXPECT_EQ(table.viewCount(), restPart);
    table.startReadingRecords(); // nothing left

    // Closed at once, and opened anew (whole) at once, the reading started or not: no rest,
    // no late notice.
    openFirstRecordsFirst(dir, table);
    table.startReadingRecords();
    // Closing while the reading is under way gives the rest up, and isReadingRecords() is false at
    // once.
    table.close();
    EXPECT_FALSE(table.isReadingRecords());
    openFirstRecordsFirst(dir, table);
    table.startReadingRecords();
    openFirstRecordsFirst(dir, table);
    table.setDatabaseName(dir.path());
    // This open reads the complete catalog before it returns, so nothing is outstanding although
    // two earlier openings had been left with their rest unread.
    table.open();
    EXPECT_FALSE(table.isReadingRecords());
    log.take();
    // Gives notices of the abandoned readings their chance to arrive. They must neither reach the
    // log nor add records, so the view still holds the rest exactly once.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(log.take(), Events{});
    EXPECT_EQ(table.viewCount(), restPart);
}

} // namespace
