// The filter text language of the table, and the texts the tabs and platform boxes build.
#include "catalog/FilterBuilder.h"
#include "catalog/FilterError.h"
#include "catalog/FilterExpression.h"
#include "catalog/RecordFilter.h"
#include "generators/dbasewriter/CatalogFixture.h"
#include "tests/support/CatalogDir.h"
#include "tests/support/RowName.h"
#include "tests/support/ViewNames.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

// One row pairs a state of the controls with the exact text expected for it. The braces in
// FilterState give the three platform boxes first and the tab index last.
struct BuildCase
{
    // gtest wants test names that are unique within an instantiation and made of letters, digits
    // and underscores, so new rows need names of that form.
    const char* name;
    FilterState state;
    const char* text;
};

class FilterText : public testing::TestWithParam<BuildCase>
{};

// The text is compared character for character, so a change in spacing, quoting or condition order
// fails here. Parsing the same text then shows that the builder stays within what the parser
// accepts, including the empty text built when no condition applies.
TEST_P(FilterText, ConditionsInFixedOrderJoinedByAnd)
{
    EXPECT_EQ(buildFilterText(GetParam().state).toStdString(), GetParam().text);
    EXPECT_NO_THROW(FilterExpression::parse(buildFilterText(GetParam().state)));
}

// A cleared box adds an exclusion and a ticked one adds nothing: {false, true, true, 0} gives
// SYSTEM <> '1', then the tab's TYP = '1'. Tab 3 selects on TOP instead of TYP, so tab 4 maps to
// '4' and the value is not simply the index plus one. Indexes -1 and 5 add no tab condition, which
// leaves the text empty when all boxes are ticked.
INSTANTIATE_TEST_SUITE_P(
    States, FilterText,
    testing::Values(
        BuildCase{"initial", {true, true, true, 0}, "TYP = '1'"},
        BuildCase{"games", {true, true, true, 1}, "TYP = '2'"},
        BuildCase{"virus_tools", {true, true, true, 2}, "TYP = '3'"},
        BuildCase{"top10", {true, true, true, 3}, "TOP = 'true'"},
        BuildCase{"other", {true, true, true, 4}, "TYP = '4'"},
        BuildCase{"no_dos", {false, true, true, 0}, "SYSTEM <> '1' and TYP = '1'"},
        BuildCase{"no_windows", {true, false, true, 2}, "SYSTEM <> '2' and TYP = '3'"},
        BuildCase{"no_dos_no_windows_top",
                  {false, false, true, 3},
                  "SYSTEM <> '1' and SYSTEM <> '2' and TOP = 'true'"},
        BuildCase{"no_platform_applications",
                  {false, false, false, 0},
                  "SYSTEM <> '1' and SYSTEM <> '2' and SYSTEM <> '3' and TYP = '1'"},
        BuildCase{"no_platform_games",
                  {false, false, false, 1},
                  "SYSTEM <> '1' and SYSTEM <> '2' and SYSTEM <> '3' and TYP = '2'"},
        BuildCase{"no_platform_virus_tools",
                  {false, false, false, 2},
                  "SYSTEM <> '1' and SYSTEM <> '2' and SYSTEM <> '3' and TYP = '3'"},
        BuildCase{"no_platform_top10",
                  {false, false, false, 3},
                  "SYSTEM <> '1' and SYSTEM <> '2' and SYSTEM <> '3' and TOP = 'true'"},
        BuildCase{"no_platform_other",
                  {false, false, false, 4},
                  "SYSTEM <> '1' and SYSTEM <> '2' and SYSTEM <> '3' and TYP = '4'"},
        BuildCase{"no_tab", {true, true, true, -1}, ""},
        BuildCase{"no_tab_out_of_range", {true, true, true, 5}, ""},
        BuildCase{"no_tab_two_boxes", {true, false, false, -1}, "SYSTEM <> '2' and SYSTEM <> '3'"}),
    RowName());

struct RejectCase
{
    const char* name;
    QString text;
    // Only a fragment of the message, so a row can pin the wording, the position or both. It is
    // matched as bytes, so for the rows with non-ASCII letters the literal and e.what() must share
    // one encoding.
    const char* problem;
};

class RejectedFilter : public testing::TestWithParam<RejectCase>
{};

TEST_P(RejectedFilter, NamesTheProblem)
{
    // FAIL() leaves the test at once when the text is accepted. An exception of another type is
    // not caught here, and gtest reports it as a failure as well.
    try {
        FilterExpression::parse(GetParam().text);
        FAIL() << "accepted";
    } catch (const FilterError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().problem), std::string::npos) << e.what();
    }
}

