#include "picture/GifFile.h"

#include "generators/gifwriter/GifWriter.h"
#include "picture/GifDecodingLimit.h"
#include "tests/support/RowName.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Rows of the tables print as their names in failure messages.
using rowprinting::PrintTo;

// A 4 x 3 frame on a 100 x 80 logical screen: the window takes the screen's size.
QByteArray picture()
{
    return GifWriter(QSize(100, 80), {0xff0000, 0x00ff00, 0x0000ff})
        .addFrame(QRect(10, 5, 4, 3), QByteArray("\0\1\2\0\1\2\0\1\2\0\1\2", 12))
        .data();
}

QByteArray twoFrames()
{
    return GifWriter(QSize(8, 8), {0x000000, 0xffffff})
        .addFrame(QRect(0, 0, 8, 8), QByteArray(64, '\1'), 10)
        .addFrame(QRect(2, 2, 2, 2), QByteArray(4, '\0'), 10)
        .data();
}

QByteArray withSignature(const char* signature)
{
    QByteArray data = picture();
    data.replace(0, 3, signature);
    return data;
}

QByteArray bitmap()
{
    // The start of a BMP file: "BM", file size, reserved, pixel offset, header size, 2 x 2.
    return QByteArray("BM\x46\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\2\0\0\0\2\0\0\0", 26);
}

struct ReadCase
{
    const char* name;
    std::function<QByteArray()> data;
    GifFile::Problem problem;
    QSize size;
    int images;
};

class GifFileRead : public testing::TestWithParam<ReadCase>
{};

TEST_P(GifFileRead, FindsSignatureScreenSizeAndTruncation)
{
    const GifFile gif = GifFile::read(GetParam().data());
    EXPECT_EQ(gif.problem(), GetParam().problem);
    EXPECT_EQ(gif.logicalScreenSize(), GetParam().size);
    EXPECT_EQ(gif.imageCount(), GetParam().images);
}

using P = GifFile::Problem;
// picture(): 13 bytes of header and screen, a 4-colour table (12), the image descriptor (10),
// the code size (1), the data sub-blocks and their end, the trailer.
constexpr qsizetype imageStart = 13 + 12;

INSTANTIATE_TEST_SUITE_P(
    Files, GifFileRead,
    testing::Values(
        ReadCase{"Picture", picture, P::None, QSize(100, 80), 1},
        ReadCase{"Version87a", [] { return GifWriter::solid(QSize(3, 2), 0x123456); }, P::None,
                 QSize(3, 2), 1},
        ReadCase{"TwoFrames", twoFrames, P::None, QSize(8, 8), 2},
        ReadCase{"LowerCaseSignature", [] { return withSignature("gif"); }, P::None, QSize(100, 80),
                 1},
        ReadCase{"MixedCaseSignature", [] { return withSignature("gIf"); }, P::None, QSize(100, 80),
                 1},
        ReadCase{"OtherVersionAccepted",
                 [] {
                     QByteArray data = picture();
                     data.replace(3, 3, "90a");
                     return data;
                 },
                 P::None, QSize(100, 80), 1},
        ReadCase{"Bitmap", bitmap, P::InvalidSignature, QSize(), 0},
        ReadCase{"Empty", [] { return QByteArray(); }, P::InvalidSignature, QSize(), 0},
        ReadCase{"TwoLetters", [] { return QByteArray("GI"); }, P::InvalidSignature, QSize(), 0},
        ReadCase{"SignatureOnly", [] { return QByteArray("GIF"); }, P::Truncated, QSize(), 0},
        ReadCase{"HeaderOnly", [] { return QByteArray("GIF89a"); }, P::Truncated, QSize(), 0},
        ReadCase{"CutInColourTable", [] { return picture().left(20); }, P::Truncated,
                 QSize(100, 80), 0},
        ReadCase{"CutInImageDescriptor", [] { return picture().left(imageStart + 5); },
                 P::Truncated, QSize(100, 80), 0},
        ReadCase{"CutInImageData", [] { return picture().chopped(3); }, P::Truncated,
                 QSize(100, 80), 0},
        // twoFrames(): 13 bytes, a 2-colour table (6), then the frame's control extension.
        ReadCase{"CutInExtension", [] { return twoFrames().left(13 + 6 + 4); }, P::Truncated,
                 QSize(8, 8), 0},
        ReadCase{"NoTrailer", [] { return picture().chopped(1); }, P::None, QSize(100, 80), 1},
        // Qt's decoder reads a zero length here as a block and goes on to the next length.
        ReadCase{"ControlExtensionWithZeroLengthFirstBlock",
                 [] {
                     QByteArray data = picture();
                     data.insert(imageStart, QByteArray("\x21\xf9\0\x04\0\0\0\0\0", 9));
                     return data;
                 },
                 P::None, QSize(100, 80), 1},
        ReadCase{"UnknownBlockLeftToTheDecoder",
                 [] {
                     QByteArray data = picture();
                     data.insert(imageStart, '\x99');
                     return data;
                 },
                 P::None, QSize(100, 80), 0}),
    RowName());

