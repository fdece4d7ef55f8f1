// The filter text language of the table, and the texts the tabs and platform boxes build.
#include "FilterBuilder.h"
#include "FilterError.h"
#include "FilterExpression.h"

#include <gtest/gtest.h>

namespace {

struct BuildCase
{
    const char* name;
    FilterState state;
    const char* text;
};

class FilterText : public testing::TestWithParam<BuildCase>
{};

TEST_P(FilterText, ConditionsInFixedOrderJoinedByAnd)
{
    EXPECT_EQ(buildFilterText(GetParam().state).toStdString(), GetParam().text);
    EXPECT_NO_THROW(FilterExpression::parse(buildFilterText(GetParam().state)));
}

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
        BuildCase{"no_platform",
                  {false, false, false, 4},
                  "SYSTEM <> '1' and SYSTEM <> '2' and SYSTEM <> '3' and TYP = '4'"},
        BuildCase{"no_tab", {true, true, true, -1}, ""},
        BuildCase{"no_tab_out_of_range", {true, true, true, 5}, ""},
        BuildCase{"no_tab_two_boxes", {true, false, false, -1}, "SYSTEM <> '2' and SYSTEM <> '3'"}),
    [](const auto& row) { return std::string(row.param.name); });

struct RejectCase
{
    const char* name;
    QString text;
    const char* problem;
};

class RejectedFilter : public testing::TestWithParam<RejectCase>
{};

TEST_P(RejectedFilter, NamesTheProblem)
{
    try {
        FilterExpression::parse(GetParam().text);
        FAIL() << "accepted";
    } catch (const FilterError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().problem), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, RejectedFilter,
    testing::Values(
        RejectCase{"unknown_column", "PREIS = '1'", "unknown column PREIS at position 1"},
        RejectCase{"other_operator", "TYP > '1'", "expected = or <> after TYP"},
        RejectCase{"unquoted_value", "TYP = 1", "expected a value in single quotes"},
        RejectCase{"double_quotes", "TYP = \"1\"", "expected a value in single quotes"},
        RejectCase{"open_quote", "TYP = '1", "the quoted value is not closed at position 7"},
        RejectCase{"or", "TYP = '1' or TYP = '2'", "expected \"and\" at position 11"},
        RejectCase{"dangling_and", "TYP = '1' and ", "expected a comparison after \"and\""},
        RejectCase{"leading_and", "and TYP = '1'", "unknown column and"},
        RejectCase{"not_a_number", "SYSTEM <> 'x'", "'x' is not a whole number for SYSTEM"},
        RejectCase{"blank_number", "TYP = ''", "'' is not a whole number for TYP"},
        RejectCase{"beyond_16_bits", "TYP = '40000'", "'40000' is not a whole number for TYP"},
        RejectCase{"not_a_logical", "TOP = 'yes'", "'yes' is not true or false for TOP"},
        RejectCase{"parenthesis", "(TYP = '1')", "expected a column name"},
        RejectCase{"glued_and", "TYP = '1'andTOP = 'true'", "expected \"and\""}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(FilterExpression, ReadsComparisonsInTheColumnsKind)
{
    const FilterExpression e = FilterExpression::parse(
        QStringLiteral("SYSTEM <> '3' and TOP = 'true' and NAME = 'it''s'"));
    ASSERT_EQ(e.comparisons().size(), 3);
    EXPECT_EQ(e.comparisons()[0].column, CatalogColumn::System);
    EXPECT_FALSE(e.comparisons()[0].equal);
    EXPECT_EQ(e.comparisons()[0].number, 3);
    EXPECT_EQ(e.comparisons()[1].number, 1);
    EXPECT_EQ(e.comparisons()[2].text, QStringLiteral("it's"));
    EXPECT_TRUE(FilterExpression::parse(QStringLiteral("  ")).isEmpty());
}

} // namespace
