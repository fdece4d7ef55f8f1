/*
 * Checks searches that reach past a table's filter: the record found becomes current with
 * filtering off, a callback then sets the filter of the view to show, and filtering is on again
 * when the call ends. Each test writes the same four records to its own directory and opens them
 * with a filter that shows only Zeichner. The callbacks inspect the table in the middle of the
 * search, the checks after the call its final state. The last two tests make the call throw and
 * expect the old view back.
 */
#include "catalog/WholeCatalogSearch.h"

#include "catalog/CatalogError.h"
#include "generators/dbasewriter/CatalogFixture.h"
#include "tests/support/CatalogDir.h"
#include "tests/support/RowName.h"
#include "tests/support/ViewNames.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using O = CatalogTable::LocateOption;

// Applications on tab 1 and games on tab 2, on DOS (1) and Windows (2).
void writeCatalog(const CatalogDir& dir)
{
    // The order matters, as RecordCase refers to records by number from 0: Zeichner 0, Schach 1,
    // Mühle 2, Dame 3. Schach is the only game on DOS, so it alone remains when a filter leaves
    // out system 2.
    dir.write(catalogWriter()
                  .addRecord(catalogRow(QStringLiteral("Zeichner"), QStringLiteral("1"),
                                        QStringLiteral("1")))
                  .addRecord(catalogRow(QStringLiteral("Schach"), QStringLiteral("1"),
                                        QStringLiteral("2")))
                  .addRecord(
                      catalogRow(QStringLiteral("Mühle"), QStringLiteral("2"), QStringLiteral("2")))
                  .addRecord(catalogRow(QStringLiteral("Dame"), QStringLiteral("2"),
                                        QStringLiteral("2"))));
}

struct SearchCase
{
    const char* name;
    const char* key;
    CatalogTable::LocateOptions options;
    // The filter text that the view chooser puts in place; empty: it is not asked.
    const char* chosenFilter;
    // Tells whether the catalog holds the record, not whether the chosen view shows it:
    // LeftOutByThePlatform expects true with Schach current.
    bool found;
    const char* chooserSees; // the record current while the view is chosen
    const char* current;     // the current record afterwards
};

class WholeCatalog : public testing::TestWithParam<SearchCase>
{};

TEST_P(WholeCatalog, FindsOutsideTheViewAndShowsTheRecordInItsOwn)
{
    const SearchCase& c = GetParam();
    CatalogDir dir;
    writeCatalog(dir);
    CatalogTable table;
    dir.open(table); // "TYP = '1'": only Zeichner
    // Stays empty if the callback is never called, which is how the row Nowhere shows that no view
    // was asked for.
    QString asked;

    const bool found =
        searchWholeCatalog(table, CatalogColumn::Name, QString::fromUtf8(c.key), c.options, [&] {
            // The record found is current while its view is chosen, in the unfiltered table.
            EXPECT_FALSE(table.isFiltered());
            asked = table.field(CatalogColumn::Name).asString();
            table.setFilter(QString::fromUtf8(c.chosenFilter));
        });

    EXPECT_EQ(found, c.found);
    EXPECT_TRUE(table.isFiltered());
    EXPECT_EQ(asked, QString::fromUtf8(c.chooserSees));
    EXPECT_EQ(table.field(CatalogColumn::Name).asString(), QString::fromUtf8(c.current));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, WholeCatalog,
    testing::Values(SearchCase{"OnAnotherTab", "Mühle", {}, "TYP = '2'", true, "Mühle", "Mühle"},
                    SearchCase{"PartialIgnoringCase", "mü", O::PartialKey | O::CaseInsensitive,
                               "TYP = '2'", true, "Mühle", "Mühle"},
                    // The chosen view leaves the record out (its platform box is off): the view's
                    // first record stays current.
                    SearchCase{"LeftOutByThePlatform",
                               "Mühle",
                               {},
                               "SYSTEM <> '2' and TYP = '2'",
                               true,
                               "Mühle",
                               "Schach"},
                    SearchCase{"Nowhere", "Halma", {}, "", false, "", "Zeichner"}),
    RowName());

