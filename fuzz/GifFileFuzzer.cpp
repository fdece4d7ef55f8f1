// The GIF structure reader that vets a screenshot before Qt decodes it: any bytes are read
// without a fault, the signature alone decides "not a GIF", cutting a file short never finds
// more images than the whole file holds, and the pixels it counts for the decoding limit are
// never fewer than a plain decoder expands the images to.
#include "fuzz/FuzzCheck.h"
#include "picture/GifFile.h"

#include <QByteArray>
#include <QByteArrayView>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

bool hasSignature(QByteArrayView data)
{
    return data.size() >= 3 &&
           QByteArrayView(data.first(3)).compare("GIF", Qt::CaseInsensitive) == 0;
}

// A plain LZW decoder that expands every string as a stack-based GIF decoder does, keeping its
// table across clear codes and stopping where such a decoder gives up, and counts the pixels it
// puts out. GifFile's count must never be lower.
qint64 expandedPixels(int minimumCodeSize, QByteArrayView bytes)
{
    constexpr int tableSize = 4096;
    if (minimumCodeSize > 12)
        return 0;
    const int clear = 1 << minimumCodeSize;
    std::vector<int> prefix(tableSize, 0);
    std::vector<int> suffix(tableSize, 0);
    for (int i = 0; i < clear && i < tableSize; ++i)
        suffix[std::size_t(i)] = i;
    int width = minimumCodeSize + 1;
    int next = clear + 2;
    int widthLimit = 2 * clear;
    bool needFirst = true;
    int first = 0;
    int previous = 0;
    quint32 bits = 0;
    int count = 0;
    qint64 pixels = 0;
    std::vector<int> stack;
    for (const char byte : bytes) {
        bits |= quint32(static_cast<unsigned char>(byte)) << count;
        count += 8;
        while (count >= width) {
            int code = int(bits & ((1u << width) - 1));
            bits >>= width;
            count -= width;
            if (code == clear) {
                if (!needFirst) {
                    width = minimumCodeSize + 1;
                    next = clear + 2;
                    widthLimit = 2 * clear;
                }
                needFirst = true;
                continue;
            }
            if (code == clear + 1 || code >= tableSize)
                return pixels; // the end, or a code past any table
            if (needFirst) {
                first = previous = code;
                needFirst = false;
                ++pixels;
                continue;
            }
            const int incoming = code;
            stack.clear();
            if (code >= next) {
                stack.push_back(first);
                code = previous;
            }
            while (code >= clear + 2) {
                stack.push_back(suffix[std::size_t(code)]);
                if (code == prefix[std::size_t(code)] || stack.size() >= 2 * tableSize)
                    return pixels + qint64(stack.size());
                code = prefix[std::size_t(code)];
            }
            first = suffix[std::size_t(code)];
            stack.push_back(first);
            if (next < tableSize) {
                prefix[std::size_t(next)] = previous;
                suffix[std::size_t(next)] = first;
                ++next;
                if (next >= widthLimit && widthLimit < tableSize) {
                    widthLimit *= 2;
                    ++width;
                }
            }
            previous = incoming;
            pixels += qint64(stack.size());
        }
    }
    return pixels;
}

// The most pixels any image of the file expands to, found by walking the blocks plainly.
qint64 largestExpansion(QByteArrayView data)
{
    qsizetype pos = 13;
    const auto byteAt = [&](qsizetype at) { return static_cast<unsigned char>(data.at(at)); };
    const auto table = [](unsigned char flags) {
        return (flags & 0x80) ? 3 * (qsizetype(2) << (flags & 7)) : 0;
    };
    if (data.size() < pos)
        return 0;
    pos += table(byteAt(10));
    qint64 largest = 0;
    while (pos < data.size()) {
        const unsigned char introducer = byteAt(pos++);
        if (introducer == 0x21) {
            // As the decoder reads them, these two have a first block even of length 0.
            const bool fixedFirstBlock = byteAt(pos) == 0xf9 || byteAt(pos) == 0xff;
            ++pos;
            if (fixedFirstBlock && pos < data.size())
                pos += 1 + byteAt(pos);
        } else if (introducer == 0x2c) {
            if (pos + 10 > data.size())
                return largest;
            pos += 9 + table(byteAt(pos + 8));
            if (pos >= data.size())
                return largest;
            const int codeSize = byteAt(pos++);
            QByteArray bytes;
            while (pos < data.size() && byteAt(pos) != 0) {
                const qsizetype length = byteAt(pos);
                bytes.append(data.sliced(pos + 1, std::min(length, data.size() - pos - 1)));
                pos += 1 + length;
            }
            largest = std::max(largest, expandedPixels(codeSize, bytes));
            ++pos;
            continue;
        } else {
            return largest;
        }
        while (pos < data.size() && byteAt(pos) != 0) // an extension's sub-blocks
            pos += 1 + byteAt(pos);
        ++pos;
    }
    return largest;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(data, static_cast<qsizetype>(size));
    const GifFile gif = GifFile::read(bytes);

    FUZZ_CHECK((gif.problem() == GifFile::Problem::InvalidSignature) == !hasSignature(bytes));
    FUZZ_CHECK(gif.imageCount() >= 0);
    FUZZ_CHECK(gif.errorString().isEmpty() == (gif.problem() == GifFile::Problem::None));
    if (gif.problem() == GifFile::Problem::None) {
        // A file that passes has its whole logical screen descriptor.
        FUZZ_CHECK(size >= 13);
        FUZZ_CHECK(gif.logicalScreenSize().width() == (data[6] | data[7] << 8));
        FUZZ_CHECK(gif.logicalScreenSize().height() == (data[8] | data[9] << 8));
        FUZZ_CHECK(gif.largestPixelCount() >= largestExpansion(bytes));
    }
    if (gif.problem() != GifFile::Problem::InvalidSignature && size > 0) {
        const GifFile shorter = GifFile::read(bytes.first(bytes.size() - 1));
        FUZZ_CHECK(shorter.imageCount() <= gif.imageCount());
    }
    return 0;
}
