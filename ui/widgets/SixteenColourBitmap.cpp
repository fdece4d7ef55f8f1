/*
 * Decodes uncompressed 4-bit bitmaps held in memory. Both entry points check their own outer
 * header, then share readInfoHeader() for sizes and palette and readPixels() for the colour rows;
 * fromIco() then combines the result with the transparency mask. The low-level readers check no
 * bounds, so each caller compares lengths first, and a mismatch ends in a null image.
 */
#include "ui/widgets/SixteenColourBitmap.h"

#include <QList>
#include <QRgb>

#include <cstdint>
#include <optional>

namespace {

constexpr qsizetype infoHeaderSize = 40;

quint32 read32(QByteArrayView bytes, qsizetype at)
{
    // Going through an unsigned byte keeps values from 0x80 up from being sign-extended over the
    // higher bytes. The lowest byte comes first: 28 00 00 00 in hex reads as 40.
    const auto byte = [&](qsizetype i) {
        return static_cast<quint32>(static_cast<std::uint8_t>(bytes[at + i]));
    };
    return byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
}

quint16 read16(QByteArrayView bytes, qsizetype at)
{
    return static_cast<quint16>(static_cast<std::uint8_t>(bytes[at]) |
                                static_cast<std::uint8_t>(bytes[at + 1]) << 8);
}

// Bytes of a stored row, which is padded to whole 32-bit words.
qsizetype rowBytes(int width, int bitsPerPixel)
{
    // Five 4-bit pixels take 20 bits and so one word, 4 bytes; nine take 36 bits and so 8 bytes.
    return (static_cast<qsizetype>(width) * bitsPerPixel + 31) / 32 * 4;
}

// A BITMAPINFOHEADER of an uncompressed 4-bit bitmap stored bottom row first, with the
// palette after it; `storedRows` is the height the header claims.
struct InfoHeader
{
    int width = 0;
    int storedRows = 0;
    QList<QRgb> palette;
    qsizetype end = 0; // where the palette ends
    int dotsPerMetreX = 0;
    int dotsPerMetreY = 0;
};

std::optional<InfoHeader> readInfoHeader(QByteArrayView file, qsizetype at)
{
    if (at < 0 || file.size() - at < infoHeaderSize)
        return std::nullopt;
    const quint32 size = read32(file, at);
    const auto width = static_cast<qint32>(read32(file, at + 4));
    const auto height = static_cast<qint32>(read32(file, at + 8));
    const quint32 coloursUsed = read32(file, at + 32);
    // Requires one plane, 4 bits per pixel and no compression. A height of zero or less is
    // refused, which rules out bitmaps stored top row first. The height limit is doubled because
    // an icon counts colour rows and mask rows together; fromBmp() applies the single limit
    // itself.
    if (size < infoHeaderSize || size > 124 || read16(file, at + 12) != 1 ||
        read16(file, at + 14) != 4 || read32(file, at + 16) != 0 || width <= 0 ||
        width > SixteenColourBitmap::maximumSide || height <= 0 ||
        height > 2 * SixteenColourBitmap::maximumSide || coloursUsed > 16)
        return std::nullopt;
    InfoHeader header;
    header.width = width;
    header.storedRows = height;
    // Dropping the top bit keeps the value from turning negative as an int.
    header.dotsPerMetreX = static_cast<int>(read32(file, at + 24) & 0x7fffffffU);
    header.dotsPerMetreY = static_cast<int>(read32(file, at + 28) & 0x7fffffffU);
    // A count of 0 stands for the full palette of 16 colours.
    const qsizetype colours = coloursUsed == 0 ? 16 : coloursUsed;
    const qsizetype palette = at + size;
    if (file.size() - palette < colours * 4)
        return std::nullopt;
    for (qsizetype i = 0; i < colours; ++i) {
        const auto entry = [&](int k) {
            return static_cast<int>(static_cast<std::uint8_t>(file[palette + 4 * i + k]));
        };
        // Entries are stored as blue, green, red and a fourth byte that is not used here.
        header.palette.append(qRgb(entry(2), entry(1), entry(0)));
    }
    header.end = palette + colours * 4;
    return header;
}

// Reads `rows` 4-bit rows from `at` (the bottom one first) into an indexed image; null when
// the file is too short or an index lies outside the palette.
QImage readPixels(QByteArrayView file, qsizetype at, const InfoHeader& header, int rows)
{
    const qsizetype stride = rowBytes(header.width, 4);
    // The division counts whole rows, so a file whose last row is cut short is refused.
    if (at < 0 || at > file.size() || (file.size() - at) / stride < rows)
        return {};
    QImage image(header.width, rows, QImage::Format_Indexed8);
    if (image.isNull())
        return {};
    image.setColorTable(header.palette);
    image.setDotsPerMeterX(header.dotsPerMetreX);
    image.setDotsPerMeterY(header.dotsPerMetreY);
    const auto colours = static_cast<uchar>(header.palette.size());
    for (int y = 0; y < rows; ++y) {
        // Image row 0 is the last one stored: with 16 rows it lies 15 strides after `at`.
        const qsizetype row = at + static_cast<qsizetype>(rows - 1 - y) * stride;
        uchar* line = image.scanLine(y);
        for (int x = 0; x < header.width; ++x) {
            const auto byte = static_cast<std::uint8_t>(file[row + x / 2]);
            // The left pixel of a pair is in the high half: 0x3A gives index 3, then 10.
            const auto index = static_cast<uchar>(x % 2 == 0 ? byte >> 4 : byte & 0x0fU);
            // The palette may hold fewer than 16 colours; fromIco() relies on this check when it
            // looks up palette entries without one.
            if (index >= colours)
                return {};
            line[x] = index;
        }
    }
    return image;
}

} // namespace

