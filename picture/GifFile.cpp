#include "picture/GifFile.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>

namespace {

constexpr qsizetype headerSize = 6;            // "GIF89a"
constexpr qsizetype screenDescriptorSize = 7;  // width, height, flags, background, aspect
constexpr qsizetype imageDescriptorSize = 9;   // left, top, width, height, flags
constexpr unsigned char imageSeparator = 0x2c; // ','
constexpr unsigned char extensionIntroducer = 0x21;
constexpr unsigned char graphicControlLabel = 0xf9;
constexpr unsigned char applicationLabel = 0xff;
constexpr unsigned char colourTableFlag = 0x80;

// Reads forward through the data; every read reports whether the data held it.
class Cursor
{
public:
    explicit Cursor(QByteArrayView data)
        : m_data(data)
    {}

    bool atEnd() const { return m_pos >= m_data.size(); }
    bool has(qsizetype count) const { return m_data.size() - m_pos >= count; }
    unsigned char byteAt(qsizetype offset) const
    {
        return static_cast<unsigned char>(m_data.at(m_pos + offset));
    }
    int word(qsizetype offset) const { return byteAt(offset) | (byteAt(offset + 1) << 8); }
    bool skip(qsizetype count)
    {
        if (!has(count))
            return false;
        m_pos += count;
        return true;
    }
    bool skipColourTable(unsigned char flags)
    {
        if (!(flags & colourTableFlag))
            return true;
        return skip(3 * (qsizetype(2) << (flags & 0x07)));
    }
    // A chain of data sub-blocks, each a length byte and that many bytes, ended by length 0;
    // each block's bytes go to take.
    template <class Take> bool skipSubBlocks(Take&& take)
    {
        for (;;) {
            if (!has(1))
                return false;
            const unsigned char length = byteAt(0);
            if (!has(1 + length))
                return false;
            take(m_data.sliced(m_pos + 1, length));
            skip(1 + length);
            if (length == 0)
                return true;
        }
    }
    bool skipSubBlocks()
    {
        return skipSubBlocks([](QByteArrayView) {});
    }

private:
    QByteArrayView m_data;
    qsizetype m_pos = 0;
};

// Counts the pixels that an image's compressed data makes the decoder put out, without
// putting them out: the code table holds the length of each code's string, not the string.
// Qt's decoder steps through every pixel it decodes, also those past the image's declared
// size, so this count, not the declared size, is what decoding the image costs.
//
// Where the decoder's own table could differ (a code that refers to an entry from before a
// clear code, a code the table does not have yet), the string counts as long as the decoder
// would ever make one: the count is exact for a sound stream and never too low for any other.
class PixelCounter
{
public:
    explicit PixelCounter(int minimumCodeSize)
        : m_minimumCodeSize(minimumCodeSize)
        , m_clearCode(1 << std::min(minimumCodeSize, maximumCodeBits))
    {
        m_generation.fill(0);
        m_length.fill(0);
        resetTable();
    }

    void take(QByteArrayView bytes)
    {
        if (m_minimumCodeSize > maximumCodeBits)
            return; // the decoder stops at such an image
        for (const char byte : bytes) {
            if (m_ended) {
                // The decoder ignores what follows the end code for a while, then reads on.
                if (++m_bytesAfterEnd > bytesIgnoredAfterEnd)
                    add(qint64(8) * longestString);
                continue;
            }
            m_bits |= quint32(static_cast<unsigned char>(byte)) << m_bitCount;
            m_bitCount += 8;
            while (!m_ended && m_bitCount >= m_codeWidth) {
                const int code = int(m_bits & ((1u << m_codeWidth) - 1));
                m_bits >>= m_codeWidth;
                m_bitCount -= m_codeWidth;
                step(code);
            }
        }
    }

    qint64 pixels() const { return m_pixels; }

private:
    static constexpr int maximumCodeBits = 12;
    static constexpr int tableSize = 1 << maximumCodeBits;
    // The decoder gives up on a string longer than its stack of 2 * 4096 entries.
    static constexpr qint64 longestString = 2 * tableSize;
    static constexpr qint64 bytesIgnoredAfterEnd = 4096;

    static std::size_t slot(int code) { return static_cast<std::size_t>(code); }

    void resetTable()
    {
        m_codeWidth = m_minimumCodeSize + 1;
        m_nextCode = m_clearCode + 2;
        m_widthLimit = 2 * m_clearCode;
        ++m_currentGeneration;
    }

    qint64 lengthOf(int code) const
    {
        if (code < m_clearCode)
            return 1;
        if (code < m_nextCode && code < tableSize &&
            m_generation[slot(code)] == m_currentGeneration)
            return m_length[slot(code)];
        return longestString;
    }

    void add(qint64 count)
    {
        m_pixels = std::min(m_pixels, std::numeric_limits<qint64>::max() - count) + count;
    }

