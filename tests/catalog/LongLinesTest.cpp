// Lines too long for text layout, broken before a description is shown.
#include "catalog/LongLines.h"

#include "tests/support/RowName.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

struct BreakCase
{
    const char* name;
    const char* text; // UTF-8
    // Greatest length of a line without its line break, in UTF-16 units as QString counts them:
    // the emoji of SurrogatePairKept takes two.
    qsizetype longest;
    const char* broken;
};

// Rows of the tables print as their names in failure messages.
using rowprinting::PrintTo;

class LongLineBreaking : public testing::TestWithParam<BreakCase>
{};

TEST_P(LongLineBreaking, InsertsLineBreaksOnly)
{
    const QString text = QString::fromUtf8(GetParam().text);
    const QString broken = LongLines::broken(text, GetParam().longest);
    EXPECT_EQ(broken, QString::fromUtf8(GetParam().broken));
    // Checked apart from the expected text, so a row whose own expectation holds too long a line
    // fails as well.
    for (const QString& line : broken.split(u'\n'))
        EXPECT_LE(line.size(), GetParam().longest) << qPrintable(line);
}

// A blank or tab stays at the end of the line it closes. "Ein Wort " has 9 characters and "und"
// would make 12, so the break comes before "und"; "mehr davon" has exactly 10 and stays whole. In
// SurrogatePairKept the tenth place would split the pair, so the line ends after nine characters.
INSTANTIATE_TEST_SUITE_P(
    Description, LongLineBreaking,
    testing::Values(
        BreakCase{"ShortLinesKept", "Eins\nZwei\n\nDrei", 10, "Eins\nZwei\n\nDrei"},
        BreakCase{"LineOfTheMaximumKept", "0123456789\n0123456789", 10, "0123456789\n0123456789"},
        BreakCase{"EmptyText", "", 10, ""},
        BreakCase{"AfterTheLastBlank", "Ein Wort und noch mehr davon", 10,
                  "Ein Wort \nund noch \nmehr davon"},
        BreakCase{"AfterATab", "Spalte\teins\tzwei", 10, "Spalte\t\neins\tzwei"},
        BreakCase{"CutWithoutBlank", "abcdefghijklmnopqrstuvwxy", 10,
                  "abcdefghij\nklmnopqrst\nuvwxy"},
        // A break after "a " would leave pieces of two characters.
        BreakCase{"CutWhenTheBlankIsEarly", "a bcdefghijklm", 10, "a bcdefghi\njklm"},
        BreakCase{"SurrogatePairKept", "abcdefghi\xf0\x9f\x98\x80xyz", 10,
                  "abcdefghi\n\xf0\x9f\x98\x80xyz"},
        BreakCase{"OnlyTheLongLine", "kurz\n0123456789abc\nkurz\n", 10,
                  "kurz\n0123456789\nabc\nkurz\n"},
        BreakCase{"LineEndsKept", "\n\n0123456789abc\n\n", 10, "\n\n0123456789\nabc\n\n"},
        BreakCase{"LongestOfTwo", "abcde", 2, "ab\ncd\ne"}));

} // namespace
