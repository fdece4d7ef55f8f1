/*
 * Turns one line of tab-separated UTF-8 text into a fixed-width dBASE record, or names the first
 * column that does not fit. The constructor inverts the code page into a table from character to
 * byte; encode() counts the values, then hands each to the encoder for its column type, which
 * writes straight into the record. An encoder gives back a reason on failure and nothing on
 * success. A refused line may leave the record partly written, so its bytes must not be stored.
 */
#include "tools/catalog/TableLineEncoder.h"

#include "tools/catalog/StoredColumn.h"

#include <cstring>

namespace {

// Tests code points, not code page bytes: cp850's byte 0x80 is a letter, while U+0080 is a
// control.
bool isControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The character as a person reads it in a message: itself, or its escape when it is a control.
QString shown(char32_t c)
{
    switch (c) {
    case U'\t':
        return QStringLiteral("\\t");
    case U'\n':
        return QStringLiteral("\\n");
    case U'\r':
        return QStringLiteral("\\r");
    default:
        break;
    }
    if (isControl(c))
        return QStringLiteral("\\x%1").arg(static_cast<uint>(c), 2, 16, QLatin1Char('0'));
    return QStringLiteral("\"%1\"").arg(QString::fromUcs4(&c, 1));
}

// A value as a person reads it in a message, in quotes, its control characters escaped.
QString quoted(std::string_view value)
{
    QString text = QStringLiteral("\"");
    // Malformed UTF-8 becomes U+FFFD here, so a broken value can still be shown; surrogate halves
    // are no controls and pass through as pairs.
    const QString decoded = QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
    for (const QChar c : decoded) {
        if (isControl(c.unicode()))
            text += shown(c.unicode());
        else
            text += c;
    }
    return text + QLatin1Char('"');
}

QString codePoint(char32_t c)
{
    return QStringLiteral("U+%1").arg(static_cast<uint>(c), 4, 16, QLatin1Char('0')).toUpper();
}

// One UTF-8 sequence at value[at]; advances at. Nothing for a malformed, overlong or
// surrogate sequence.
std::optional<char32_t> decodeUtf8(std::string_view value, size_t& at)
{
    const auto lead = static_cast<unsigned char>(value[at]);
    int extra = 0;
    char32_t c = 0;
    char32_t least = 0;
    // C0 and C1 could only begin overlong forms, and leads above F4 only values past U+10FFFF. For
    // é, C3 A9, the lead gives 3 and the loop (3 << 6) | 0x29 = 0xE9.
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        c = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        c = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        c = lead & 0x07;
        least = 0x10000;
    } else {
        return std::nullopt;
    }
    // The bytes left include the lead, so they must exceed extra; otherwise the loop would read
    // past the value.
    if (value.size() - at <= static_cast<size_t>(extra))
        return std::nullopt;
    for (int k = 1; k <= extra; ++k) {
        const auto next = static_cast<unsigned char>(value[at + static_cast<size_t>(k)]);
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        c = (c << 6) | (next & 0x3F);
    }
    // The lead alone does not rule out overlong forms: E0 80 80 gives 0, below 0x800.
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return std::nullopt;
    // Moved only on success, so that the caller can still name the byte at fault.
    at += static_cast<size_t>(extra) + 1;
    return c;
}

// Fills both bytes, right-aligned: 7 becomes a space and 7, 007 the same, and an empty value two
// spaces.
std::optional<QString> encodeNumber(std::string_view value, char* out)
{
    out[0] = ' ';
    out[1] = ' ';
    if (value.empty())
        return std::nullopt; // blank
    const bool negative = value.front() == '-';
    const std::string_view digits = negative ? value.substr(1) : value;
    bool allDigits = !digits.empty();
    for (const char c : digits)
        allDigits = allDigits && c >= '0' && c <= '9';
    if (!allDigits)
        return QStringLiteral("%1 is no whole number").arg(quoted(value));
    int number = 0;
    for (const char c : digits) {
        number = number * 10 + (c - '0');
        // Stopping here keeps a long row of digits from overflowing: 12345 stops at 123, already
        // out of range with either sign.
        if (number > 99)
            break;
    }
    if (negative)
        number = -number;
    if (number < -9 || number > 99)
        return QStringLiteral("%1 does not fit N(2,0), which holds -9 to 99")
            .arg(QString::fromLatin1(value.data(), static_cast<qsizetype>(value.size())));
    const QByteArray text = QByteArray::number(number);
    // The range check leaves one or two characters, so the copy starts at out[1] or out[0], never
    // before it.
    std::memcpy(out + 2 - text.size(), text.constData(), static_cast<size_t>(text.size()));
    return std::nullopt;
}

std::optional<QString> encodeLogical(std::string_view value, char* out)
{
    // Capitals only; an empty value is stored as a space.
    if (value.empty() || value == "T" || value == "F") {
        *out = value.empty() ? ' ' : value.front();
        return std::nullopt;
    }
    return QStringLiteral("%1 is no logical value: T, F or nothing").arg(quoted(value));
}

} // namespace

