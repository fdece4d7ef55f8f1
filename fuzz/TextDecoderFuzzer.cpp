// The decoder of description texts and the breaking of their long lines, as the description
// window gets them: the first byte picks the catalog's code page and a maximum line length,
// the rest is the file. Whatever the bytes, the text has no CR and is never longer than the
// file, and a UTF-8 text decodes to itself again; after breaking, no line is longer than the
// maximum, only line breaks were added, and a text without long lines is left as it is.
#include "catalog/LongLines.h"
#include "catalog/TextDecoder.h"
#include "fuzz/FuzzCheck.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace {

constexpr std::array<const char*, 4> catalogCodePages = {"CP437", "CP850", "WINDOWS-1252", ""};

qsizetype longestLine(const QString& text)
{
    qsizetype longest = 0;
    for (qsizetype from = 0; from <= text.size();) {
        qsizetype to = text.indexOf(u'\n', from);
        if (to < 0)
            to = text.size();
        longest = std::max(longest, to - from);
        from = to + 1;
    }
    return longest;
}

// Whether `broken` is `text` with nothing but line breaks added.
bool onlyBreaksAdded(const QString& text, const QString& broken)
{
    qsizetype i = 0;
    for (const QChar c : broken) {
        if (i < text.size() && text.at(i) == c)
            ++i;
        else if (c != u'\n')
            return false;
    }
    return i == text.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QString codePage = QLatin1String(catalogCodePages[data[0] % catalogCodePages.size()]);
    const qsizetype shortMaximum = 2 + data[0] / catalogCodePages.size() % 40;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1,
                           static_cast<qsizetype>(size - 1));

    const TextDecoder decoded(bytes, codePage);
    const QString text = decoded.text();
    FUZZ_CHECK(decoded.isText() || text.isEmpty());
    FUZZ_CHECK(!text.contains(u'\r'));
    FUZZ_CHECK(text.size() <= bytes.size());
    // A NUL could tip the share of NULs once the CRs are gone, and the decoder drops one BOM.
    if (decoded.encoding() == TextDecoder::Encoding::Utf8 && !text.contains(QChar(0)) &&
        !text.startsWith(QChar(0xFEFF))) {
        const TextDecoder again(text.toUtf8(), codePage);
        FUZZ_CHECK(again.encoding() == TextDecoder::Encoding::Utf8);
        FUZZ_CHECK(again.text() == text);
    }

    for (const qsizetype maximum : {shortMaximum, LongLines::maximumLength}) {
        const QString broken = LongLines::broken(text, maximum);
        FUZZ_CHECK(longestLine(broken) <= maximum);
        FUZZ_CHECK(onlyBreaksAdded(text, broken));
        FUZZ_CHECK(longestLine(text) > maximum || broken == text);
        FUZZ_CHECK(!text.isValidUtf16() || broken.isValidUtf16()); // no pair split
    }
    return 0;
}