// Positions count from 1: in TYP > '1' the operator is the fifth character. For a bad or unclosed
// value the position is that of its opening quote, hence 7 for TYP = '1 and 11 for SYSTEM <> '%1'.
// The row with %1 and %3 also requires the message to quote the filter unchanged, which chained
// QString::arg calls would break by filling in markers from text already inserted.
INSTANTIATE_TEST_SUITE_P(
    Texts, RejectedFilter,
    testing::Values(
        RejectCase{"unknown_column", "PREIS = '1'", "unknown column PREIS at position 1"},
        RejectCase{"text_column", "NAME = 'Alpha'", "NAME is a text column"},
        RejectCase{"other_operator", "TYP > '1'", "expected = or <> after TYP at position 5"},
        RejectCase{"unquoted_value", "TYP = 1", "expected a value in single quotes"},
        RejectCase{"double_quotes", "TYP = \"1\"", "expected a value in single quotes"},
        RejectCase{"open_quote", "TYP = '1", "the quoted value is not closed at position 7"},
        RejectCase{"no_blank_before_operator", "TYP= '1'", "expected a blank after TYP"},
        RejectCase{"no_blank_after_operator", "TYP <>'1'", "expected a blank after <>"},
        RejectCase{"two_blanks", "TYP =  '1'", "expected only one blank after = at position 7"},
        RejectCase{"tab", "TYP\t= '1'", "expected a blank after TYP at position 4"},
        RejectCase{"newline_before_and", "TYP = '1'\nand TOP = 'true'",
                   "expected a blank after the value at position 10"},
        RejectCase{"leading_blank", " TYP = '1'", "expected a column name, not a blank"},
        RejectCase{"trailing_blank", "TYP = '1' ", "the text ends in a blank"},
        RejectCase{"only_blanks", "  ", "expected a column name, not a blank"},
        RejectCase{"or", "TYP = '1' or TYP = '2'", "expected \"and\" at position 11"},
        RejectCase{"upper_case_and", "TYP = '1' AND TOP = 'true'",
                   "\"and\" must be written in lower case at position 11"},
        RejectCase{"glued_and", "TYP = '1'andTOP = 'true'", "expected a blank after the value"},
        RejectCase{"and_glued_to_column", "TYP = '1' andTOP = 'true'", "expected \"and\""},
        RejectCase{"dangling_and", "TYP = '1' and", "expected a comparison after \"and\""},
        RejectCase{"leading_and", "and TYP = '1'", "unknown column and"},
        RejectCase{"not_a_number", "SYSTEM <> 'x'", "'x' is not a whole number from 0 to 32767"},
        RejectCase{"blank_number", "TYP = ''", "'' is not a whole number"},
        RejectCase{"negative_number", "TYP = '-1'", "'-1' is not a whole number"},
        RejectCase{"negative_zero", "TYP = '-0'", "'-0' is not a whole number"},
        RejectCase{"plus_sign", "SYSTEM = '+1'", "'+1' is not a whole number"},
        RejectCase{"blank_in_number", "TYP = ' 1'", "' 1' is not a whole number"},
        RejectCase{"beyond_16_bits", "TYP = '32768'",
                   "'32768' is not a whole number from 0 to 32767 for TYP"},
        RejectCase{"false", "TOP = 'false'", "'false' is not 'true', the one value compared"},
        RejectCase{"true_in_capitals", "SETUP = 'TRUE'", "'TRUE' is not 'true'"},
        RejectCase{"parenthesis", "(TYP = '1')", "expected a column name"},
        // Letters that Unicode case folding turns into ASCII ones are no part of a name.
        RejectCase{"long_s_for_s", QStringLiteral("ſystem <> '1'"),
                   "unknown column ſystem at position 1"},
        RejectCase{"long_s_in_a_later_comparison", QStringLiteral("TYP = '1' and ſETUP = 'true'"),
                   "unknown column ſETUP at position 15"},
        RejectCase{"placeholder_in_the_text", "SYSTEM <> '%1' and TYP = '%3'",
                   "filter \"SYSTEM <> '%1' and TYP = '%3'\": '%1' is not a whole number from 0 "
                   "to 32767 for SYSTEM at position 11"},
        RejectCase{"fullwidth_letters", QStringLiteral("ＴＹＰ = '1'"), "unknown column ＴＹＰ"}),
    RowName());

struct ReadCase
{
    const char* name;
    QString text;
    CatalogColumn column; // of the last comparison
    // True for =, false for <>.
    bool equal;
    // For the columns compared with 'true' the expected number is 1, whichever operator is used.
    int number;
    // Number of comparisons in the whole text. With 0 the three fields before it are fillers that
    // the test does not look at.
    int count;
};

class AcceptedFilter : public testing::TestWithParam<ReadCase>
{};

TEST_P(AcceptedFilter, ReadsComparisonsInTheColumnsKind)
{
    const ReadCase& c = GetParam();
    const FilterExpression e = FilterExpression::parse(c.text);
    // ASSERT, not EXPECT, because back() below must not run on an empty list when the count is
    // wrong.
    ASSERT_EQ(e.comparisons().size(), c.count);
    if (c.count == 0)
        return;
    const FilterExpression::Comparison& last = e.comparisons().back();
    EXPECT_EQ(last.column, c.column);
    EXPECT_EQ(last.equal, c.equal);
    EXPECT_EQ(last.number, c.number);
}