TableLineEncoder::TableLineEncoder(const CodePage& codePage, const QString& codePageLabel)
    : m_byteOf(0x10000, -1)
    , m_label(codePageLabel)
{
    // Backwards, so that a character two bytes decode to is written as the lower one, as the
    // reader's own encoding picks it.
    for (int b = 255; b >= 0; --b) {
        const char byte = static_cast<char>(b);
        const QChar c = codePage.decode(&byte, 1).at(0);
        // U+FFFD marks a byte without a character; its entry stays -1, so a U+FFFD in the text is
        // refused too.
        if (c.unicode() != 0xFFFD)
            m_byteOf[c.unicode()] = static_cast<qint16>(b);
    }
}

std::optional<QString> TableLineEncoder::encodeText(std::string_view value, char* out,
                                                    int width) const
{
    // Counts characters, one byte each, past the width as well, so the message can give the full
    // length; only those that fit are written.
    int length = 0;
    size_t at = 0;
    while (at < value.size()) {
        const char c = value[at];
        char32_t character = 0;
        if (c == '\\') {
            const char e = at + 1 < value.size() ? value[at + 1] : '\0';
            switch (e) {
            case 't':
                character = U'\t';
                break;
            case 'n':
                character = U'\n';
                break;
            case 'r':
                character = U'\r';
                break;
            case '\\':
                character = U'\\';
                break;
            case 'x': {
                const int high = at + 2 < value.size() ? hexDigit(value[at + 2]) : -1;
                const int low = at + 3 < value.size() ? hexDigit(value[at + 3]) : -1;
                if (high < 0 || low < 0)
                    return QStringLiteral("\\x must be followed by two hex digits");
                // The digits name a code point, not a stored byte: \xE9 is é, which cp850 stores
                // as 0x82.
                character = static_cast<char32_t>(high * 16 + low);
                at += 2;
                break;
            }
            case '\0':
                // A NUL also stands for a missing character after the backslash; one really in the
                // value goes on to the unknown escapes.
                if (at + 1 == value.size())
                    return QStringLiteral("a backslash ends the value: \\\\ stands for one");
                [[fallthrough]];
            default:
                return QStringLiteral("unknown escape \\%1: only \\t, \\n, \\r, \\\\ and \\xHH")
                    .arg(QString::fromUtf8(value.substr(at + 1, 1)));
            }
            at += 2;
        } else if (static_cast<unsigned char>(c) < 0x80) {
            character = static_cast<unsigned char>(c);
            ++at;
            if (isControl(character))
                return QStringLiteral("control character %1 must be written as an escape")
                    .arg(codePoint(character));
        } else {
            const std::optional<char32_t> decoded = decodeUtf8(value, at);
            if (!decoded)
                return QStringLiteral("byte 0x%1 is not UTF-8")
                    .arg(static_cast<unsigned char>(value[at]), 2, 16, QLatin1Char('0'));
            character = *decoded;
            if (isControl(character))
                return QStringLiteral("control character %1 must be written as an escape")
                    .arg(codePoint(character));
        }
        // The table ends at U+FFFF, so characters beyond it are refused without a lookup.
        const int byte = character < 0x10000 ? m_byteOf[character] : -1;
        if (byte < 0)
            return QStringLiteral("%1 (%2) has no byte in %3")
                .arg(shown(character), codePoint(character), m_label);
        if (length < width)
            out[length] = static_cast<char>(byte);
        ++length;
    }
    if (length > width)
        return QStringLiteral("%1 characters are wider than the column (%2)")
            .arg(length)
            .arg(width);
    std::memset(out + length, ' ', static_cast<size_t>(width - length));
    return std::nullopt;
}

// The record must have room for storedRecordLength bytes. Success rewrites each of them, padding
// included, so one buffer can serve line after line.
std::optional<TableLineEncoder::Refusal> TableLineEncoder::encode(std::string_view line,
                                                                  char* record) const
{
    // The count first: a value left out or added shifts the others into the wrong columns,
    // and that, not what they then fail to be, is the line's fault.
    int values = 1;
    for (const char *at = line.data(), *end = line.data() + line.size();
         (at = static_cast<const char*>(std::memchr(at, '\t', static_cast<size_t>(end - at))));
         ++at)
        ++values;
    // Nine values give column 10 as the missing one; an empty line counts as one value and gives
    // column 2.
    if (values < catalogColumnCount)
        return Refusal{values + 1, QStringLiteral("missing: the line has %1 of the %2 values")
                                       .arg(values)
                                       .arg(catalogColumnCount)};
    if (values > catalogColumnCount)
        return Refusal{catalogColumnCount + 1,
                       QStringLiteral("surplus: the line has %1 values, not %2")
                           .arg(values)
                           .arg(catalogColumnCount)};

    // A space is dBASE's mark for a record that is not deleted.
    record[0] = ' ';
    size_t begin = 0;
    for (int i = 0; i < catalogColumnCount; ++i) {
        const StoredColumn& column = storedColumns[static_cast<size_t>(i)];
        const size_t tab = line.find('\t', begin);
        // The count was checked, so only the last value runs to the end of the line; begin then
        // lies past it, and the loop is over.
        const size_t end = tab == std::string_view::npos ? line.size() : tab;
        const std::string_view value = line.substr(begin, end - begin);
        begin = end + 1;
        char* out = record + column.offset;
        std::optional<QString> reason;
        switch (column.type) {
        case 'C':
            reason = encodeText(value, out, column.width);
            break;
        case 'N':
            reason = encodeNumber(value, out);
            break;
        default:
            reason = encodeLogical(value, out);
            break;
        }
        if (reason)
            return Refusal{i + 1, *reason};
    }
    return std::nullopt;
}