QImage SixteenColourBitmap::fromBmp(QByteArrayView file)
{
    constexpr qsizetype fileHeaderSize = 14;
    if (file.size() < fileHeaderSize || file[0] != 'B' || file[1] != 'M')
        return {};
    const std::optional<InfoHeader> header = readInfoHeader(file, fileHeaderSize);
    if (!header || header->storedRows > maximumSide)
        return {};
    const auto pixels = static_cast<qsizetype>(read32(file, 10));
    // Pixels may start after a gap but not inside the headers or palette.
    if (pixels < header->end)
        return {};
    return readPixels(file, pixels, *header, header->storedRows);
}

QImage SixteenColourBitmap::fromIco(QByteArrayView file)
{
    constexpr qsizetype directorySize = 6;
    constexpr qsizetype entrySize = 16;
    if (file.size() < directorySize + entrySize || read16(file, 0) != 0 || read16(file, 2) != 1 ||
        read16(file, 4) == 0)
        return {};
    // The image's offset is in the last four bytes of the first 16-byte directory entry.
    const auto bitmap = static_cast<qsizetype>(read32(file, directorySize + 12));
    const std::optional<InfoHeader> header = readInfoHeader(file, bitmap);
    // An icon's bitmap is stored twice as high: the colour rows, then the transparency mask.
    if (!header || header->storedRows % 2 != 0)
        return {};
    const int height = header->storedRows / 2;
    const QImage colours = readPixels(file, header->end, *header, height);
    if (colours.isNull())
        return {};
    const qsizetype maskStride = rowBytes(header->width, 1);
    // The mask follows the colour rows directly, with its own padding. A 32 by 32 icon has 32 rows
    // of 16 bytes, then 32 mask rows of 4 bytes.
    const qsizetype mask = header->end + rowBytes(header->width, 4) * height;
    if ((file.size() - mask) / maskStride < height)
        return {};
    QImage image(header->width, height, QImage::Format_ARGB32);
    if (image.isNull())
        return {};
    image.setDotsPerMeterX(header->dotsPerMetreX);
    image.setDotsPerMeterY(header->dotsPerMetreY);
    for (int y = 0; y < height; ++y) {
        // Only the mask row is flipped here; readPixels() has already put the colour rows in
        // top-down order.
        const qsizetype row = mask + static_cast<qsizetype>(height - 1 - y) * maskStride;
        const uchar* indices = colours.constScanLine(y);
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < header->width; ++x) {
            const auto bits = static_cast<std::uint8_t>(file[row + x / 8]);
            // The leftmost pixel is the highest bit: x = 10 tests 0x20 in the second byte of the
            // row.
            const bool transparent = (bits & (0x80U >> (x % 8))) != 0;
            line[x] = transparent ? qRgba(0, 0, 0, 0) : header->palette[indices[x]];
        }
    }
    return image;
}