TEST(GifFileMessage, NamesTheProblem)
{
    EXPECT_EQ(GifFile::read(bitmap()).errorString(), QStringLiteral("Invalid GIF signature"));
    EXPECT_EQ(GifFile::read(picture().chopped(3)).errorString(),
              QStringLiteral("Premature end of GIF data"));
    EXPECT_EQ(GifFile::read(picture()).errorString(), QString());
}

// The largest sizes the header can hold, read without overflow.
TEST(GifFileRead, LargestLogicalScreen)
{
    const GifFile gif = GifFile::read(QByteArray("GIF89a\xff\xff\xff\xff\0\0\0;", 14));
    EXPECT_EQ(gif.problem(), GifFile::Problem::None);
    EXPECT_EQ(gif.logicalScreenSize(), QSize(65535, 65535));
}

// An 8 x 8 picture by hand: one image whose data is a clear code, one pixel and the end code,
// followed inside the image's data by junkBlocks full sub-blocks.
QByteArray endCodeThenJunk(int junkBlocks)
{
    QByteArray data("GIF89a\x08\0\x08\0\x80\0\0", 13);
    data.append("\0\0\0\xff\xff\xff", 6);
    data.append(",\0\0\0\0\x08\0\x08\0\0\x02", 11);
    data.append("\x02\x44\x01", 3); // 3-bit codes 4 (clear), 0, 5 (end)
    for (int i = 0; i < junkBlocks; ++i)
        data.append('\xff').append(QByteArray(255, '\x55'));
    data.append("\0;", 2);
    return data;
}

// Indices that fill the code table more than once, so that the writer sends clear codes.
QByteArray varied(qsizetype count)
{
    QByteArray indices(count, '\0');
    for (qsizetype i = 0; i < count; ++i)
        indices[i] = static_cast<char>((i * i / 7 + i / 3) & 0xff);
    return indices;
}

QList<quint32> greys()
{
    QList<quint32> palette;
    for (quint32 i = 0; i < 256; ++i)
        palette.append(i << 16 | i << 8 | i);
    return palette;
}

struct CostCase
{
    const char* name;
    std::function<QByteArray()> data;
    QSize drawnScreen;
    qint64 declaredArea;
    qint64 pixels;
    bool allowed;
};

class GifDecodingCost : public testing::TestWithParam<CostCase>
{};

TEST_P(GifDecodingCost, CountsPixelsAndAppliesTheLimit)
{
    const GifFile gif = GifFile::read(GetParam().data());
    ASSERT_EQ(gif.problem(), GifFile::Problem::None);
    EXPECT_EQ(GifDecodingLimit::drawnScreen(gif), GetParam().drawnScreen);
    EXPECT_EQ(gif.largestDeclaredArea(), GetParam().declaredArea);
    if (GetParam().pixels >= 0) {
        EXPECT_EQ(gif.largestPixelCount(), GetParam().pixels);
    }
    EXPECT_EQ(GifDecodingLimit::allows(gif), GetParam().allowed);
}

constexpr qint64 huge = -1; // not compared: an upper bound far past the limit

