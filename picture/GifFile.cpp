#include "picture/GifFile.h"

namespace {

constexpr qsizetype headerSize = 6;            // "GIF89a"
constexpr qsizetype screenDescriptorSize = 7;  // width, height, flags, background, aspect
constexpr qsizetype imageDescriptorSize = 9;   // left, top, width, height, flags
constexpr unsigned char imageSeparator = 0x2c; // ','
constexpr unsigned char extensionIntroducer = 0x21;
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
    // A chain of data sub-blocks, each a length byte and that many bytes, ended by length 0.
    bool skipSubBlocks()
    {
        for (;;) {
            if (!has(1))
                return false;
            const unsigned char length = byteAt(0);
            if (!skip(1 + length))
                return false;
            if (length == 0)
                return true;
        }
    }

private:
    QByteArrayView m_data;
    qsizetype m_pos = 0;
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
                const unsigned char imageFlags = cursor.byteAt(8);
                complete = cursor.skip(imageDescriptorSize) && cursor.skipColourTable(imageFlags) &&
                           cursor.skip(1) && // code size
                           cursor.skipSubBlocks();
            }
            if (complete)
                ++file.m_imageCount;
        } else if (introducer == extensionIntroducer) {
            complete = cursor.skip(1) && cursor.skipSubBlocks(); // label, then its data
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
