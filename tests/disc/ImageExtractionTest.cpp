// Copying an image's entries into the cache when a program needs real files: entries sharing an
// extent take its room once, a copy that cannot be made says why and leaves nothing behind, and
// removing the copies of other images never follows a link.
#include "disc/ExtractionCache.h"
#include "disc/ExtractionError.h"
#include "platform/FreeSpace.h"
#include "tests/disc/HostileImageFixture.h"

#include <optional>
#include <sys/stat.h>

namespace hostile {

// A file system with a fixed number of bytes free.
class FixedFreeSpace : public FreeSpace
{
public:
    explicit FixedFreeSpace(qint64 bytes)
        : m_bytes(bytes)
    {}
    qint64 availableBytes(const QString&) const override { return m_bytes; }

private:
    qint64 m_bytes;
};

class ImageExtraction : public HostileImage
{
protected:
    // The image with the records of `names` pointed at the extent of `target`, `size` bytes.
    QString imageSharing(const QByteArray& target, const QList<QByteArray>& names, quint32 size)
    {
        const QString iso = makeIso(QStringLiteral("shared.iso"), {});
        QByteArray image = contents(iso);
        const quint32 extent = extentOf(image, recordOf(image, target));
        for (const QByteArray& name : names) {
            const qsizetype record = recordOf(image, name);
            EXPECT_GT(record, 0) << name.constData();
            putLe32Be32(image, record + 2, extent);
            putLe32Be32(image, record + 10, size);
        }
        put(iso, image);
        return iso;
    }

    // What realPath() threw for the entry; nothing (and a failure) when it threw nothing.
    static std::optional<ExtractionError>
    failureOf(const ImageVolume& volume, const QStringList& entry, DiscVolume::Contents contents)
    {
        try {
            volume.realPath(entry, contents);
        } catch (const ExtractionError& e) {
            return e;
        }
        ADD_FAILURE() << "no error";
        return std::nullopt;
    }

    // Every file below the cache's tree of copies.
    QStringList copiedFiles() const
    {
        QStringList files;
        QDirIterator it(cacheRoot(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            if (file.contains(QStringLiteral("/tree/")))
                files.append(file);
        }
        return files;
    }
};

TEST_F(ImageExtraction, EntriesSharingAnExtentAreCopiedOnce)
{
    const auto volume =
        ImageVolume::open(imageSharing("BIG.TXT;1", {"XX.;1", "A_B.;1"}, 40000), cacheRoot());
    ASSERT_TRUE(volume->errorString().isEmpty());
    const QString root = volume->realPath({}, DiscVolume::Contents::Everything);
    QList<ino_t> inodes;
    for (const char* name : {"BIG.TXT", "XX", "A_B"}) {
        const QString copy = root + u'/' + QString::fromLatin1(name);
        EXPECT_EQ(contents(copy), QByteArray(40000, 'b')) << name;
        struct stat info = {};
        ASSERT_EQ(lstat(QFile::encodeName(copy).constData(), &info), 0) << name;
        inodes.append(info.st_ino);
    }
    EXPECT_EQ(inodes.at(1), inodes.at(0));
    EXPECT_EQ(inodes.at(2), inodes.at(0));
    // BIG.TXT, programm.DBF, A.gif and deep.txt: the shared extent once.
    EXPECT_EQ(volume->extractedFiles(), 4);
}

TEST_F(ImageExtraction, CopyThatWouldNotFitIsRefusedBeforeAnythingIsWritten)
{
    const QString iso = makeIso(QStringLiteral("full.iso"), {});
    const auto volume =
        ImageVolume::open(iso, cacheRoot(), std::make_shared<FixedFreeSpace>(1024 * 1024));
    ASSERT_TRUE(volume->errorString().isEmpty());
    for (const auto contents :
         {DiscVolume::Contents::Everything, DiscVolume::Contents::EntryOnly}) {
        const QStringList entry = contents == DiscVolume::Contents::Everything
                                      ? QStringList()
                                      : QStringList{QStringLiteral("BIG.TXT")};
        const auto failure = failureOf(*volume, entry, contents);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->reason(), ExtractionError::Reason::NoSpace);
        EXPECT_EQ(failure->availableBytes(), 1024 * 1024);
        EXPECT_GE(failure->neededBytes(), 40000);
        EXPECT_EQ(failure->path(), cacheRoot());
        EXPECT_TRUE(QString::fromUtf8(failure->what()).contains(u"nicht genug Platz"))
            << failure->what();
    }
    EXPECT_TRUE(copiedFiles().isEmpty()) << copiedFiles().join(u' ').toStdString();
}

TEST_F(ImageExtraction, CopyFailingHalfWayLeavesNothingBehind)
{
    const QString iso = makeIso(QStringLiteral("half.iso"), {});
    // Something the copy cannot replace where one of the files goes.
    const QString blocker = cacheRoot() + u'/' + ExtractionCache::identityKey(iso) +
                            QStringLiteral("/tree/SUB/INNER/DEEP.TXT/in the way");
    put(blocker, "x");
    const auto volume = ImageVolume::open(iso, cacheRoot());
    ASSERT_TRUE(volume->errorString().isEmpty());
    const auto failure = failureOf(*volume, {}, DiscVolume::Contents::Everything);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->reason(), ExtractionError::Reason::WriteFailed);
    EXPECT_TRUE(failure->path().endsWith(QStringLiteral("/tree/SUB/INNER/DEEP.TXT")))
        << failure->path().toStdString();
    EXPECT_TRUE(copiedFiles().isEmpty()) << copiedFiles().join(u' ').toStdString();
}

