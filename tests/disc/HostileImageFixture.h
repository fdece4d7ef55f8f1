#pragma once
// What the tests of damaged and hostile images share: a small disc made into images with
// genisoimage or the raw writer, and ways to patch an image's records.
#include "disc/Disc.h"
#include "disc/DiscFile.h"
#include "disc/ImageVolume.h"
#include "generators/imagewriter/RawImageWriter.h"
#include "tests/support/RowName.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace hostile {

// Rows of the tables print as their names in failure messages.
using rowprinting::PrintTo;

inline QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void put(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

inline void putLe32Be32(QByteArray& image, qsizetype at, quint32 value)
{
    for (int i = 0; i < 4; ++i) {
        image[at + i] = static_cast<char>(value >> (8 * i));
        image[at + 7 - i] = static_cast<char>(value >> (8 * i));
    }
}

// The directory record whose identifier is `name` (its last one: directory records follow the
// path tables).
inline qsizetype recordOf(const QByteArray& image, const QByteArray& name)
{
    const qsizetype at = image.lastIndexOf(char(name.size()) + name);
    return at < 0 ? -1 : at - 32;
}

inline quint32 extentOf(const QByteArray& image, qsizetype record)
{
    const auto* u = reinterpret_cast<const unsigned char*>(image.constData() + record + 2);
    return quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24;
}

// A small disc and the images damaged from it, in one temporary folder; the cache beside them.
class HostileImage : public testing::Test
{
protected:
    void SetUp() override
    {
        source = work.filePath(QStringLiteral("src"));
        put(source + QStringLiteral("/programm.DBF"), QByteArray(3000, 'c'));
        put(source + QStringLiteral("/share/Screens/A.gif"), "GIF89a");
        put(source + QStringLiteral("/SUB/INNER/deep.txt"), "deep");
        put(source + QStringLiteral("/BIG.TXT"), QByteArray(40000, 'b'));
        put(source + QStringLiteral("/xx"), "two");
        put(source + QStringLiteral("/a_b"), "three");
    }

    QString makeIso(const QString& name, const QStringList& options)
    {
        const QString path = work.filePath(name);
        QProcess process;
        process.start(QStringLiteral("genisoimage"),
                      QStringList{QStringLiteral("-quiet")} + options +
                          QStringList{QStringLiteral("-o"), path, source});
        EXPECT_TRUE(process.waitForFinished(60000) && process.exitCode() == 0)
            << process.readAllStandardError().toStdString();
        return path;
    }

    // Opens the image, walks the whole tree with every file extracted, and returns the volume.
    std::shared_ptr<ImageVolume> openAndWalk(const QString& image)
    {
        auto volume = ImageVolume::open(image, cacheRoot());
        if (volume->errorString().isEmpty())
            Disc(QStringLiteral("E"), volume)
                .realPath(QStringLiteral("E:\\"), DiscVolume::Contents::Everything);
        return volume;
    }

    // Every file below the work folder, outside the cache: the walk must add none.
    QStringList filesOutsideCache() const
    {
        QStringList files;
        QDirIterator it(work.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            if (!file.startsWith(cacheRoot()))
                files.append(file);
        }
        files.sort();
        return files;
    }

    QString cacheRoot() const { return work.filePath(QStringLiteral("cache")); }

    enum class Form { Iso, Raw };
    // The image to open: the .iso itself, or a raw MODE1 image of it, through its .cue.
    QString inForm(const QString& iso, Form form)
    {
        if (form == Form::Iso)
            return iso;
        const QString base = QFileInfo(iso).completeBaseName();
        const QString cue = work.filePath(base + QStringLiteral(".cue"));
        EXPECT_TRUE(RawImageWriter::write(iso, work.filePath(base + QStringLiteral(".bin")), cue,
                                          RawImageWriter::Mode::Mode1));
        return cue;
    }

    QTemporaryDir work;
    QString source;
};

} // namespace hostile
