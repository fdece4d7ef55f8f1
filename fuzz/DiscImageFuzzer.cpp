// The disc image reader: bytes as an .iso are opened, the whole tree is listed, the catalog's
// path resolved and every file read. Nothing may fault or hang; every name handed out is one
// component; a file reads exactly its size, nowhere beyond it. Built a second time with
// VELTRANA_FUZZ_RAW_IMAGE, the bytes are a .bin of 2352-byte MODE1 sectors behind a fixed .cue,
// read through the sector layer and libcdio's BIN/CUE driver.
#include "disc/Disc.h"
#include "disc/DiscFile.h"
#include "disc/ImageVolume.h"
#include "fuzz/FuzzCheck.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Lists the folder and everything below it, reading each file in full and at its end.
void walk(const ImageVolume& volume, QStringList& folder, int& entries)
{
    const QList<DiscVolume::Entry> list = volume.list(folder);
    for (const DiscVolume::Entry& entry : list) {
        FUZZ_CHECK(!entry.name.isEmpty() && entry.name != u"." && entry.name != u".." &&
                   !entry.name.contains(u'/'));
        if (++entries > 2000)
            return;
        folder.append(entry.name);
        if (entry.kind == DiscVolume::Kind::Folder) {
            FUZZ_CHECK(folder.size() <= ImageVolume::depthLimit);
            walk(volume, folder, entries);
        } else {
            FUZZ_CHECK(entry.kind == DiscVolume::Kind::File);
            const std::unique_ptr<DiscFile> file = volume.open(folder);
            FUZZ_CHECK(file && file->size() == entry.size);
            std::vector<char> bytes(static_cast<size_t>(std::min<qint64>(entry.size, 1 << 20)) + 1);
            const qint64 got = file->read(bytes.data(), static_cast<qint64>(bytes.size()), 0);
            FUZZ_CHECK(got <= entry.size && got <= static_cast<qint64>(bytes.size()));
            FUZZ_CHECK(file->read(bytes.data(), 1, entry.size) <= 0);
        }
        folder.removeLast();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
#ifdef VELTRANA_FUZZ_RAW_IMAGE
    const QString image = dir.filePath(QStringLiteral("disc.cue"));
    const QString bytesFile = dir.filePath(QStringLiteral("disc.bin"));
    {
        QFile cue(image);
        FUZZ_CHECK(cue.open(QIODevice::WriteOnly | QIODevice::Truncate));
        cue.write("FILE \"disc.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n");
    }
#else
    const QString image = dir.filePath(QStringLiteral("disc.iso"));
    const QString& bytesFile = image;
#endif
    {
        QFile file(bytesFile);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    const std::shared_ptr<ImageVolume> volume =
        ImageVolume::open(image, dir.filePath(QStringLiteral("cache")));
    if (!volume->errorString().isEmpty()) {
        FUZZ_CHECK(volume->list({}).isEmpty());
        return 0;
    }
    QStringList folder;
    int entries = 0;
    walk(*volume, folder, entries);
    // Spelled alike in both, since of names that differ only in letter case the exact one is
    // found first: the stat must reach the entry the read reached.
    QByteArray catalog;
    const Disc disc(QStringLiteral("E"), volume);
    if (disc.readFile(QStringLiteral("E:\\programm.DBF"), 1 << 20, catalog))
        FUZZ_CHECK(catalog.size() == volume->stat({QStringLiteral("programm.DBF")}).size);
    // Nothing was extracted: reading never writes.
    FUZZ_CHECK(!QDir(dir.filePath(QStringLiteral("cache"))).exists());
    return 0;
}
