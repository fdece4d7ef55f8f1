/*
 * Turns bytes of a single-byte code page into text and back, and gives each byte a representative
 * that ignores letter case. All conversion work happens in fromName(), which asks iconv about the
 * 256 byte values one at a time and fills four tables from the answers. forLanguageDriver() only
 * picks the iconv name and hands over to it. After that, decoding, encoding and folding are
 * lookups that use no iconv handle. Folded bytes carry meaning only within the page that produced
 * them, because they depend on the order of its bytes.
 */
#include "catalog/CodePage.h"

#include "catalog/CatalogError.h"

#include <QChar>

#include <iconv.h>
#include <string>

namespace {

struct LanguageDriver
{
    quint8 id;
    const char* codePage;
};

// Language driver bytes as dBASE, the BDE and the common readers assign them.
constexpr LanguageDriver languageDrivers[] = {
    {0x01, "CP437"},        {0x02, "CP850"},        {0x03, "WINDOWS-1252"}, {0x04, "MACINTOSH"},
    {0x08, "CP865"},        {0x09, "CP437"},        {0x0A, "CP850"},        {0x0B, "CP437"},
    {0x0D, "CP437"},        {0x0E, "CP850"},        {0x0F, "CP437"},        {0x10, "CP850"},
    {0x11, "CP437"},        {0x12, "CP850"},        {0x14, "CP850"},        {0x15, "CP437"},
    {0x16, "CP850"},        {0x17, "CP865"},        {0x18, "CP437"},        {0x19, "CP437"},
    {0x1A, "CP850"},        {0x1B, "CP437"},        {0x1C, "CP863"},        {0x1D, "CP850"},
    {0x1F, "CP852"},        {0x22, "CP852"},        {0x23, "CP852"},        {0x24, "CP860"},
    {0x25, "CP850"},        {0x26, "CP866"},        {0x37, "CP850"},        {0x40, "CP852"},
    {0x57, "WINDOWS-1252"}, {0x58, "WINDOWS-1252"}, {0x59, "WINDOWS-1252"}, {0x64, "CP852"},
    {0x65, "CP866"},        {0x66, "CP865"},        {0x67, "CP861"},        {0x6A, "CP737"},
    {0x6B, "CP857"},        {0x7D, "WINDOWS-1255"}, {0x7E, "WINDOWS-1256"}, {0x85, "CP862"},
    {0x87, "CP852"},        {0x88, "CP857"},        {0xC8, "WINDOWS-1250"}, {0xC9, "WINDOWS-1251"},
    {0xCA, "WINDOWS-1254"}, {0xCB, "WINDOWS-1253"}, {0xCC, "WINDOWS-1257"},
};

constexpr const char* fallbackCodePage = "WINDOWS-1252";

// Maps one UTF-16 unit to one unit, so folding never changes a text's length. The tables are built
// with it and encodeFolded() looks up with it; both must use the same folding or names would stop
// matching.
char16_t caseFolded(char16_t c)
{
    return QChar(c).toCaseFolded().unicode();
}

} // namespace

CodePage CodePage::forLanguageDriver(quint8 languageDriver)
{
    for (const LanguageDriver& driver : languageDrivers) {
        if (driver.id == languageDriver) {
            try {
                return fromName(driver.codePage);
            } catch (const CatalogError&) {
                // The break leaves the search loop, so a listed driver whose page iconv lacks ends
                // at the same fallback as an unlisted one. If the fallback is missing too, its
                // CatalogError reaches the caller.
                break; // an iconv without this code page: read as the default
            }
        }
    }
    return fromName(fallbackCodePage);
}

CodePage CodePage::fromName(const char* iconvName)
{
    iconv_t cd = iconv_open("UTF-16LE", iconvName);
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw CatalogError(std::string("code page ") + iconvName + " is not available");

    CodePage page;
    page.m_name = QString::fromLatin1(iconvName);
    for (int b = 0; b < 256; ++b) {
        char in = static_cast<char>(b);
        // Room for more than one UTF-16 unit, so that a byte giving a longer result is seen as
        // such by the length test instead of failing for lack of space.
        char out[8] = {};
        char* inPtr = &in;
        size_t inLeft = 1;
        char* outPtr = out;
        size_t outLeft = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr); // reset the shift state
        const size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        const bool single = result != static_cast<size_t>(-1) && outPtr - out == 2;
        // The low byte comes first: in WINDOWS-1252 byte 0x80 gives AC 20, joined as 0x20AC. The
        // unsigned casts keep bytes from 0x80 up from being sign-extended into the other half.
        page.m_unicode[static_cast<size_t>(b)] =
            single ? static_cast<char16_t>(static_cast<unsigned char>(out[0]) |
                                           (static_cast<unsigned char>(out[1]) << 8))
                   : char16_t(0xFFFD); // a byte the code page leaves undefined
    }
    iconv_close(cd);

    // Goes upwards, so the lowest byte wins wherever several share a character or a folded
    // character. In WINDOWS-1252, 0x41 (A) is met first and stands for the folded a; 0x61 (a) then
    // folds to 0x41 as well.
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<quint8>(b);
        const char16_t c = page.m_unicode[static_cast<size_t>(b)];
        if (c == 0xFFFD) {
            // An undefined byte folds to itself and enters neither hash, so it equals no other
            // byte and no text can be encoded to it.
            page.m_folded[static_cast<size_t>(b)] = byte;
            continue;
        }
        if (!page.m_bytes.contains(c))
            page.m_bytes.insert(c, byte);
        const char16_t f = caseFolded(c);
        const auto known = page.m_foldedBytes.constFind(f);
        if (known == page.m_foldedBytes.constEnd()) {
            page.m_foldedBytes.insert(f, byte);
            page.m_folded[static_cast<size_t>(b)] = byte;
        } else {
            page.m_folded[static_cast<size_t>(b)] = *known;
        }
    }
    return page;
}

// Gives exactly one character per byte, blanks and NULs included; undefined bytes become U+FFFD.
// The index is cast to quint8 because a plain char may be negative.
QString CodePage::decode(const char* bytes, qsizetype size) const
{
    QString text(size, Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < size; ++i)
        out[i] = QChar(m_unicode[static_cast<quint8>(bytes[i])]);
    return text;
}

// Empty text gives an empty array, not nothing. A character outside the 16-bit range arrives as
// two surrogates, which have no byte here, so the whole text is refused.
std::optional<QByteArray> CodePage::encode(const QString& text) const
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        const auto found = m_bytes.constFind(c.unicode());
        if (found == m_bytes.constEnd())
            return std::nullopt;
        bytes.append(static_cast<char>(*found));
    }
    return bytes;
}

std::optional<QByteArray> CodePage::encodeFolded(const QString& text) const
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        const auto found = m_foldedBytes.constFind(caseFolded(c.unicode()));
        if (found == m_foldedBytes.constEnd())
            return std::nullopt;
        bytes.append(static_cast<char>(*found));
    }
    return bytes;
}
