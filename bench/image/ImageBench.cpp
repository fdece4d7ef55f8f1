// A screenshot read from a disc image and decoded as the picture window gets it, and a second
// "Text lesen" of the same entry, which must find its extracted copy instead of extracting
// again. The image is the demo disc's layout with one 1024 x 768 screenshot, as an .iso and as a
// .bin/.cue.
#include "disc/Disc.h"
#include "disc/ImageVolume.h"
#include "generators/gifwriter/GifWriter.h"
#include "generators/imagewriter/RawImageWriter.h"
#include "ui/GifPicture.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

QTemporaryDir& root()
{
    static QTemporaryDir dir;
    return dir;
}

// Argument 0: the .iso; 1: the .cue of the .bin.
QString image(int kind)
{
    static bool made = false;
    if (!made) {
        const QString disc = root().filePath(QStringLiteral("disc"));
        QDir().mkpath(disc + QStringLiteral("/share/Screens"));
        QDir().mkpath(disc + QStringLiteral("/share/Texte"));
        QImage picture(1024, 768, QImage::Format_Indexed8);
        QList<quint32> palette;
        for (int i = 0; i < 256; ++i)
            palette.append(static_cast<quint32>(i * 0x010101));
        QByteArray pixels(1024 * 768, '\0');
        for (int i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<char>((i % 1024 + i / 1024 / 8) & 0xff);
        QFile gif(disc + QStringLiteral("/share/Screens/BILD.gif"));
        QFile text(disc + QStringLiteral("/share/Texte/BILD.txt"));
        if (!gif.open(QIODevice::WriteOnly) || !text.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the disc");
        gif.write(
            GifWriter(QSize(1024, 768), palette).addFrame(QRect(0, 0, 1024, 768), pixels).data());
        text.write(QByteArray(20000, 't'));
        gif.close();
        text.close();
        const QString iso = root().filePath(QStringLiteral("disc.iso"));
        QProcess genisoimage;
        genisoimage.start(QStringLiteral("genisoimage"),
                          {QStringLiteral("-quiet"), QStringLiteral("-J"), QStringLiteral("-R"),
                           QStringLiteral("-o"), iso, disc});
        if (!genisoimage.waitForFinished(-1) || genisoimage.exitCode() != 0)
            throw std::runtime_error("genisoimage failed");
        if (!RawImageWriter::write(iso, root().filePath(QStringLiteral("disc.bin")),
                                   root().filePath(QStringLiteral("disc.cue")),
                                   RawImageWriter::Mode::Mode1))
            throw std::runtime_error("cannot write the raw image");
        made = true;
    }
    return root().filePath(kind == 0 ? QStringLiteral("disc.iso") : QStringLiteral("disc.cue"));
}

// Opening the image, reading the screenshot's file and decoding it: what "Bild anzeigen" does
// before the window is sized and shown.
void BM_ScreenshotFromImage(benchmark::State& state)
{
    const QString path = image(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const Disc disc(QStringLiteral("E"),
                        ImageVolume::open(path, root().filePath(QStringLiteral("cache"))));
        QByteArray bytes;
        if (!disc.readFile(QStringLiteral("E:\\share\\Screens\\BILD.gif"), 64 << 20, bytes))
            throw std::runtime_error("the screenshot cannot be read");
        benchmark::DoNotOptimize(GifPicture::fromData(bytes, QStringLiteral("ABC.gif")).image());
    }
}

BENCHMARK(BM_ScreenshotFromImage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A second "Text lesen": the real path of a text extracted before. extracted_again must be 0.
void BM_SecondTextRead(benchmark::State& state)
{
    const QString path = image(static_cast<int>(state.range(0)));
    const auto volume = ImageVolume::open(path, root().filePath(QStringLiteral("cache")));
    const Disc disc(QStringLiteral("E"), volume);
    const QString text = QStringLiteral("E:\\share\\Texte\\BILD.txt");
    disc.realPath(text, DiscVolume::Contents::EntryOnly);
    const int first = volume->extractedFiles();
    for (auto _ : state)
        benchmark::DoNotOptimize(disc.realPath(text, DiscVolume::Contents::EntryOnly));
    state.counters["extracted_again"] = volume->extractedFiles() - first;
}

BENCHMARK(BM_SecondTextRead)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv); // the GIF decoder is a plug-in of Qt's
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
