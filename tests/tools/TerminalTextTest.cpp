// What the catalog tool makes of a value before it reaches the terminal, and how it prints a
// view.
#include "tools/catalog/TerminalText.h"

#include "catalog/CodePage.h"
#include "generators/dbasewriter/CatalogFixture.h"
#include "tests/support/CatalogDir.h"
#include "tests/support/RowName.h"
#include "tools/catalog/StoredText.h"
#include "tools/catalog/ViewPrinter.h"

#include <QString>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

// `printed` is compared byte for byte with the UTF-8 form of the result. It is a C string and so
// cannot hold a NUL itself; the NUL case works because its expected text is the four visible
// characters \x00.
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

// Escaped are the controls up to 0x1F, DEL (0x7F) and 0x80 to 0x9F; the neighbours ~ (0x7E) and
// 0xA0 must pass unchanged. Doubling the backslash keeps the output unambiguous: a real escape
// character prints as \x1b, while a value that spells out \x1b prints as \\x1b. The clear_screen
// literal is split because the compiler would otherwise read the c as a further hex digit of \x1b.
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
    RowName());

} // namespace

// --- A stored text printed a byte at a time, and a large view printed by two threads ---------

namespace {

// Checks StoredText::append against the longer way through CodePage::decode and terminalText,
// first for each of the 256 bytes alone and then for all of them in one text.
TEST(StoredText, EveryByteOfEveryCodePagePrintsAsTerminalTextOfItsDecoding)
{
    for (const quint8 driver : {quint8{0x01}, quint8{0x02}, quint8{0x03}, quint8{0x57}}) {
        const CodePage codePage = CodePage::forLanguageDriver(driver);
        const StoredText texts(codePage);
        QByteArray all;
        for (int byte = 0; byte < 256; ++byte) {
            const char b = static_cast<char>(byte);
            std::string printed;
            texts.append(printed, QByteArrayView(&b, 1));
            // The assertion ends the test at the first byte that differs and names the code page
            // and the byte.
            ASSERT_EQ(printed, terminalText(codePage.decode(&b, 1)).toStdString())
                << codePage.name().toStdString() << " byte " << byte;
            all += b;
            // Ordinary letters and a backslash follow each byte, so the joined text of 256 * 4 =
            // 1024 bytes keeps switching between plain and special characters.
            all += "ab\\";
        }
        // Text already in the string has to survive, since append adds to it and does not replace
        // it.
        std::string printed = "kept ";
        texts.append(printed, all);
        EXPECT_EQ(printed,
                  "kept " +
                      terminalText(codePage.decode(all.constData(), all.size())).toStdString());
    }
}

// The view printed in chunks by two threads, against the table's own reads of each value in
// order: views of no record, of one chunk, and of several chunks with a short last one.
TEST(ViewPrinter, PrintsTheViewInOrderAsOneThreadReadingTheTableWould)
{
    // These are records written to the file, the largest case being 12305. The filter used below
    // can make the view shorter, so the expected text is counted by viewCount().
    for (const int records : {0, 1, 4096, 4097, 3 * 4096 + 17}) {
        CatalogDir dir;
        DbfWriter w = catalogWriter();
        for (int i = 0; i < records; ++i)
            w.addRecord(catalogRow(QStringLiteral("Programm\t%1 \\ é").arg(i),
                                   QString::number(i % 3), QString::number(1 + i % 2),
                                   i % 5 == 0 ? QStringLiteral("T") : QString()));
        dir.write(w);
        CatalogTable table;
        dir.open(table, QStringLiteral("SYSTEM <> '1'"));
        // Built on this thread, one value at a time. Columns are parted by a raw tab and each row
        // ends with a newline; neither can come from a text value, where terminalText turns them
        // into escapes.
        QByteArray expected;
        for (int position = 0; position < table.viewCount(); ++position) {
            for (int i = 0; i < catalogColumnCount; ++i) {
                const auto column = static_cast<CatalogColumn>(i);
                if (i > 0)
                    expected += '\t';
                switch (catalogColumnShape(column).kind) {
                case CatalogColumnKind::Text:
                    expected += terminalText(table.text(position, column));
                    break;
                case CatalogColumnKind::SmallInt:
                    expected += QByteArray::number(table.integer(position, column));
                    break;
                case CatalogColumnKind::Boolean:
                    expected += table.boolean(position, column) ? 'T' : 'F';
                    break;
                }
            }
            expected += '\n';
        }
        char* text = nullptr;
        size_t size = 0;
        // The stream allocates and grows the buffer itself. `text` and `size` can be relied on
        // only after a flush or close, so the order is print, close, copy into `printed`, then
        // free, which is left to the caller.
        FILE* stream = open_memstream(&text, &size);
        ASSERT_NE(stream, nullptr);
        printView(table, stream);
        std::fclose(stream);
        const QByteArray printed(text, static_cast<qsizetype>(size));
        std::free(text);
        EXPECT_EQ(printed.size(), expected.size()) << records;
        // Compared as a plain truth value, so a failure reports the record count and not two texts
        // of thousands of lines.
        EXPECT_TRUE(printed == expected) << records;
    }
}

} // namespace
