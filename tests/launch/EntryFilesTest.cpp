// Whether an entry's screenshot, description and installer are on the disc, asked of a folder
// and of an image made from it here; asking copies nothing out of the image.
#include "launch/EntryFiles.h"

#include "disc/FolderVolume.h"
#include "disc/ImageVolume.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <tuple>

namespace {

enum class DiscKind { Folder, Image };

struct EntryCase
{
    // Becomes the end of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    // The base name of the screenshot and the description: "ALPHA" leads to
    // share/Screens/ALPHA.gif and share/Texte/ALPHA.txt.
    const char* verz;
    // The installer's path with backslashes, with or without a leading one, and perhaps arguments
    // after a blank.
    const char* pfad;
    // Where each file was found or looked for, from the disc's root; "-" when it is not there.
    const char* screenshot;
    // ALPHA has both a .txt and a .hlp on the disc; its row expects the .txt.
    const char* description;
    const char* installer;
};

// The files that the rows ask about, made fresh for each test.
struct DiscFolder
{
    // The disc's files go into the subfolder "disc", so that the image and the cache can lie
    // beside them without becoming part of the image. Everything is removed with this object.
    QTemporaryDir dir;

    DiscFolder()
    {
        for (const char* file :
             {"share/Screens/ALPHA.gif", "share/Texte/ALPHA.txt", "share/Texte/ALPHA.hlp",
              "share/Texte/BETA.wri", "PROGS/ALPHA/INSTALL.EXE", "SETUP.EXE"})
            add(QString::fromLatin1(file));
        QDir().mkpath(dir.filePath(QStringLiteral("share/Screens/FOLDER.gif")));
    }

    // A function of its own because ASSERT_TRUE returns without a value, which a constructor does
    // not allow. A failure is recorded but ends only this call, not the test.
    void add(const QString& relative) const
    {
        const QString path = dir.filePath(QStringLiteral("disc/") + relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }

    QString root() const { return dir.filePath(QStringLiteral("disc")); }
};

class EntryFilesOnDisc : public testing::TestWithParam<std::tuple<DiscKind, EntryCase>>
{};

// The "-" of a row becomes an empty string, the same that found() gives for a missing file, so one
// comparison covers both outcomes.
QString expected(const QString& location, const char* relative)
{
    return QString::fromUtf8(relative) == u"-" ? QString() : location + u'/' + relative;
}

// The path is filled in for missing files as well, so it counts only together with the exists
// flag.
QString found(const EntryFiles::File& file)
{
    return file.exists ? file.named : QString();
}

TEST_P(EntryFilesOnDisc, AreFoundByTheirPathsWithoutExtracting)
{
    const auto& [kind, c] = GetParam();
    DiscFolder folder;
    // The checks below see just the base class and are the same for both kinds. The second pointer
    // stays null for folders and is kept because the count of extracted files is asked of the
    // image class.
    std::shared_ptr<const DiscVolume> volume = std::make_shared<FolderVolume>(folder.root());
    std::shared_ptr<ImageVolume> image;
    if (kind == DiscKind::Image) {
        const QString iso = folder.dir.filePath(QStringLiteral("disc.iso"));
        QProcess genisoimage;
        // Joliet and Rock Ridge keep lower case names such as share/Screens, which plain ISO 9660
        // names would not.
        genisoimage.start(QStringLiteral("genisoimage"),
                          {QStringLiteral("-quiet"), QStringLiteral("-J"), QStringLiteral("-R"),
                           QStringLiteral("-o"), iso, folder.root()});
        // Without genisoimage installed the wait returns false and the image rows fail; they are
        // not skipped.
        ASSERT_TRUE(genisoimage.waitForFinished(60000));
        ASSERT_EQ(genisoimage.exitCode(), 0);
        image = ImageVolume::open(iso, folder.dir.filePath(QStringLiteral("cache")));
        ASSERT_TRUE(image->errorString().isEmpty()) << image->errorString().toStdString();
        volume = image;
    }
    const EntryFiles files(Disc(QStringLiteral("E"), volume), QString::fromUtf8(c.verz),
                           QString::fromUtf8(c.pfad));
    // Paths are expected below the volume's own location, so the rows can stay relative and serve
    // folder and image alike.
    const QString location = volume->location();

    EXPECT_EQ(found(files.screenshot()), expected(location, c.screenshot));
    EXPECT_EQ(found(files.description()), expected(location, c.description));
    EXPECT_EQ(found(files.installer()), expected(location, c.installer));
    if (image) {
        // Checked after all three files were asked for, so that it covers each of those lookups.
        EXPECT_EQ(image->extractedFiles(), 0);
    }
}

// A missing file is named where the user would look for it.
TEST(EntryFiles, MissingFilesAreNamedWhereTheyWereLookedFor)
{
    DiscFolder folder;
    const EntryFiles files(Disc(QStringLiteral("E"), std::make_shared<FolderVolume>(folder.root())),
                           QStringLiteral("GAMMA"), QStringLiteral("\\PROGS\\GAMMA\\SETUP.EXE /Q"));
    const QString root = folder.root();

    EXPECT_EQ(files.screenshot().named, root + QStringLiteral("/share/Screens/GAMMA.gif"));
    // No extension here, unlike the screenshot: a description may have one of several, and none
    // was found.
    EXPECT_EQ(files.description().named, root + QStringLiteral("/share/Texte/GAMMA"));
    // The argument "/Q" is dropped and the backslashes become slashes.
    EXPECT_EQ(files.installer().named, root + QStringLiteral("/PROGS/GAMMA/SETUP.EXE"));
    EXPECT_FALSE(files.screenshot().exists || files.description().exists ||
                 files.installer().exists);
}

const EntryCase entryCases[] = {
    {"everything", "ALPHA", "\\PROGS\\ALPHA\\INSTALL.EXE /Q", "share/Screens/ALPHA.gif",
     "share/Texte/ALPHA.txt", "PROGS/ALPHA/INSTALL.EXE"},
    {"word_document_only_no_screenshot", "BETA", "SETUP.EXE", "-", "share/Texte/BETA.wri",
     "SETUP.EXE"},
    {"nothing", "GAMMA", "\\PROGS\\GAMMA\\SETUP.EXE", "-", "-", "-"},
    {"folders_are_no_files", "FOLDER", "\\PROGS\\ALPHA", "-", "-", "-"},
    {"empty_values", "", "", "-", "-", "-"},
};

// Each row runs once per kind, so the five rows make ten tests.
INSTANTIATE_TEST_SUITE_P(Entries, EntryFilesOnDisc,
                         testing::Combine(testing::Values(DiscKind::Folder, DiscKind::Image),
                                          testing::ValuesIn(entryCases)),
                         [](const auto& row) {
                             // The prefix keeps the names unique, as GoogleTest requires: the
                             // first row gives folder_everything and image_everything.
                             return std::string(std::get<0>(row.param) == DiscKind::Folder
                                                    ? "folder_"
                                                    : "image_") +
                                    std::get<1>(row.param).name;
                         });

} // namespace
