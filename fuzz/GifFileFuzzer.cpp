// The GIF structure reader that vets a screenshot before Qt decodes it: any bytes are read
// without a fault, the signature alone decides "not a GIF", and cutting a file short never
// finds more images than the whole file holds.
#include "fuzz/FuzzCheck.h"
#include "picture/GifFile.h"

#include <QByteArrayView>

#include <cstddef>
#include <cstdint>

namespace {

bool hasSignature(QByteArrayView data)
{
    return data.size() >= 3 &&
           QByteArrayView(data.first(3)).compare("GIF", Qt::CaseInsensitive) == 0;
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
    }
    if (gif.problem() != GifFile::Problem::InvalidSignature && size > 0) {
        const GifFile shorter = GifFile::read(bytes.first(bytes.size() - 1));
        FUZZ_CHECK(shorter.imageCount() <= gif.imageCount());
    }
    return 0;
}
