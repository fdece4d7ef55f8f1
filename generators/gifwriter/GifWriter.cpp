/*
 * Turns palette-index frames into the bytes of a GIF file. The constructor and addFrame check and
 * collect their input, and data() then lays out header, colour table and frames in the order they
 * were added. Each frame's pixels go through compress, which does the LZW coding and feeds codes
 * of changing width to a CodeStream, and that returns them as length-prefixed blocks. The colour
 * table's depth also sets the starting code width, so both come from the palette size.
 */
#include "generators/gifwriter/GifWriter.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

namespace {

// Low byte first; only the low 16 bits of the value are kept.
void putWord(QByteArray& out, int value)
{
    out.append(static_cast<char>(value & 0xff));
    out.append(static_cast<char>((value >> 8) & 0xff));
}

// Packs variable-width codes least significant bit first into 255-byte sub-blocks.
class CodeStream
{
public:
    // Fewer than 8 bits stay pending between calls, so with codes of at most 12 bits the 32-bit
    // buffer never holds more than 19. Code 4 in 3 bits followed by code 1 in 3 bits leaves binary
    // 001100 pending.
    void put(int code, int width)
    {
        m_bits |= static_cast<quint32>(code) << m_count;
        m_count += width;
        while (m_count >= 8) {
            m_bytes.append(static_cast<char>(m_bits & 0xff));
            m_bits >>= 8;
            m_count -= 8;
        }
    }
    QByteArray subBlocks()
    {
        // The last code rarely ends on a byte boundary; its remaining bits go out in a byte padded
        // with zeros above them.
        if (m_count > 0)
            m_bytes.append(static_cast<char>(m_bits & 0xff));
        m_count = 0;
        QByteArray out;
        for (qsizetype i = 0; i < m_bytes.size(); i += 255) {
            const QByteArray chunk = m_bytes.mid(i, 255);
            out.append(static_cast<char>(chunk.size()));
            out.append(chunk);
        }
        // A block of length zero ends the image data; it is written even when there are no bytes
        // before it.
        out.append('\0');
        return out;
    }

private:
    QByteArray m_bytes;
    quint32 m_bits = 0;
    int m_count = 0;
};

// Each index must be below 1 << minCodeSize, because the next two values are the clear and end
// codes. With minCodeSize 2 those are 4 and 5, new strings start at 6, and codes start 3 bits
// wide.
QByteArray compress(const QByteArray& indices, int minCodeSize)
{
    const int clearCode = 1 << minCodeSize;
    const int endCode = clearCode + 1;
    constexpr int maxCode = 4095;
    CodeStream stream;
    std::unordered_map<quint32, int> table; // (prefix code << 8 | next index) -> code
    int width = minCodeSize + 1;
    int next = endCode + 1;
    stream.put(clearCode, width);
    if (indices.isEmpty()) {
        stream.put(endCode, width);
        return stream.subBlocks();
    }
    int prefix = static_cast<unsigned char>(indices.at(0));
    for (qsizetype i = 1; i < indices.size(); ++i) {
        const int index = static_cast<unsigned char>(indices.at(i));
        // A code of at most 12 bits and an 8-bit index fit into 20 bits, so different pairs never
        // share a key.
        const quint32 key = static_cast<quint32>(prefix) << 8 | static_cast<quint32>(index);
        const auto found = table.find(key);
        if (found != table.end()) {
            prefix = found->second;
            continue;
        }
        stream.put(prefix, width);
        if (next <= maxCode) {
            // Starting from 3 bits, adding entries 6 and 7 keeps the width, and adding entry 8
            // raises it to 4 for the next code.
            table.emplace(key, next);
            // The decoder widens its codes one entry later than this table grows.
            if (next == (1 << width) && width < 12)
                ++width;
            ++next;
        } else {
            // With all 4096 codes used, the clear code, still 12 bits wide, tells the decoder to
            // start over; table, width and next code must be reset together with it.
            stream.put(clearCode, width);
            table.clear();
            width = minCodeSize + 1;
            next = endCode + 1;
        }
        prefix = index;
    }
    stream.put(prefix, width);
    stream.put(endCode, width);
    return stream.subBlocks();
}

} // namespace

GifWriter::GifWriter(const QSize& logicalScreen, const QList<quint32>& palette)
    : m_logicalScreen(logicalScreen)
    , m_palette(palette)
{
    if (m_palette.isEmpty() || m_palette.size() > 256)
        throw std::invalid_argument("a GIF palette holds 1 to 256 colours");
}

GifWriter& GifWriter::addFrame(const QRect& area, const QByteArray& indices, int delay)
{
    // The product is taken in qsizetype so that a large area doesn't overflow int.
    if (indices.size() != qsizetype(area.width()) * area.height())
        throw std::invalid_argument("one palette index per pixel of the frame");
    m_frames.append({area, indices, delay});
    return *this;
}

GifWriter& GifWriter::addMismatchedFrame(const QRect& area, const QByteArray& indices)
{
    m_frames.append({area, indices, 0});
    return *this;
}

QByteArray GifWriter::data() const
{
    // Five colours give depth 3 and a table of 8 entries, the last three black; a single colour
    // still gets depth 1 and two entries.
    int depth = 1; // bits per index, 2^depth table entries
    while ((1 << depth) < m_palette.size())
        ++depth;
    // One frame with a delay makes the whole file an animation, and then every frame gets a
    // control extension, with delay 0 where none was set.
    bool animated = false;
    for (const Frame& frame : m_frames)
        animated = animated || frame.delay > 0;

    QByteArray out(animated ? "GIF89a" : "GIF87a");
    putWord(out, m_logicalScreen.width());
    putWord(out, m_logicalScreen.height());
    out.append(static_cast<char>(0x80 | (depth - 1) << 4 | (depth - 1))); // global table
    out.append('\0');                                                     // background index
    out.append('\0');                                                     // no aspect ratio
    for (int i = 0; i < (1 << depth); ++i) {
        const quint32 rgb = i < m_palette.size() ? m_palette.at(i) : 0;
        out.append(static_cast<char>((rgb >> 16) & 0xff));
        out.append(static_cast<char>((rgb >> 8) & 0xff));
        out.append(static_cast<char>(rgb & 0xff));
    }
    if (animated) {
        // Repeat for ever; without this block a decoder plays the frames once.
        out.append("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    }
    for (const Frame& frame : m_frames) {
        if (animated) {
            out.append("\x21\xf9\x04", 3); // graphic control extension
            out.append('\x04');            // keep the frame when the next one comes
            putWord(out, frame.delay);
            out.append('\0'); // no transparent index
            out.append('\0');
        }
        out.append(',');
        putWord(out, frame.area.x());
        putWord(out, frame.area.y());
        putWord(out, frame.area.width());
        putWord(out, frame.area.height());
        out.append('\0'); // no local table, not interlaced
        // The format allows no code size below 2, even for a two-colour table.
        const int minCodeSize = std::max(2, depth);
        out.append(static_cast<char>(minCodeSize));
        out.append(compress(frame.indices, minCodeSize));
    }
    out.append(';');
    return out;
}

QByteArray GifWriter::solid(const QSize& size, quint32 rgb)
{
    return GifWriter(size, {rgb})
        .addFrame(QRect(QPoint(0, 0), size),
                  QByteArray(qsizetype(size.width()) * size.height(), '\0'))
        .data();
}
