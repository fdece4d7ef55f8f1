// Run: veltrana_gif_picture_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// How long the picture window's event loop is held by decoding one image of a GIF: the load of
// the first image (a click on "Bild anzeigen" waits for it) and each further frame of an
// animation (a click that closes the window waits for the frame being decoded). The worst
// picture GifDecodingLimit lets through decodes 8192 x 4096 pixels in one image; a bomb it
// refuses is timed too, up to its refusal, and the check alone on a screenshot.
#include "generators/gifwriter/GifWriter.h"
#include "picture/GifDecodingLimit.h"
#include "picture/GifFile.h"
#include "ui/GifPicture.h"
#include "ui/InvalidGraphicError.h"

#include <QBuffer>
#include <QImageReader>

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

// Runs of one colour: the fewest bytes for the most pixels, which is what a bomb is made of.
const QByteArray& largestAllowed()
{
    static const QByteArray data = [] {
        QByteArray gif = GifWriter::solid(QSize(8192, 4096), 0x336699);
        if (!GifDecodingLimit::allows(GifFile::read(gif)))
            throw std::logic_error("the largest picture should be allowed");
        return gif;
    }();
    return data;
}

// A 640 x 480 screenshot of many colours, as the discs hold them.
const QByteArray& screenshot()
{
    static const QByteArray data = [] {
        QList<quint32> palette;
        for (quint32 i = 0; i < 256; ++i)
            palette.append(i << 16 | (255 - i) << 8 | (i * 7 & 0xff));
        QByteArray indices(640 * 480, '\0');
        for (qsizetype i = 0; i < indices.size(); ++i)
            indices[i] = static_cast<char>((i % 640 / 5 + i / 640 * (i / 640) / 13) & 0xff);
        return GifWriter(QSize(640, 480), palette).addFrame(QRect(0, 0, 640, 480), indices).data();
    }();
    return data;
}

// One image of a 640 x 480 screen whose data decodes to 16,777,216 pixels, 13 times what that
// screen allows.
const QByteArray& bomb()
{
    static const QByteArray data =
        GifWriter(QSize(640, 480), {0, 0xffffff})
            .addMismatchedFrame(QRect(0, 0, 640, 480), QByteArray(qsizetype(1) << 24, '\0'))
            .data();
    return data;
}

void BM_LoadScreenshot(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(GifPicture::fromData(screenshot(), QStringLiteral("ABC.gif")));
}
BENCHMARK(BM_LoadScreenshot)->Unit(benchmark::kMillisecond);

void BM_LoadLargestAllowed(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(GifPicture::fromData(largestAllowed(), QStringLiteral("ABC.gif")));
    state.counters["bytes"] = double(largestAllowed().size());
}
BENCHMARK(BM_LoadLargestAllowed)->Unit(benchmark::kMillisecond);

// An animation step as QMovie takes it: the next image from the reader, no cache.
void BM_DecodeLargestFrame(benchmark::State& state)
{
    for (auto _ : state) {
        QBuffer buffer;
        buffer.setData(largestAllowed());
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "gif");
        benchmark::DoNotOptimize(reader.read());
    }
}
BENCHMARK(BM_DecodeLargestFrame)->Unit(benchmark::kMillisecond);

// The structure check alone, which reads every code of the compressed data.
void BM_CheckScreenshot(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(GifFile::read(screenshot()));
    state.SetBytesProcessed(state.iterations() * screenshot().size());
}
BENCHMARK(BM_CheckScreenshot)->Unit(benchmark::kMillisecond);

void BM_RefuseBomb(benchmark::State& state)
{
    for (auto _ : state) {
        try {
            GifPicture::fromData(bomb(), QStringLiteral("ABC.gif"));
            state.SkipWithError("the bomb was not refused");
        } catch (const InvalidGraphicError&) {
        }
    }
    state.counters["bytes"] = double(bomb().size());
}
BENCHMARK(BM_RefuseBomb)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
