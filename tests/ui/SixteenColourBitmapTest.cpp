/*
 * Checks a decoder for sixteen-colour .bmp and .ico files from two sides. Intact image resources
 * must decode to the same pixels as Qt's own readers give, and copies damaged in one spot must
 * give a null image. Both suites load their bytes through resource() and let decode() pick the
 * decoder from the file name, and the damage is done in memory, so the cases don't affect each
 * other.
 */
#include "ui/widgets/SixteenColourBitmap.h"

#include "tests/support/RowName.h"

#include <QByteArray>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

QByteArray resource(const char* name)
{
    QFile file(QStringLiteral(":/images/") + QLatin1String(name));
    // The fatal ASSERT_ macros need a void function, so a missing file is recorded as a failure
    // here and the caller goes on with an empty array.
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "no resource " << name;
    return file.readAll();
}

bool isIcon(const char* name)
{
    // The comparison is case-sensitive: a name ending in .ICO would go to the .bmp decoder.
    return QByteArray(name).endsWith(".ico");
}

QImage decode(const char* name, const QByteArray& bytes)
{
    return isIcon(name) ? SixteenColourBitmap::fromIco(bytes) : SixteenColourBitmap::fromBmp(bytes);
}

// Writes the value least significant byte first, as both formats store their numbers: 17 becomes
// 11 00 00 00 in hex. All four bytes from the offset on must already exist in the array.
void put32(QByteArray& bytes, qsizetype at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xffU);
}

// Qt's readers are the reference: every pixel, transparency included, must come out the same.
class Resources : public testing::TestWithParam<const char*>
{};

TEST_P(Resources, DecodeAsQtsReadersDo)
{
    const char* name = GetParam();
    const QByteArray bytes = resource(name);
    QImage reference;
    ASSERT_TRUE(reference.loadFromData(bytes, isIcon(name) ? "ICO" : "BMP"));
    const QImage decoded = decode(name, bytes);
    ASSERT_FALSE(decoded.isNull());
    EXPECT_EQ(decoded.size(), reference.size());
    // The pixel comparison further down can't see the resolution or the order of the palette, so
    // these are compared separately for bitmaps.
    if (!isIcon(name)) {
        EXPECT_EQ(decoded.dotsPerMeterX(), reference.dotsPerMeterX());
        EXPECT_EQ(decoded.format(), QImage::Format_Indexed8);
        EXPECT_EQ(decoded.colorTable(), reference.colorTable());
    }
    // Images of different formats never compare equal, so both are brought to one. Premultiplying
    // also turns every fully transparent pixel into zero, so colours hidden under an icon's mask
    // don't count as a difference.
    const auto premultiplied = [](const QImage& image) {
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    EXPECT_EQ(premultiplied(decoded), premultiplied(reference));
    if (isIcon(name)) {
        EXPECT_EQ(decoded.pixelColor(0, 0).alpha(), 0); // the disc is round
        EXPECT_EQ(decoded.pixelColor(decoded.width() / 2, decoded.height() / 5).alpha(), 255);
    }
}

INSTANTIATE_TEST_SUITE_P(Window, Resources,
                         testing::Values("banner.bmp", "banner@2x.bmp", "icon.ico", "icon@2x.ico"),
                         [](const testing::TestParamInfo<const char*>& row) {
                             std::string name = row.param;
                             for (char& c : name) {
                                 if (c == '.' || c == '@')
                                     c = '_';
                             }
                             return name;
                         });

// Offsets in the files as the project writes them: a 14-byte file header before a .bmp's
// bitmap, a 6-byte directory and one 16-byte entry before an .ico's.
constexpr qsizetype bmpInfo = 14;
constexpr qsizetype icoInfo = 22;

struct Damage
{
    const char* name;
    const char* file;
    std::function<void(QByteArray&)> apply;
};

class Damaged : public testing::TestWithParam<Damage>
{};

// The files damaged here also pass through the Resources suite intact, so a null image can be put
// down to the damage.
TEST_P(Damaged, GivesNoPicture)
{
    QByteArray bytes = resource(GetParam().file);
    GetParam().apply(bytes);
    EXPECT_TRUE(decode(GetParam().file, bytes).isNull());
}

// Within the bitmap header, offset 4 is the width, 8 the height, 14 the bits per pixel, 16 the
// compression and 32 the palette size. Offset 10 of a .bmp and 18 of an .ico say where the pixels
// or the bitmap start. A height of -68 marks rows stored from the top down. The extreme values try
// the bounds arithmetic: in 32 bits, 0xfffffff0 plus a length of 16 wraps round to 0.
INSTANTIATE_TEST_SUITE_P(
    Files, Damaged,
    testing::Values(
        Damage{"BmpCutInItsPixels", "banner.bmp", [](QByteArray& b) { b.chop(1); }},
        Damage{"BmpCutInItsHeader", "banner.bmp", [](QByteArray& b) { b.truncate(30); }},
        Damage{"BmpWithoutMagic", "banner.bmp", [](QByteArray& b) { b[0] = 'X'; }},
        Damage{"EightBitsAPixel", "banner.bmp", [](QByteArray& b) { b[bmpInfo + 14] = 8; }},
        Damage{"RunLengthEncoded", "banner.bmp", [](QByteArray& b) { put32(b, bmpInfo + 16, 2); }},
        Damage{"SeventeenColours", "banner.bmp", [](QByteArray& b) { put32(b, bmpInfo + 32, 17); }},
        Damage{"IndexOutsideAShortPalette", "banner.bmp",
               [](QByteArray& b) { put32(b, bmpInfo + 32, 2); }},
        Damage{"NoWidth", "banner.bmp", [](QByteArray& b) { put32(b, bmpInfo + 4, 0); }},
        Damage{"TopDownRows", "banner.bmp",
               [](QByteArray& b) { put32(b, bmpInfo + 8, static_cast<quint32>(-68)); }},
        Damage{"HugeWidth", "banner.bmp",
               [](QByteArray& b) { put32(b, bmpInfo + 4, 0x7fffffffU); }},
        Damage{"PixelsBeyondTheFile", "banner.bmp", [](QByteArray& b) { put32(b, 10, 1U << 31); }},
        Damage{"PixelsInsideThePalette", "banner.bmp", [](QByteArray& b) { put32(b, 10, 60); }},
        Damage{"HeaderClaimsTheWholeFile", "banner.bmp",
               [](QByteArray& b) { put32(b, bmpInfo, 0xffffffffU); }},
        Damage{"IcoCutInItsMask", "icon.ico", [](QByteArray& b) { b.chop(1); }},
        Damage{"IcoWithoutImages", "icon.ico", [](QByteArray& b) { b[4] = 0; }},
        Damage{"IcoOfACursor", "icon.ico", [](QByteArray& b) { b[2] = 2; }},
        Damage{"IcoOddStoredHeight", "icon.ico", [](QByteArray& b) { put32(b, icoInfo + 8, 63); }},
        Damage{"IcoBitmapBeyondTheFile", "icon.ico",
               [](QByteArray& b) { put32(b, 18, 0xfffffff0U); }},
        Damage{"IcoOfThirtyTwoBits", "icon.ico", [](QByteArray& b) { b[icoInfo + 14] = 32; }}),
    RowName());

} // namespace