// SYSTEM <> '3' and TOP = 'true' yields two comparisons, the last being Top, equal, 1. '32767' is
// the upper limit, matching the refusal of '32768' above, and '007' shows that leading zeros are
// allowed and read as 7.
INSTANTIATE_TEST_SUITE_P(
    Texts, AcceptedFilter,
    testing::Values(
        ReadCase{"empty", "", CatalogColumn::Typ, true, 0, 0},
        ReadCase{"system_differs", "SYSTEM <> '3'", CatalogColumn::System, false, 3, 1},
        ReadCase{"top_true", "SYSTEM <> '3' and TOP = 'true'", CatalogColumn::Top, true, 1, 2},
        ReadCase{"setup_not_true", "SETUP <> 'true'", CatalogColumn::Setup, false, 1, 1},
        ReadCase{"column_name_in_any_case", "typ = '4' and Top <> 'true'", CatalogColumn::Top,
                 false, 1, 2},
        ReadCase{"largest_number", "TYP = '32767'", CatalogColumn::Typ, true, 32767, 1},
        ReadCase{"leading_zeros", "TYP = '007'", CatalogColumn::Typ, true, 7, 1},
        ReadCase{"zero", "SYSTEM = '0'", CatalogColumn::System, true, 0, 1}),
    RowName());

// ---- The controls' filter as a value and as the text the table reads ----

// Every platform the boxes name and codes they do not (blank, 7), every category and codes no
// tab shows, the top ten mark set, unset and unknown, and a deleted entry.
void writeEveryKindOfEntry(const CatalogDir& dir)
{
    DbfWriter w = catalogWriter();
    int n = 0;
    // Five systems, six categories and three marks give 90 records, E0 to E89. The running number
    // keeps each name unique, so a list of names identifies exactly which records passed.
    for (const char* system : {"1", "2", "3", "", "7"}) {
        for (const char* typ : {"1", "2", "3", "4", "", "9"}) {
            for (const char* top : {"T", "F", "?"})
                w.addRecord(catalogRow(QStringLiteral("E%1").arg(n++), system, typ, top));
        }
    }
    // Its values would satisfy several of the filters, so they alone do not keep it out. The test
    // notices if the filtered and the unfiltered view treat deleted entries differently.
    w.addRecord(catalogRow(QStringLiteral("Geloescht"), "1", "1", "T")).markLastDeleted();
    dir.write(w);
}

using Controls = std::tuple<bool, bool, bool, int>; // the three platform boxes, the tab

class ControlsFilter : public testing::TestWithParam<Controls>
{};

// Two routes from one state must agree: filterOf gives a value applied here record by record,
// while buildFilterText gives a text that the table applies itself.
TEST_P(ControlsFilter, TextAndValuePassTheSameRecords)
{
    const auto [dos, windows, win95, tab] = GetParam();
    const FilterState state{dos, windows, win95, tab};
    CatalogDir dir;
    writeEveryKindOfEntry(dir);
    CatalogTable table;
    dir.open(table, QString());

    const RecordFilter filter = filterOf(state);
    QStringList passing;
    for (int i = 0; i < table.viewCount(); ++i) {
        // passes() is handed the addresses of system and typ, so both need to be qint16 variables
        // that live until the call returns.
        const auto system = static_cast<qint16>(table.integer(i, CatalogColumn::System));
        const auto typ = static_cast<qint16>(table.integer(i, CatalogColumn::Typ));
        // Packs the two logical columns into one byte, a bit for each that reads as true.
        const quint8 bits = (table.boolean(i, CatalogColumn::Top) ? TopTrue : 0) |
                            (table.boolean(i, CatalogColumn::Setup) ? SetupTrue : 0);
        if (filter.passes({&system, &typ, bits}))
            passing.append(table.text(i, CatalogColumn::Name));
    }
    // Set only after the loop, which has to walk the view as it was opened. Filtering earlier
    // would leave the value filter nothing to reject and hide differences.
    table.setFilter(buildFilterText(state));
    // Guards against two empty lists agreeing by accident. Even with all boxes cleared something
    // must pass: on tab 0, system 7 with category 1 supplies three records, one for each mark.
    EXPECT_FALSE(passing.isEmpty());
    // List equality covers order as well as content.
    EXPECT_EQ(viewNames(table), passing);
}

// Builds a distinct name from the ticked boxes and the tab: (true, false, true, 3) becomes
// dos_win95_tab3, and no boxes with tab 0 becomes tab0. A negative tab would put a minus sign in
// the name, which gtest does not allow.
std::string controlsName(const testing::TestParamInfo<Controls>& row)
{
    return std::string(std::get<0>(row.param) ? "dos_" : "") +
           (std::get<1>(row.param) ? "win_" : "") + (std::get<2>(row.param) ? "win95_" : "") +
           "tab" + std::to_string(std::get<3>(row.param));
}

// Range leaves out its end, so tabs 0 to 4 with eight box combinations make 40 tests. The indexes
// without a tab, -1 and 5, are covered only by the text rows at the top.
INSTANTIATE_TEST_SUITE_P(EveryState, ControlsFilter,
                         testing::Combine(testing::Bool(), testing::Bool(), testing::Bool(),
                                          testing::Range(0, 5)),
                         controlsName);

} // namespace
