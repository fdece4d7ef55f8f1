#include "catalog/TextDecoder.h"

#include "catalog/CatalogError.h"
#include "catalog/CodePage.h"

#include <QStringDecoder>

#include <array>
#include <optional>

namespace {

// One NUL in a hundred bytes (or more) marks a file that is no text; texts hold none at all.
bool looksBinary(const QByteArray& bytes)
{
    const qsizetype nuls = bytes.count('\0');
    return nuls > 0 && nuls * 100 >= bytes.size();
}

// DOS ends a text with Ctrl-Z; editors left it, and sometimes padding after it, in the file.
QByteArray withoutEndOfFile(const QByteArray& bytes)
{
    const qsizetype mark = bytes.indexOf('\x1a');
    if (mark < 0)
        return bytes;
    for (qsizetype i = mark + 1; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c != '\x1a' && c != '\0' && c != '\r' && c != '\n')
            return bytes; // a Ctrl-Z inside the text is a character of it
    }
    return bytes.left(mark);
}

QString withUnixLineEnds(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

std::optional<QString> asUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

bool isBoxDrawing(QChar c)
{
    return c.unicode() >= 0x2500 && c.unicode() <= 0x259F;
}

// Dashes, quotation marks, the bullet, the ellipsis and the euro sign of Windows texts.
bool isTypographic(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x2013 || u == 0x2014 || (u >= 0x2018 && u <= 0x201E) || u == 0x2022 ||
           u == 0x2026 || u == 0x20AC;
}

bool isAsciiLetter(QChar c)
{
    return c.unicode() < 0x80 && c.isLetter();
}

bool isLatinLetter(QChar c)
{
    return c.unicode() >= 0xC0 && c.unicode() <= 0x24F && c.isLetter();
}

// How well the characters that a code page makes of the bytes above 127 fit a text: a letter
// within a word and a line character beside another line character fit; a lone letter, a lone
// line character, a symbol of mathematics and a byte the code page leaves undefined do not.
int fitOf(const QString& text)
{
    int fit = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() < 0x80)
            continue;
        const QChar before = i > 0 ? text.at(i - 1) : QChar();
        const QChar after = i + 1 < text.size() ? text.at(i + 1) : QChar();
        if (c.unicode() == 0xFFFD || (c.unicode() >= 0x80 && c.unicode() < 0xA0))
            fit -= 5;
        else if (isLatinLetter(c))
            fit += isAsciiLetter(before) || isAsciiLetter(after) ? 2 : 0;
        else if (isBoxDrawing(c))
            fit += isBoxDrawing(before) || isBoxDrawing(after) ? 2 : -1;
        else if ((c.unicode() >= 0xA0 && c.unicode() <= 0xBF) || isTypographic(c))
            fit += 1; // §, ©, °, ², ½, „, €, and their kind
        else
            fit -= 1;
    }
    return fit;
}

struct Candidate
{
    TextDecoder::Encoding encoding;
    const char* iconvName;
};

constexpr std::array<Candidate, 3> candidates{{
    {TextDecoder::Encoding::Cp437, "CP437"},
    {TextDecoder::Encoding::Cp850, "CP850"},
    {TextDecoder::Encoding::Cp1252, "WINDOWS-1252"},
}};

} // namespace

TextDecoder::TextDecoder(const QByteArray& bytes, const QString& catalogCodePage)
{
    const QByteArray content = withoutEndOfFile(bytes);
    if (looksBinary(content))
        return;
    if (const std::optional<QString> utf8 = asUtf8(content)) {
        m_encoding = Encoding::Utf8;
        m_text = withUnixLineEnds(*utf8);
        return;
    }
    int bestFit = 0;
    bool found = false;
    for (const Candidate& candidate : candidates) {
        QString decoded;
        try {
            decoded =
                CodePage::fromName(candidate.iconvName).decode(content.constData(), content.size());
        } catch (const CatalogError&) {
            continue; // an iconv without this code page
        }
        const int fit = fitOf(decoded);
        const bool catalogs =
            catalogCodePage.compare(QLatin1String(candidate.iconvName), Qt::CaseInsensitive) == 0;
        if (!found || fit > bestFit || (fit == bestFit && catalogs)) {
            found = true;
            bestFit = fit;
            m_encoding = candidate.encoding;
            m_text = std::move(decoded);
        }
    }
    m_text = withUnixLineEnds(m_text);
}
