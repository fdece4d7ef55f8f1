// Description texts of the discs, each written as its system wrote it, decoded to characters.
#include "catalog/TextDecoder.h"

#include "tests/support/RowName.h"

#include <gtest/gtest.h>

namespace {

struct DecodeCase
{
    const char* name;
    // Kept as a QByteArray because some rows contain NUL bytes, at which a plain C string would
    // end.
    QByteArray bytes;
    // What the catalog declares, which the bytes can overrule: Cp437Umlauts is read as CP437
    // although its catalog says WINDOWS-1252.
    const char* catalogCodePage;
    TextDecoder::Encoding encoding;
    const char* text; // UTF-8
};

// Rows of the tables print as their names in failure messages.
using rowprinting::PrintTo;

class DescriptionText : public testing::TestWithParam<DecodeCase>
{};

TEST_P(DescriptionText, DecodesToTheWrittenCharacters)
{
    const TextDecoder decoded(GetParam().bytes, QString::fromLatin1(GetParam().catalogCodePage));
    // Line ends are compared in their decoded form: CR LF and a lone CR each become one \n, so
    // "\r\r" gives two. A byte order mark and a closing Ctrl-Z are gone from the text.
    EXPECT_EQ(decoded.text(), QString::fromUtf8(GetParam().text));
    // The characters alone would not show which encoding was chosen: pure ASCII reads the same in
    // all of them, and the rows expect Utf8 for it.
    EXPECT_EQ(decoded.encoding(), GetParam().encoding);
    // An empty text is not the same as NotText: the row Empty counts as text in Utf8, while Binary
    // and Utf16 give no characters and isText() is false.
    EXPECT_EQ(decoded.isText(), GetParam().encoding != TextDecoder::Encoding::NotText);
}

using E = TextDecoder::Encoding;

// Takes the length up to the first NUL, so rows with NUL bytes inside build their QByteArray with
// an explicit size instead.
QByteArray bytes(const char* text)
{
    return QByteArray(text);
}

// A hex escape takes in every hex digit that follows it. Letters such as b, c or e after an
// escaped byte are therefore escaped too or put into a new literal: "\xe1\x65re" is ß followed by
// "ere", whereas "\xe1ere" would be read as one oversized escape.
INSTANTIATE_TEST_SUITE_P(
    German, DescriptionText,
    testing::Values(
        DecodeCase{"Cp437Umlauts",
                   bytes("M\x81hle f\x81r zwei Spieler.\r\nGr\x94\xe1\x65re \x8e\x6e\x64"
                         "erungen im \x99lteil, \x84hnlich \x9a\x62ungen.\r\n"),
                   "WINDOWS-1252", E::Cp437,
                   "Mühle für zwei Spieler.\nGrößere Änderungen im Ölteil, ähnlich Übungen.\n"},
        DecodeCase{"Cp437BoxDrawing",
                   bytes("\xda\xc4\xc4\xc4\xc4\xc4\xc4\xbf\r\n\xb3 Men\x81 \xb3\r\n"
                         "\xc3\xc4\xc4\xc4\xc4\xc4\xc4\xb4\r\n\xba\xcd\xcd\xba\xdb\xdb\xb1\xb1\r\n"
                         "\xc0\xc4\xc4\xc4\xc4\xc4\xc4\xd9\r\n"),
                   "WINDOWS-1252", E::Cp437, "┌──────┐\n│ Menü │\n├──────┤\n║══║██▒▒\n└──────┘\n"},
        DecodeCase{"Cp850Symbols",
                   bytes("\xb8 1994 M\x81ller GmbH, \xf5 3: Preis in \xcf, Caf\x82 \xb7 la "
                         "carte\r\n"),
                   "CP437", E::Cp850, "© 1994 Müller GmbH, § 3: Preis in ¤, Café À la carte\n"},
        DecodeCase{"Cp1252Umlauts",
                   bytes("B\xfcrokasse von Sabine Wei\xdf: Gr\xf6\xdf\x65re \xc4nderungen, "
                         "\x84Monats\xfc\x62\x65rsicht\x93 f\xfcr 20 \x80.\r\n"),
                   "CP850", E::Cp1252,
                   "Bürokasse von Sabine Weiß: Größere Änderungen, „Monatsübersicht“ für 20 €.\n"},
        DecodeCase{"Utf8", bytes("Schach f\xc3\xbcr Anf\xc3\xa4nger \xe2\x80\x93 Z\xc3\xbcge\n"),
                   "CP437", E::Utf8, "Schach für Anfänger – Züge\n"},
        DecodeCase{"Utf8WithByteOrderMark", bytes("\xef\xbb\xbfGr\xc3\xbc\xc3\x9f\x65\r\n"),
                   "CP850", E::Utf8, "Grüße\n"},
        DecodeCase{"PureAscii", bytes("Labyrinth 1.0\r\nDen Weg finden.\r\n"), "CP437", E::Utf8,
                   "Labyrinth 1.0\nDen Weg finden.\n"},
        DecodeCase{"LoneCarriageReturns", bytes("Zeile eins\rZeile zwei\r\rEnde"), "CP437", E::Utf8,
                   "Zeile eins\nZeile zwei\n\nEnde"},
        DecodeCase{"CtrlZAtTheEnd", bytes("R\x81\x63kseite\r\n\x1a"), "CP850", E::Cp850,
                   "Rückseite\n"},
        DecodeCase{"CtrlZAndPaddingAtTheEnd", QByteArray("Ende\r\n\x1a\0\0\x1a", 10), "CP437",
                   E::Utf8, "Ende\n"},
        DecodeCase{"CtrlZInsideTheText", bytes("a\x1a\x62"), "CP437", E::Utf8, "a\x1a\x62"},
        // 0xE1 is ß under DOS and á under Windows; the catalog's code page decides.
        DecodeCase{"TieWithADosCatalog", bytes("Stra\xe1\x65"), "CP850", E::Cp850, "Straße"},
        DecodeCase{"TieWithAWindowsCatalog", bytes("Stra\xe1\x65"), "WINDOWS-1252", E::Cp1252,
                   "Straáe"},
        DecodeCase{"Empty", QByteArray(), "CP437", E::Utf8, ""},
        DecodeCase{"Binary", QByteArray("MZ\x90\0\x03\0\0\0\x04\0\0\0\xff\xff\0\0", 16), "CP437",
                   E::NotText, ""},
        DecodeCase{"Utf16", QByteArray("G\0r\0\xfc\0\xdf\0e\0", 10), "CP437", E::NotText, ""}),
    RowName());

} // namespace
