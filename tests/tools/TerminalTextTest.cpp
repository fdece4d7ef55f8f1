// What the catalog tool makes of a value before it reaches the terminal.
#include "tools/catalog/TerminalText.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

struct EscapeCase
{
    const char* name;
    QString value;
    const char* printed;
};

class TerminalText : public testing::TestWithParam<EscapeCase>
{};

TEST_P(TerminalText, ControlCharactersArePrintedAsVisibleEscapes)
{
    EXPECT_EQ(terminalText(GetParam().value).toStdString(), GetParam().printed);
}

INSTANTIATE_TEST_SUITE_P(
    Values, TerminalText,
    testing::Values(
        EscapeCase{"plain_text_as_utf8", QStringLiteral("Grüße € Œuvre"), "Grüße € Œuvre"},
        EscapeCase{"column_and_line_breaks", QStringLiteral("a\tb\nc\rd"), "a\\tb\\nc\\rd"},
        EscapeCase{"backslash_doubled", QStringLiteral("\\TEXT\\x1b"), "\\\\TEXT\\\\x1b"},
        EscapeCase{"title_sequence", QStringLiteral("\x1b]0;owned\x07"), "\\x1b]0;owned\\x07"},
        EscapeCase{"clear_screen",
                   QStringLiteral("\x1b[2J\x1b"
                                  "c"),
                   "\\x1b[2J\\x1bc"},
        EscapeCase{"nul_and_last_c0", QString(QChar(0)) + QChar(0x1F), "\\x00\\x1f"},
        EscapeCase{"del", QStringLiteral("a\x7f"), "a\\x7f"},
        EscapeCase{"c1_from_first_to_last",
                   QString(QChar(0x80)) + QChar(0x85) + QChar(0x9B) + QChar(0x9D) + QChar(0x9F),
                   "\\x80\\x85\\x9b\\x9d\\x9f"},
        EscapeCase{"neighbours_of_c1_are_text", QStringLiteral("~") + QChar(0xA0) + QChar(0xFFFD),
                   "~\u00a0\ufffd"},
        EscapeCase{"empty", QString(), ""}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
