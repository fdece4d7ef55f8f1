#include "picture/GifFile.h"

#include "gifwriter/GifWriter.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

template <class Row>
requires requires(const Row& r)
{
    r.name;
}
void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.name;
}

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
        ReadCase{"UnknownBlockLeftToTheDecoder",
                 [] {
                     QByteArray data = picture();
                     data.insert(imageStart, '\x99');
                     return data;
                 },
                 P::None, QSize(100, 80), 0}),
    [](const auto& row) { return std::string(row.param.name); });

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

} // namespace
