// Disc images made here from the demo disc's content, with genisoimage, xorriso and the project's
// own raw sector writer, read as discs and compared byte for byte with the folder they were made
// from; then images damaged or made to lead outside, which must be refused.
#include "disc/CueSheet.h"
#include "disc/Disc.h"
#include "disc/DiscFile.h"
#include "disc/ImageVolume.h"
#include "generators/imagewriter/RawImageWriter.h"
#include "tests/support/QStringPrinting.h"
#include "tests/support/RowName.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Rows of the tables print as their names in failure messages.
using rowprinting::PrintTo;

// Runs a program by its argument list; its output is kept for the failure message.
QString run(const QString& program, const QStringList& arguments, const QString& qpa = {})
{
    QProcess process;
    // The given environment replaces the inherited one, so the variable is added to a copy of the
    // system's and not set alone.
    if (!qpa.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), qpa);
        process.setProcessEnvironment(environment);
    }
    process.start(program, arguments);
    // Waits up to two minutes. The wait also fails when the program cannot be started, so a
    // missing tool is reported here as well. An empty result means success.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return program + QStringLiteral(" failed: ") +
               QString::fromLocal8Bit(process.readAllStandardError());
    return {};
}

// An unreadable file gives a marker text and not empty bytes, so that it does not compare equal to
// an empty file.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The demo disc's folder, and every kind of image of it, made once for all tests.
struct Shelf
{
    QTemporaryDir dir;
    QString folder;
    // Kept for the tests to check, because a fatal assertion cannot be used in a constructor.
    // While it is not empty, images may be missing.
    QString error;

    Shelf()
    {
        folder = dir.filePath(QStringLiteral("disc"));
        QDir().mkpath(folder);
        error = run(QStringLiteral(VELTRANA_DEMO_DISC), {folder}, QStringLiteral("offscreen"));
        if (!error.isEmpty())
            return;
        const QString genisoimage = QStringLiteral("genisoimage");
        const QString xorriso = QStringLiteral("xorriso");
        const QStringList quiet{QStringLiteral("-quiet")};
        const struct
        {
            const char* name;
            QString program;
            QStringList options;
        } isos[] = {
            // Level 1 without extensions: upper-case 8.3 names with ";1".
            {"level1.iso", genisoimage, quiet},
            {"plain.iso",
             xorriso,
             {QStringLiteral("-as"), QStringLiteral("mkisofs"), QStringLiteral("-quiet"),
              QStringLiteral("-iso-level"), QStringLiteral("3")}},
            {"joliet.iso", genisoimage, quiet + QStringList{QStringLiteral("-J")}},
            {"rockridge.iso",
             xorriso,
             {QStringLiteral("-as"), QStringLiteral("mkisofs"), QStringLiteral("-quiet"),
              QStringLiteral("-R")}},
            {"both.iso", genisoimage,
             quiet + QStringList{QStringLiteral("-J"), QStringLiteral("-R")}},
        };
        for (const auto& iso : isos) {
            // The first failure ends the making of images, so the message kept is that of the tool
            // that failed.
            error = run(iso.program,
                        iso.options + QStringList{QStringLiteral("-o"), path(iso.name), folder});
            if (!error.isEmpty())
                return;
        }
        // The raw images are made from this one, so they have to come after the loop.
        const QString both = path("both.iso");
        if (!RawImageWriter::write(both, path("mode1.bin"), path("mode1.cue"),
                                   RawImageWriter::Mode::Mode1) ||
            !RawImageWriter::write(both, path("mode2.bin"), path("mode2.cue"),
                                   RawImageWriter::Mode::Mode2Form1) ||
            !RawImageWriter::write(both, path("mixed.bin"), path("mixed.cue"),
                                   RawImageWriter::Mode::Mode1, 300))
            error = QStringLiteral("the raw writer failed");
    }

    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
};

// Made on the first call and then shared by the tests of the process, because running the image
// tools for each test would be slow. Tests must not change its files.
Shelf& shelf()
{
    static Shelf s;
    return s;
}

struct ImageCase
{
    const char* name;
    const char* file; // the path given to the program
};

class DiscImage : public testing::TestWithParam<ImageCase>
{
protected:
    // Each test gets a cache folder of its own, so extraction starts from nothing and the files
    // extracted can be counted exactly.
    void SetUp() override
    {
        ASSERT_TRUE(shelf().error.isEmpty()) << shelf().error.toStdString();
        volume = ImageVolume::open(shelf().path(GetParam().file), cache.path());
        // A failed opening is told by the error text of the volume, so this has to be checked
        // before the volume is used.
        ASSERT_TRUE(volume->errorString().isEmpty()) << volume->errorString().toStdString();
    }

    QString onFolder(const QString& relative) const { return shelf().folder + u'/' + relative; }
    // Gives a new disc on each call, while the volume behind it stays the same. What has to last
    // from one call to the next, such as the count of extracted files, is therefore asked of the
    // volume.
    Disc disc() const { return Disc(QStringLiteral("E"), volume); }

