// The picture window's whole load: the structure reader and its decoding limit, then Qt's
// decoder for the first image and, as the animation would, for every further frame. Each input
// must finish within the time and memory that scripts/fuzz gives this target (see
// fuzz/CMakeLists.txt): a picture the limit lets through never holds the window for long. A
// refused input ends in the one error the window shows.
#include "fuzz/FuzzCheck.h"
#include "generators/gifwriter/GifWriter.h"
#include "picture/GifFile.h"
#include "ui/GifPicture.h"
#include "ui/InvalidGraphicError.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <cstddef>
#include <cstdint>

namespace {

// What the animation decodes, one frame per step, while the window is shown.
void playOnce(const QByteArray& gif, int imageCount)
{
    QBuffer buffer;
    buffer.setData(gif);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    reader.setDecideFormatFromContent(false);
    int frames = 0;
    while (reader.canRead() && !reader.read().isNull())
        FUZZ_CHECK(++frames <= imageCount);
}

} // namespace

// Without Qt's GIF plugin every input would end in an error and the run would pass unseen.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const GifPicture known =
        GifPicture::fromData(GifWriter::solid(QSize(3, 2), 0xff0000), QStringLiteral("ABC.gif"));
    FUZZ_CHECK(known.image().pixel(2, 1) == 0xffff0000);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        const GifPicture picture = GifPicture::fromData(bytes, QStringLiteral("ABC.gif"));
        FUZZ_CHECK(!picture.image().isNull());
        FUZZ_CHECK(!picture.size().isEmpty()); // the window can be seen and clicked
        if (!picture.animation().isEmpty())
            playOnce(picture.animation(), GifFile::read(bytes).imageCount());
    } catch (const InvalidGraphicError&) {
        // refused or not decodable: the window shows the message
    }
    return 0;
}