// A record remembered by its number and name, as a collection's index keeps it.
struct RecordCase
{
    const char* name;
    int record;
    const char* entry;
    const char* chosenFilter;
    bool found;
    const char* current;
};

class RecordOfWholeCatalog : public testing::TestWithParam<RecordCase>
{};

TEST_P(RecordOfWholeCatalog, IsShownInItsOwnViewOrFoundAgainByName)
{
    const RecordCase& c = GetParam();
    CatalogDir dir;
    writeCatalog(dir);
    CatalogTable table;
    dir.open(table);

    const bool found = showRecordOfWholeCatalog(table, c.record, QString::fromUtf8(c.entry), [&] {
        EXPECT_FALSE(table.isFiltered());
        // Holds for both ways of finding: by the number if that record still has the name,
        // otherwise by the name.
        EXPECT_EQ(table.field(CatalogColumn::Name).asString(), QString::fromUtf8(c.entry));
        table.setFilter(QString::fromUtf8(c.chosenFilter));
    });

    EXPECT_EQ(found, c.found);
    EXPECT_TRUE(table.isFiltered());
    EXPECT_EQ(table.field(CatalogColumn::Name).asString(), QString::fromUtf8(c.current));
}

// In MovedSinceFoundByName record 1 is Schach, not Dame, so the name leads to record 3. Number 9
// lies beyond the last record, 3, and also falls back to the name. For Halma neither works: the
// callback is not reached and Zeichner stays current.
INSTANTIATE_TEST_SUITE_P(
    Rows, RecordOfWholeCatalog,
    testing::Values(RecordCase{"OnAnotherTab", 2, "Mühle", "TYP = '2'", true, "Mühle"},
                    RecordCase{"TheLastRecord", 3, "Dame", "TYP = '2'", true, "Dame"},
                    // The catalog changed since: another record has that number now.
                    RecordCase{"MovedSinceFoundByName", 1, "Dame", "TYP = '2'", true, "Dame"},
                    RecordCase{"BeyondTheCatalogFoundByName", 9, "Mühle", "TYP = '2'", true,
                               "Mühle"},
                    RecordCase{"LeftOutByThePlatform", 2, "Mühle", "SYSTEM <> '2' and TYP = '2'",
                               true, "Schach"},
                    RecordCase{"GoneSince", 2, "Halma", "", false, "Zeichner"}),
    RowName());

TEST(WholeCatalogSearch, FilteringComesBackWhenTheViewCannotBeChosen)
{
    CatalogDir dir;
    writeCatalog(dir);
    CatalogTable table;
    dir.open(table);

    // Schach exists, so the search gets as far as the callback; its exception has to reach the
    // caller unchanged.
    EXPECT_THROW(searchWholeCatalog(table, CatalogColumn::Name, QStringLiteral("Schach"), {},
                                    [] { throw std::runtime_error("no tab"); }),
                 std::runtime_error);

    EXPECT_TRUE(table.isFiltered());
    // The callback threw before setting a filter, so the one from opening still applies.
    EXPECT_EQ(viewNames(table), QStringList{QStringLiteral("Zeichner")});
}

TEST(WholeCatalogSearch, AColumnThatIsNoTextIsRefusedWithFilteringOn)
{
    CatalogDir dir;
    writeCatalog(dir);
    CatalogTable table;
    dir.open(table);

    // The chooser can be left empty because the column is refused before a view is needed.
    EXPECT_THROW(searchWholeCatalog(table, CatalogColumn::System, QStringLiteral("1"), {}, {}),
                 CatalogError);
    EXPECT_TRUE(table.isFiltered());
    EXPECT_EQ(viewNames(table), QStringList{QStringLiteral("Zeichner")});
}

} // namespace