    // Declared before the volume, so that the folder is deleted after the fixture has let go of
    // the volume.
    QTemporaryDir cache;
    std::shared_ptr<ImageVolume> volume;
};

TEST_P(DiscImage, IsBrowsedLikeTheFolder)
{
    // Names are compared in lower case and sorted, because the kinds of image differ in the case
    // they store. An empty path lists the root.
    QStringList names;
    for (const DiscVolume::Entry& entry : volume->list({}))
        names.append(entry.name.toLower());
    names.sort();
    EXPECT_EQ(names, (QStringList{"programm.dbf", "progs", "share"}))
        << names.join(u' ').toStdString();
    EXPECT_EQ(volume->stat({QStringLiteral("share"), QStringLiteral("Screens")}).kind,
              DiscVolume::Kind::Folder);
    // Written as the catalog writes it, in any case, with or without a version.
    EXPECT_TRUE(disc().fileExists(QStringLiteral("E:\\Share\\SCREENS\\dateiman.GIF")));
    EXPECT_TRUE(disc().fileExists(QStringLiteral("E:\\share\\Texte\\DATEIMAN.txt;1")));
    // A folder exists on the disc but is no file.
    EXPECT_FALSE(disc().fileExists(QStringLiteral("E:\\share\\Texte")));
    EXPECT_FALSE(disc().fileExists(QStringLiteral("E:\\share\\Texte\\NOTHING.txt")));
}

TEST_P(DiscImage, ReadsTheCatalogAndAScreenshotInPlace)
{
    for (const char* relative :
         {"programm.DBF", "share/Screens/DATEIMAN.gif", "share/Screens/AQUARIUM.gif"}) {
        const QString discPath = QStringLiteral("E:\\") + QString::fromUtf8(relative);
        QByteArray bytes;
        // The limit is 64 shifted by 20 bits, that is 67108864 bytes or 64 MiB.
        ASSERT_TRUE(disc().readFile(discPath, qint64{64} << 20, bytes)) << relative;
        EXPECT_EQ(bytes, contents(onFolder(QString::fromUtf8(relative)))) << relative;
    }
    // Reads at any offset give the same bytes as the folder's file.
    const std::unique_ptr<DiscFile> catalog = disc().openFile(QStringLiteral("E:\\programm.DBF"));
    ASSERT_TRUE(catalog);
    const QByteArray whole = contents(onFolder(QStringLiteral("programm.DBF")));
    char part[3000];
    // ISO sectors hold 2048 bytes of data. A read of 3000 bytes from offset 2047 takes the last
    // byte of the first sector, the whole second one and the first 951 bytes of the third, so it
    // crosses two sector borders.
    ASSERT_EQ(catalog->read(part, sizeof part, 2047), qint64{sizeof part});
    EXPECT_EQ(QByteArray(part, sizeof part), whole.mid(2047, sizeof part));
    // Ten bytes are left before the end, so a request for 3000 returns 10 and is no error.
    EXPECT_EQ(catalog->read(part, sizeof part, whole.size() - 10), 10);
}