INSTANTIATE_TEST_SUITE_P(
    Files, GifDecodingCost,
    testing::Values(
        CostCase{"Picture", picture, QSize(100, 80), 12, 12, true},
        CostCase{"TwoFramesLargestCounts", twoFrames, QSize(8, 8), 64, 64, true},
        // Long enough for the code table to fill and be cleared several times.
        CostCase{"CodeTableRefilled",
                 [] {
                     return GifWriter(QSize(300, 300), greys())
                         .addFrame(QRect(0, 0, 300, 300), varied(90000))
                         .data();
                 },
                 QSize(300, 300), 90000, 90000, true},
        CostCase{"LongRunsOfOneColour",
                 [] { return GifWriter::solid(QSize(1000, 1000), 0xff0000); }, QSize(1000, 1000),
                 1000000, 1000000, true},
        CostCase{"ZeroScreenIsTheImagesExtent",
                 [] {
                     return GifWriter(QSize(0, 0), {0, 0xffffff})
                         .addFrame(QRect(10, 5, 40, 30), QByteArray(1200, '\1'))
                         .data();
                 },
                 QSize(50, 35), 1200, 1200, true},
        CostCase{"ImageDeclaresFarMoreThanTheScreen",
                 [] {
                     return GifWriter(QSize(100, 80), {0, 0xffffff})
                         .addMismatchedFrame(QRect(0, 0, 65535, 65535), QByteArray(4, '\1'))
                         .data();
                 },
                 QSize(100, 80), qint64(65535) * 65535, 4, false},
        // The decoder goes on past the declared rows for as long as the data lasts.
        CostCase{"SmallImageDecodingManyPixels",
                 [] {
                     return GifWriter(QSize(16, 16), {0, 0xffffff})
                         .addMismatchedFrame(QRect(0, 0, 16, 16), QByteArray(2000000, '\0'))
                         .data();
                 },
                 QSize(16, 16), 256, 2000000, false},
        CostCase{"FourTimesTheScreen",
                 [] {
                     return GifWriter(QSize(640, 480), {0, 0xffffff})
                         .addMismatchedFrame(QRect(0, 0, 1280, 960), QByteArray(1228800, '\0'))
                         .data();
                 },
                 QSize(640, 480), 1228800, 1228800, true},
        CostCase{"MoreThanFourTimesTheScreen",
                 [] {
                     return GifWriter(QSize(640, 480), {0, 0xffffff})
                         .addMismatchedFrame(QRect(0, 0, 1281, 960), QByteArray(1229760, '\0'))
                         .data();
                 },
                 QSize(640, 480), 1229760, 1229760, false},
        CostCase{"SmallScreenLargerImage",
                 [] {
                     return GifWriter(QSize(10, 10), {0, 0xffffff})
                         .addFrame(QRect(0, 0, 1000, 1000), QByteArray(1000000, '\0'))
                         .data();
                 },
                 QSize(10, 10), 1000000, 1000000, true},
        CostCase{"LargestScreen", [] { return QByteArray("GIF89a\0\x20\0\x10\0\0\0;", 14); },
                 QSize(8192, 4096), 0, 0, true},
        CostCase{"ScreenLargerThanAnyShown",
                 [] { return QByteArray("GIF89a\0\x20\x01\x10\0\0\0;", 14); }, QSize(8192, 4097), 0,
                 0, false},
        // An animation whose last image only a reader that walks the blocks as Qt does finds.
        CostCase{"BehindZeroLengthControlBlock",
                 [] {
                     const QList<quint32> palette = {0, 0xffffff};
                     const QByteArray frames =
                         GifWriter(QSize(8, 8), palette)
                             .addFrame(QRect(0, 0, 8, 8), QByteArray(64, '\1'))
                             .addFrame(QRect(0, 0, 8, 8), QByteArray(64, '\0'))
                             .data();
                     const QByteArray bomb =
                         GifWriter(QSize(8, 8), palette)
                             .addMismatchedFrame(QRect(0, 0, 65535, 65535), QByteArray(4, '\1'))
                             .data();
                     constexpr qsizetype headerAndTable = 13 + 6;
                     return frames.chopped(1) + QByteArray("\x21\xf9\0\x04\0\0\0\0\0", 9) +
                            bomb.sliced(headerAndTable);
                 },
                 QSize(8, 8), qint64(65535) * 65535, 64, false},
        // The decoder skips 4096 bytes after the end code, then reads codes again.
        CostCase{"ShortJunkAfterEndCode", [] { return endCodeThenJunk(16); }, QSize(8, 8), 64, 1,
                 true},
        CostCase{"LongJunkAfterEndCode", [] { return endCodeThenJunk(17); }, QSize(8, 8), 64, huge,
                 false}),
    RowName());

} // namespace