TEST_F(ImageExtraction, FilesClaimingMoreThanTheImageHoldsAreRefused)
{
    const QString iso = makeIso(QStringLiteral("claims.iso"), {});
    QByteArray image = contents(iso);
    const qint64 sectors = image.size() / 2048;
    // Two entries, each reaching from its own extent to the image's end: each fits, together
    // they claim more than the image.
    for (const QByteArray& name : {QByteArray("XX.;1"), QByteArray("A_B.;1")}) {
        const qsizetype record = recordOf(image, name);
        ASSERT_GT(record, 0);
        putLe32Be32(image, record + 10, quint32((sectors - extentOf(image, record)) * 2048));
    }
    put(iso, image);
    const auto volume = ImageVolume::open(iso, cacheRoot());
    ASSERT_TRUE(volume->errorString().isEmpty());
    const auto failure = failureOf(*volume, {}, DiscVolume::Contents::Everything);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->reason(), ExtractionError::Reason::ClaimsMoreThanImage);
    EXPECT_EQ(failure->path(), iso);
    EXPECT_TRUE(copiedFiles().isEmpty());
}

// Links in the folder of all images' copies, as a user who moved a copy to another disk leaves
// them: a stale one is removed itself, and what it leads to keeps everything it holds.
TEST_F(ImageExtraction, LinksAmongTheCopiesAreRemovedNotFollowed)
{
    const QString elsewhere = work.filePath(QStringLiteral("elsewhere"));
    put(elsewhere + QStringLiteral("/precious.txt"), "keep");
    put(elsewhere + QStringLiteral("/inner/deeper.txt"), "keep too");
    QDir().mkpath(cacheRoot());
    const QString topLink = cacheRoot() + QStringLiteral("/00000000000000000000000000000001");
    ASSERT_TRUE(QFile::link(elsewhere, topLink));
    // A stale copy that holds links to a folder and to a file outside.
    const QString stale = cacheRoot() + QStringLiteral("/00000000000000000000000000000002");
    QDir().mkpath(stale + QStringLiteral("/tree/SUB"));
    ASSERT_TRUE(QFile::link(elsewhere, stale + QStringLiteral("/tree/SUB/folder link")));
    ASSERT_TRUE(QFile::link(elsewhere + QStringLiteral("/precious.txt"),
                            stale + QStringLiteral("/tree/file link")));

    const auto volume = ImageVolume::open(makeIso(QStringLiteral("next.iso"), {}), cacheRoot());
    ASSERT_FALSE(
        volume->realPath({QStringLiteral("BIG.TXT")}, DiscVolume::Contents::EntryOnly).isEmpty());
    EXPECT_EQ(contents(elsewhere + QStringLiteral("/precious.txt")), "keep");
    EXPECT_EQ(contents(elsewhere + QStringLiteral("/inner/deeper.txt")), "keep too");
    EXPECT_FALSE(QFileInfo(topLink).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(stale));
}

} // namespace hostile
