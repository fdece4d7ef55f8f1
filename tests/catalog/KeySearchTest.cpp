// The key search's rule on one stored value, apart from any table: letter case, a partial key,
// umlauts as the code page folds them, and the padding a value may have.
#include "catalog/KeySearch.h"

#include "catalog/CodePage.h"
#include "tests/support/RowName.h"

#include <gtest/gtest.h>

namespace {

// Rows of the tables print as their names in failure messages.
using rowprinting::PrintTo;

// Counted in bytes. Both tests fill the stored value to exactly this size and give the search the
// same number, because matches() gets a bare pointer and no length.
constexpr int nameWidth = 30;

struct MatchCase
{
    const char* name;
    QString key;
    QString stored;
    Qt::CaseSensitivity caseSensitivity;
    KeySearch::Match match;
    bool matches;
    // A '\0' here turns "Zeta" into four letters and 26 NUL bytes. It stands before codePage, so a
    // row that names a code page has to spell out the blank as well.
    char padding = ' '; // what fills the stored value up to the width
    const char* codePage = "WINDOWS-1252";
};

class KeyMatch : public testing::TestWithParam<MatchCase>
{};

TEST_P(KeyMatch, ComparesTheKeyWithTheStoredValue)
{
    const MatchCase& c = GetParam();
    const CodePage codePage = CodePage::fromName(c.codePage);
    QByteArray value = codePage.encode(c.stored).value();
    // The padding is counted after encoding, so the umlauts of "Ärger im Büro" take one byte each
    // in WINDOWS-1252: 13 bytes of text and 17 of padding.
    value.append(QByteArray(nameWidth - value.size(), c.padding));
    const KeySearch search(codePage, c.key, c.caseSensitivity, c.match, nameWidth);
    // Without this stop, a row that expects no match could pass merely because its key was
    // impossible.
    ASSERT_TRUE(search.isPossible());
    EXPECT_EQ(search.matches(value.constData()), c.matches);
}

using M = KeySearch::Match;
constexpr Qt::CaseSensitivity exact = Qt::CaseSensitive;
constexpr Qt::CaseSensitivity anyCase = Qt::CaseInsensitive;

// Padding counts only at the end of a value: "zeta " matches "Zeta" filled with NULs, but "Zeta x"
// does not match a value with a NUL between "Zeta" and "x". An empty key matches only a value that
// is all padding, even with StartOfValue, where it would otherwise begin every value.
INSTANTIATE_TEST_SUITE_P(
    Values, KeyMatch,
    testing::Values(
        MatchCase{"whole_same_case", "Alpha", "Alpha", exact, M::WholeValue, true},
        MatchCase{"whole_other_case", "ALPHA", "Alpha", exact, M::WholeValue, false},
        MatchCase{"whole_ignoring_case", "ALPHA", "Alpha", anyCase, M::WholeValue, true},
        MatchCase{"whole_needs_the_whole_value", "Alph", "Alphabet", anyCase, M::WholeValue, false},
        MatchCase{"partial_key", "Alph", "Alphabet", exact, M::StartOfValue, true},
        MatchCase{"partial_key_other_case", "alph", "Alphabet", exact, M::StartOfValue, false},
        MatchCase{"partial_key_ignoring_case", "alph", "Alphabet", anyCase, M::StartOfValue, true},
        MatchCase{"partial_key_is_no_inner_part", "phabet", "Alphabet", anyCase, M::StartOfValue,
                  false},
        MatchCase{"umlauts_ignoring_case", QStringLiteral("ärger im büro"),
                  QStringLiteral("Ärger im Büro"), anyCase, M::WholeValue, true},
        MatchCase{"umlauts_case_counts", QStringLiteral("ärger im büro"),
                  QStringLiteral("Ärger im Büro"), exact, M::WholeValue, false},
        MatchCase{"umlauts_ignoring_case_in_cp850", QStringLiteral("ÄRGER"),
                  QStringLiteral("ärger im Büro"), anyCase, M::StartOfValue, true, ' ', "CP850"},
        MatchCase{"umlaut_is_no_plain_letter", QStringLiteral("Arger"), QStringLiteral("Ärger"),
                  anyCase, M::WholeValue, false},
        MatchCase{"asterisk_is_no_wildcard", "St*", "Stern*", anyCase, M::StartOfValue, false},
        MatchCase{"trailing_blank_of_the_key_is_padding", "Zeta ", "Zeta", exact, M::WholeValue,
                  true},
        MatchCase{"nul_padding", "Zeta", "Zeta", exact, M::WholeValue, true, '\0'},
        MatchCase{"nul_padding_under_a_blank_of_the_key", "zeta ", "Zeta", anyCase, M::StartOfValue,
                  true, '\0'},
        MatchCase{"nul_inside_is_no_padding", "Zeta x", QStringLiteral("Zeta") + QChar(0) + u'x',
                  anyCase, M::StartOfValue, false},
        MatchCase{"empty_key_finds_an_empty_value", "", "", exact, M::StartOfValue, true},
        MatchCase{"empty_key_is_no_partial_key", "", "Alpha", anyCase, M::StartOfValue, false}),
    RowName());

// A key that no value of the column can hold matches nothing, not even a value it begins.
TEST(ImpossibleKey, MatchesNothing)
{
    const CodePage codePage = CodePage::fromName("WINDOWS-1252");
    const QByteArray value = QByteArray("Alpha").leftJustified(nameWidth, ' ');
    // "Alpha" and 26 times x make 31 characters, one more than the column holds.
    const KeySearch tooLong(codePage, QStringLiteral("Alpha").leftJustified(nameWidth + 1, u'x'),
                            Qt::CaseSensitive, KeySearch::Match::StartOfValue, nameWidth);
    EXPECT_FALSE(tooLong.isPossible());
    // matches() may be called on an impossible key too and has to answer false, although the value
    // begins like the key.
    EXPECT_FALSE(tooLong.matches(value.constData()));
    // U+4E00 has no byte in WINDOWS-1252. The five letters before it equal the stored value, so a
    // search that dropped the character would wrongly match.
    const KeySearch outsideTheCodePage(codePage, QStringLiteral("Alpha\u4E00"), Qt::CaseInsensitive,
                                       KeySearch::Match::StartOfValue, nameWidth);
    EXPECT_FALSE(outsideTheCodePage.isPossible());
    EXPECT_FALSE(outsideTheCodePage.matches(value.constData()));
}

} // namespace