    void step(int code)
    {
        if (code == m_clearCode) {
            if (!m_needFirst)
                resetTable();
            m_needFirst = true;
            return;
        }
        if (code == m_clearCode + 1) {
            m_ended = true;
            return;
        }
        if (m_needFirst) {
            add(1);
            m_previous = code;
            m_needFirst = false;
            return;
        }
        const qint64 previousLength = lengthOf(m_previous);
        add(std::min(code >= m_nextCode ? previousLength + 1 : lengthOf(code), longestString));
        if (m_nextCode < tableSize) {
            m_length[slot(m_nextCode)] = std::min(previousLength + 1, longestString);
            m_generation[slot(m_nextCode)] = m_currentGeneration;
            ++m_nextCode;
            if (m_nextCode >= m_widthLimit && m_widthLimit < tableSize) {
                m_widthLimit *= 2;
                ++m_codeWidth;
            }
        }
        m_previous = code;
    }

    int m_minimumCodeSize;
    int m_clearCode;
    int m_codeWidth = 0;
    int m_nextCode = 0;
    int m_widthLimit = 0;
    int m_previous = 0;
    bool m_needFirst = true;
    bool m_ended = false;
    qint64 m_bytesAfterEnd = 0;
    quint32 m_bits = 0;
    int m_bitCount = 0;
    qint64 m_pixels = 0;
    // An entry counts only when it was made after the last clear code.
    int m_currentGeneration = 0;
    std::array<int, tableSize> m_generation;
    std::array<qint64, tableSize> m_length;
};

bool hasGifSignature(QByteArrayView data)
{
    if (data.size() < 3)
        return false;
    const char expected[] = {'G', 'I', 'F'};
    for (int i = 0; i < 3; ++i) {
        // Upper-casing ASCII letters only, so no locale can change the answer.
        char c = data.at(i);
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c != expected[i])
            return false;
    }
    return true;
}

} // namespace

GifFile GifFile::read(QByteArrayView data)
{
    GifFile file;
    if (!hasGifSignature(data)) {
        file.m_problem = Problem::InvalidSignature;
        return file;
    }
    Cursor cursor(data);
    if (!cursor.skip(headerSize) || !cursor.has(screenDescriptorSize)) {
        file.m_problem = Problem::Truncated;
        return file;
    }
    file.m_logicalScreenSize = QSize(cursor.word(0), cursor.word(2));
    const unsigned char screenFlags = cursor.byteAt(4);
    if (!cursor.skip(screenDescriptorSize) || !cursor.skipColourTable(screenFlags)) {
        file.m_problem = Problem::Truncated;
        return file;
    }

    // A file that stops between two blocks, without its trailer, is left to the decoder: it
    // holds every byte of the images it has.
    while (!cursor.atEnd()) {
        const unsigned char introducer = cursor.byteAt(0);
        cursor.skip(1);
        bool complete = true;
        if (introducer == imageSeparator) {
            complete = cursor.has(imageDescriptorSize);
            if (complete) {
                const QRect area(cursor.word(0), cursor.word(2), cursor.word(4), cursor.word(6));
                file.m_imagesExtent = file.m_imagesExtent.expandedTo(
                    QSize(area.x() + area.width(), area.y() + area.height()));
                file.m_largestDeclaredArea =
                    std::max(file.m_largestDeclaredArea, qint64(area.width()) * area.height());
                const unsigned char imageFlags = cursor.byteAt(8);
                complete = cursor.skip(imageDescriptorSize) && cursor.skipColourTable(imageFlags) &&
                           cursor.has(1);
                if (complete) {
                    PixelCounter counter(cursor.byteAt(0)); // the minimum code size
                    complete = cursor.skip(1) && cursor.skipSubBlocks([&](QByteArrayView bytes) {
                        counter.take(bytes);
                    });
                    file.m_largestPixelCount = std::max(file.m_largestPixelCount, counter.pixels());
                }
            }
            if (complete)
                ++file.m_imageCount;
        } else if (introducer == extensionIntroducer) {
            // Qt's decoder reads the first block of these two as a fixed part, even when its
            // length is 0, and the chain of sub-blocks after it: walked the same way here, or
            // an image it decodes could lie beyond the end of what is read here.
            const bool fixedFirstBlock =
                cursor.has(2) &&
                (cursor.byteAt(0) == graphicControlLabel || cursor.byteAt(0) == applicationLabel);
            complete = cursor.skip(1) && // the label
                       (!fixedFirstBlock || cursor.skip(1 + cursor.byteAt(0))) &&
                       cursor.skipSubBlocks();
        } else {
            // The trailer, or a byte that starts no block; what follows is not read.
            break;
        }
        if (!complete) {
            file.m_problem = Problem::Truncated;
            return file;
        }
    }
    return file;
}

QString GifFile::errorString() const
{
    switch (m_problem) {
    case Problem::None:
        return {};
    case Problem::InvalidSignature:
        return QStringLiteral("Invalid GIF signature");
    case Problem::Truncated:
        return QStringLiteral("Premature end of GIF data");
    }
    return {};
}
