/*
 * Sends a text without control characters or backslashes straight to UTF-8, and rebuilds any other
 * one character by character with escapes; escaping the backslash itself keeps a literal \t apart
 * from a tab.
 */
#include "tools/catalog/TerminalText.h"

#include <QString>

namespace {

bool isControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

} // namespace

QByteArray terminalText(QStringView value)
{
    bool plain = true;
    for (const QChar c : value)
        plain = plain && !isControl(c.unicode()) && c != u'\\';
    if (plain)
        return value.toUtf8();

    QString escaped;
    escaped.reserve(value.size() + 16);
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'\t':
            escaped += QLatin1String("\\t");
            break;
        case u'\n':
            escaped += QLatin1String("\\n");
            break;
        case u'\r':
            escaped += QLatin1String("\\r");
            break;
        case u'\\':
            escaped += QLatin1String("\\\\");
            break;
        default:
            // U+001B becomes \x1b and U+0007 becomes \x07: width 2 and fill '0' give two digits.
            if (isControl(c.unicode()))
                escaped += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                escaped += c;
            break;
        }
    }
    return escaped.toUtf8();
}
