/*
 * Two tables pin down how texts are made comparable for the search: the folded form of a text, and
 * the forms in which a query is tried. They belong together, because folding turns "ü" into "u"
 * and the query has to add the spelling "ue" itself.
 */
#include "collection/SearchText.h"

#include "tests/support/RowName.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

using rowprinting::PrintTo;

struct FoldCase
{
    const char* name;
    const char* text; // UTF-8
    const char* folded;
};

class Folding : public testing::TestWithParam<FoldCase>
{};

TEST_P(Folding, GivesTheSearchedForm)
{
    EXPECT_EQ(SearchText::folded(QString::fromUtf8(GetParam().text)),
              QString::fromUtf8(GetParam().folded));
}

// The decomposed row spells "ü" as "u" followed by the two UTF-8 bytes of the combining diaeresis,
// and must fold like the single letter. A run of mixed white space becomes one space.
INSTANTIATE_TEST_SUITE_P(
    Texts, Folding,
    testing::Values(FoldCase{"Umlauts", "Größe Übel Ärger", "grosse ubel arger"},
                    FoldCase{"SharpS", "Straße STRAẞE", "strasse strasse"},
                    FoldCase{"Accents", "Crème Brûlée à la Ñandú", "creme brulee a la nandu"},
                    FoldCase{"Ligatures", "Æsop Œuvre Øresund Łódź", "aesop oeuvre oresund lodz"},
                    FoldCase{"WhiteSpace", "Text\t \r\nMeister", "text meister"},
                    FoldCase{"Decomposed", "Mu\xcc\x88ller", "muller"},
                    FoldCase{"OutsideLatin", "Ελλάδα 🙂", "ελλαδα 🙂"}),
    RowName());

struct FormsCase
{
    const char* name;
    const char* query;
    QStringList forms;
};

class QueryForms : public testing::TestWithParam<FormsCase>
{};

TEST_P(QueryForms, TriesBothSpellingsOfUmlauts)
{
    EXPECT_EQ(SearchText::queryForms(QString::fromUtf8(GetParam().query)), GetParam().forms);
}

// The order of the forms is compared too; the first place changes fastest. Two umlauts give 2 x 2
// = 4 forms. Four would give 16, so the last "ä" stays "a" and three places make eight.
INSTANTIATE_TEST_SUITE_P(
    Queries, QueryForms,
    testing::Values(
        FormsCase{"Plain", "Textmeister", {"textmeister"}},
        FormsCase{"Umlaut", "Müller", {"muller", "mueller"}},
        FormsCase{"Transcribed", "MUELLER", {"mueller", "muller"}},
        FormsCase{"SharpS", "Straße", {"strasse"}},
        FormsCase{"Two",
                  "Größenänderung",
                  {"grossenanderung", "groessenanderung", "grossenaenderung", "groessenaenderung"}},
        // Beyond eight forms only the first places are tried both ways.
        FormsCase{"Many",
                  "ääää",
                  {"aaaa", "aeaaa", "aaeaa", "aeaeaa", "aaaea", "aeaaea", "aaeaea", "aeaeaea"}}),
    RowName());

} // namespace