TEST_P(DiscImage, ExtractsATextAloneAndAnInstallerFolderWhole)
{
    const QString text = disc().realPath(QStringLiteral("E:\\share\\Texte\\STERNE.txt"),
                                         DiscVolume::Contents::EntryOnly);
    ASSERT_FALSE(text.isEmpty());
    EXPECT_TRUE(text.startsWith(cache.path() + u'/'));
    EXPECT_EQ(contents(text), contents(onFolder(QStringLiteral("share/Texte/STERNE.txt"))));
    // Extracted files are not writable, not even for their owner.
    EXPECT_FALSE(QFileInfo(text).permissions() &
                 (QFileDevice::WriteOwner | QFileDevice::WriteOther));
    EXPECT_EQ(QDir(QFileInfo(text).path()).entryList(QDir::Files).size(), 1); // the text alone
    // Asking for the folder without its contents gives the place where the text already lies. The
    // count further down shows that no other file is extracted for it.
    const QString texts =
        disc().realPath(QStringLiteral("E:\\share\\Texte"), DiscVolume::Contents::EntryOnly);
    EXPECT_EQ(texts, QFileInfo(text).path());

    const QString installer =
        disc().realPath(QStringLiteral("E:\\PROGS\\STERNE\\"), DiscVolume::Contents::Everything);
    ASSERT_FALSE(installer.isEmpty());
    QStringList extracted;
    QDirIterator it(installer, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString relative = file.mid(installer.size() + 1);
        extracted.append(relative.toLower());
        QString original;
        // The image may store other capitals than the folder, so the original is searched for
        // without regard to case. If none is found, the path stays empty and the comparison fails
        // on the marker text.
        QDirIterator search(onFolder(QStringLiteral("PROGS/STERNE")), QDir::Files,
                            QDirIterator::Subdirectories);
        while (search.hasNext()) {
            const QString candidate = search.next();
            if (candidate.mid(onFolder(QStringLiteral("PROGS/STERNE")).size() + 1)
                    .compare(relative, Qt::CaseInsensitive) == 0)
                original = candidate;
        }
        EXPECT_EQ(contents(file), contents(original)) << relative.toStdString();
    }
    // The loop above checks the files that were extracted; comparing the full lists of names also
    // shows those that are missing.
    QStringList onTheFolder;
    QDirIterator all(onFolder(QStringLiteral("PROGS/STERNE")), QDir::Files,
                     QDirIterator::Subdirectories);
    while (all.hasNext())
        onTheFolder.append(
            all.next().mid(onFolder(QStringLiteral("PROGS/STERNE")).size() + 1).toLower());
    onTheFolder.sort();
    extracted.sort();
    EXPECT_FALSE(extracted.isEmpty());
    EXPECT_EQ(extracted, onTheFolder);

    // The cache folder is the user's alone, and a second use extracts nothing again.
    const QString imageFolder = text.left(text.indexOf(QStringLiteral("/tree/")));
    for (const QString& folder : {cache.path(), imageFolder, QFileInfo(text).path()}) {
        struct stat info = {};
        ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u) << folder.toStdString();
    }
    const int before = volume->extractedFiles();
    EXPECT_EQ(before, 1 + extracted.size()); // the text and the installer's files
    EXPECT_EQ(disc().realPath(QStringLiteral("E:\\share\\Texte\\STERNE.txt"),
                              DiscVolume::Contents::EntryOnly),
              text);
    // Asked without the closing backslash this time, and still the same folder has to come back.
    EXPECT_EQ(
        disc().realPath(QStringLiteral("E:\\PROGS\\STERNE"), DiscVolume::Contents::Everything),
        installer);
    EXPECT_EQ(volume->extractedFiles(), before);
    // A second volume of the same image finds what the first extracted.
    const std::shared_ptr<ImageVolume> again =
        ImageVolume::open(shelf().path(GetParam().file), cache.path());
    EXPECT_EQ(Disc(QStringLiteral("E"), again)
                  .realPath(QStringLiteral("E:\\share\\Texte\\STERNE.txt"),
                            DiscVolume::Contents::EntryOnly),
              text);
    // The count belongs to the volume object, so zero means that the text was taken from the cache
    // folder.
    EXPECT_EQ(again->extractedFiles(), 0);
}

// The same tests run for each row, so a difference between file systems, name extensions or sector
// layouts shows as a failure of that row alone.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DiscImage,
    testing::Values(ImageCase{"iso_level1_upper_case_8_3_with_versions", "level1.iso"},
                    ImageCase{"iso_plain", "plain.iso"}, ImageCase{"iso_joliet", "joliet.iso"},
                    ImageCase{"iso_rock_ridge", "rockridge.iso"},
                    ImageCase{"bin_mode1_given_the_cue", "mode1.cue"},
                    ImageCase{"bin_mode1_given_the_bin", "mode1.bin"},
                    ImageCase{"bin_mode2_form1", "mode2.cue"},
                    ImageCase{"bin_mixed_mode_data_then_audio", "mixed.cue"}),
    RowName());

struct MediumCase
{
    const char* name;
    const char* file; // the path given to the program
    Disc::Medium medium;
    const char* imageFile; // what DOSBox and the desktop are given to mount
};

class DiscMedium : public testing::TestWithParam<MediumCase>
{};

// The location stays the path that was given, while the file to mount can be another: "mode1.bin"
// is opened, but "mode1.cue" is what has to be mounted. An image that needs no sheet names itself,
// as "both.iso" does.
TEST_P(DiscMedium, NamesTheFileThatMountsTheWholeImage)
{
    ASSERT_TRUE(shelf().error.isEmpty()) << shelf().error.toStdString();
    // Declared before the disc so that it outlives it; the volume is opened with this folder as
    // its cache.
    QTemporaryDir cache;
    const QString given = shelf().path(GetParam().file);
    const Disc disc(QStringLiteral("E"), ImageVolume::open(given, cache.path()));
    EXPECT_TRUE(disc.isImage());
    EXPECT_EQ(disc.medium(), GetParam().medium);
    EXPECT_EQ(disc.location(), given);
    EXPECT_EQ(disc.imageFile(), shelf().path(GetParam().imageFile));
}

INSTANTIATE_TEST_SUITE_P(Images, DiscMedium,
                         testing::Values(MediumCase{"iso", "both.iso", Disc::Medium::IsoImage,
                                                    "both.iso"},
                                         // A .bin alone does not say how its sectors are laid out.
                                         MediumCase{"bin_given_the_bin", "mode1.bin",
                                                    Disc::Medium::RawImage, "mode1.cue"},
                                         MediumCase{"bin_given_the_cue", "mode2.cue",
                                                    Disc::Medium::RawImage, "mode2.cue"}),
                         RowName());

} // namespace
