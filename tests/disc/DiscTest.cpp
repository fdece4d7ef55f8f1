/*
 * Checks how a Disc built from an executable's path turns drive-letter paths into host paths, and
 * which of them it refuses. Each fixture first lays out a temporary tree in SetUp, and its disc()
 * then builds the Disc from a path inside that tree. Table rows write "@" for the drive letter,
 * which the parameterized tests replace with the Disc's own before asking it. The first fixture
 * covers letter case, separators and parent steps; the second adds symbolic links that stay on the
 * disc or lead off it.
 */
#include "disc/Disc.h"

#include "tests/support/QStringPrinting.h"
#include "tests/support/RowName.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Rows of the tables print as their names in failure messages.
using rowprinting::PrintTo;

// A small disc: the executable's folder with the layout the catalog expects.
class DiscFixture : public testing::Test
{
protected:
    // A fatal assertion inside touch() returns from touch() alone, so the steps after it still
    // run; GoogleTest then skips the test body because SetUp recorded a fatal failure.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QDir root(m_dir.path());
        ASSERT_TRUE(root.mkpath(QStringLiteral("SHARE/BDE")));
        ASSERT_TRUE(root.mkpath(QStringLiteral("SHARE/Texte/ABC.txt"))); // a folder, not a file
        touch(QStringLiteral("SHARE/BDE/Setup.exe"));
        touch(QStringLiteral("SHARE/Texte/ABC.wri"));
    }

    // Leaves an empty file. Opening creates no folders, so the parent must already have been made
    // with mkpath.
    void touch(const QString& relative)
    {
        QFile f(m_dir.filePath(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    // No file of this name is ever created: the path alone decides the root, which is the folder
    // holding it.
    Disc disc() const { return Disc::ofExecutable(m_dir.filePath(QStringLiteral("veltrana"))); }
    QString root() const { return m_dir.path(); }

    // Deleted with the fixture object. GoogleTest builds a new one for each test, so no test sees
    // another's files.
    QTemporaryDir m_dir;
};

struct ResolveCase
{
    const char* name;
    const char* discPath; // "@" stands for the disc's drive letter
    // An empty string means the root itself, which is a valid answer and differs from "-".
    const char* hostPath; // relative to the disc's root; "-" for "not on this disc"
};

class DiscResolve : public DiscFixture, public testing::WithParamInterface<ResolveCase>
{};

TEST_P(DiscResolve, MapsDiscPathsIntoTheExecutablesFolder)
{
    const Disc d = disc();
    QString discPath = QString::fromUtf8(GetParam().discPath);
    // The letter is taken from the disc, not assumed. The rows that spell out E: count on it being
    // another letter.
    discPath.replace(u'@', d.driveLetter());
    const QString expected = QString::fromUtf8(GetParam().hostPath);
    if (expected == u"-")
        EXPECT_TRUE(d.hostPath(discPath).isEmpty());
    else
        EXPECT_EQ(d.hostPath(discPath), root() + expected);
}

// Components that exist take the spelling on the host, and missing ones keep the one given:
// Share\Gone becomes /SHARE/Gone. In SlashParentInsideComponent, SHARE and x are entered, two
// parent steps drop them, the third stays at the root, and etc gives /etc. Splitting at
// backslashes alone would hide the parent step in "x/..".
INSTANTIATE_TEST_SUITE_P(
    Paths, DiscResolve,
    testing::Values(
        ResolveCase{"AsWritten", "@:\\SHARE\\BDE\\Setup.exe", "/SHARE/BDE/Setup.exe"},
        ResolveCase{"CaseIgnored", "@:\\Share\\bde\\SETUP.EXE", "/SHARE/BDE/Setup.exe"},
        ResolveCase{"TrailingBackslash", "@:\\Share\\BDE\\", "/SHARE/BDE"},
        ResolveCase{"DriveAlone", "@:", ""},
        ResolveCase{"MissingRestAsWritten", "@:\\Share\\Gone\\Setup.exe", "/SHARE/Gone/Setup.exe"},
        ResolveCase{"ParentStopsAtRoot", "@:\\..\\..\\share\\Texte", "/SHARE/Texte"},
        ResolveCase{"OtherDrive", "E:\\Share\\BDE", "-"},
        ResolveCase{"NetworkPath", "\\\\server\\share", "-"},
        ResolveCase{"NoColon", "@\\Share", "-"},
        ResolveCase{"SlashSeparates", "@:/share/bde/setup.exe", "/SHARE/BDE/Setup.exe"},
        ResolveCase{"MixedSeparators", "@:\\share/Texte\\ABC.wri", "/SHARE/Texte/ABC.wri"},
        ResolveCase{"SlashParentStopsAtRoot", "@:\\a/../../secret", "/secret"},
        ResolveCase{"SlashParentInsideComponent", "@:\\SHARE\\x/..\\..\\../etc", "/etc"}),
    RowName());

// The lookup ignores letter case, so abc.wri finds ABC.wri. The last path has the same tail as an
// existing file and fails only by its drive.
TEST_F(DiscFixture, FileExistsOnlyForFiles)
{
    const Disc d = disc();
    const QString l = d.driveLetter();
    EXPECT_TRUE(d.fileExists(l + QStringLiteral(":\\share\\texte\\abc.wri")));
    EXPECT_FALSE(d.fileExists(l + QStringLiteral(":\\share\\Texte\\ABC.txt"))); // a folder
    EXPECT_FALSE(d.fileExists(l + QStringLiteral(":\\share\\Texte\\ABC.hlp")));
    EXPECT_FALSE(d.fileExists(QStringLiteral("E:\\share\\Texte\\ABC.wri")));
}

TEST_F(DiscFixture, IsAFolderAndNoImage)
{
    const Disc d = disc();
    EXPECT_FALSE(d.isImage());
    EXPECT_EQ(d.medium(), Disc::Medium::Folder);
    EXPECT_EQ(d.location(), root());
    EXPECT_TRUE(d.imageFile().isEmpty());
}

// A disc inside a folder of its own, beside a folder that is not on it, with symbolic links
// from the disc to both.
class DiscLinkFixture : public testing::Test
{
protected:
    // Folders come first, since neither files nor links can be created without them. A relative
    // target counts from the link's own folder: from disc/share/Texte, three parent steps reach
    // the temporary folder, then outside/notes.txt.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QDir top(m_dir.path());
        ASSERT_TRUE(top.mkpath(QStringLiteral("disc/PROGS/D")));
        ASSERT_TRUE(top.mkpath(QStringLiteral("disc/share/Texte")));
        ASSERT_TRUE(top.mkpath(QStringLiteral("disc/share/Screens")));
        ASSERT_TRUE(top.mkpath(QStringLiteral("outside/Setup")));
        touch(QStringLiteral("outside/Setup/install.sh"));
        touch(QStringLiteral("outside/notes.txt"));
        touch(QStringLiteral("disc/share/Screens/real.gif"));
        link(QStringLiteral("/bin/sh"), QStringLiteral("disc/PROGS/D/run"));
        link(m_dir.filePath(QStringLiteral("outside/Setup")), QStringLiteral("disc/PROGS/Setup"));
        link(QStringLiteral("../../../outside/notes.txt"),
             QStringLiteral("disc/share/Texte/ABC.txt"));
        // The target is never created, so this link leads off the disc to nothing.
        link(QStringLiteral("../../../outside/later.txt"),
             QStringLiteral("disc/share/Texte/DANGLING.txt"));
        link(QStringLiteral("real.gif"), QStringLiteral("disc/share/Screens/ABC.gif"));
        link(QStringLiteral("../share"), QStringLiteral("disc/PROGS/share"));
        link(QStringLiteral("../../outside"), QStringLiteral("disc/PROGS/Out"));
        // Together with PROGS/Out this makes a route that leaves the disc and comes back onto it.
        link(m_dir.filePath(QStringLiteral("disc/share")), QStringLiteral("outside/back"));
    }

    void touch(const QString& relative)
    {
        QFile f(m_dir.filePath(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The target comes first and the new link second; the target need not exist.
    void link(const QString& target, const QString& relative)
    {
        ASSERT_TRUE(QFile::link(target, m_dir.filePath(relative))) << relative.toStdString();
    }

    // The root is the disc subfolder, which leaves "outside" in the same temporary folder but off
    // the disc.
    Disc disc() const
    {
        return Disc::ofExecutable(m_dir.filePath(QStringLiteral("disc/veltrana")));
    }

    QTemporaryDir m_dir;
};

struct LinkCase
{
    const char* name;
    const char* discPath; // "@" stands for the disc's drive letter
    const char* hostPath; // relative to the disc's root; "-" for refused
    // False for refused paths and also for allowed ones where no file exists.
    bool isFile;
};

class DiscLinks : public DiscLinkFixture, public testing::WithParamInterface<LinkCase>
{};

TEST_P(DiscLinks, AreFollowedOnlyWhileTheyStayOnTheDisc)
{
    const Disc d = disc();
    QString discPath = QString::fromUtf8(GetParam().discPath);
    discPath.replace(u'@', d.driveLetter());
    const QString expected = QString::fromUtf8(GetParam().hostPath);
    // Asked for in every row, but checked only for refused ones, where hostPath() is empty and
    // this must not be.
    const QString nominal = d.nominalHostPath(discPath);

    if (expected == u"-") {
        EXPECT_TRUE(d.hostPath(discPath).isEmpty()) << d.hostPath(discPath).toStdString();
        EXPECT_FALSE(nominal.isEmpty()); // still named for messages
    } else {
        EXPECT_EQ(d.hostPath(discPath), d.location() + expected);
    }
    EXPECT_EQ(d.fileExists(discPath), GetParam().isFile);
}

// An allowed path keeps the link's name, as in /PROGS/share/Screens/real.gif, rather than the
// target's. BackInThroughOutside ends at a file on the disc yet is refused, so looking at the
// final target alone would not do. gone.sh is refused because its folder lies outside, while
// XYZ.txt, equally missing, still gets a host path.
INSTANTIATE_TEST_SUITE_P(
    Links, DiscLinks,
    testing::Values(
        LinkCase{"HostProgram", "@:\\PROGS\\D\\run", "-", false},
        LinkCase{"OutsideFolder", "@:\\PROGS\\Setup\\", "-", false},
        LinkCase{"FileInOutsideFolder", "@:\\PROGS\\setup\\install.sh", "-", false},
        LinkCase{"MissingFileInOutsideFolder", "@:\\PROGS\\Setup\\gone.sh", "-", false},
        LinkCase{"OutsideFile", "@:\\share\\Texte\\ABC.txt", "-", false},
        LinkCase{"DanglingOut", "@:\\share\\Texte\\DANGLING.txt", "-", false},
        LinkCase{"FileWithinDisc", "@:\\share\\Screens\\abc.gif", "/share/Screens/ABC.gif", true},
        LinkCase{"FolderWithinDisc", "@:\\PROGS\\share\\Screens\\real.gif",
                 "/PROGS/share/Screens/real.gif", true},
        LinkCase{"BackInThroughOutside", "@:\\PROGS\\Out\\back\\Screens\\real.gif", "-", false},
        LinkCase{"MissingBesideLinks", "@:\\share\\Texte\\XYZ.txt", "/share/Texte/XYZ.txt", false}),
    RowName());

// A disc reached through a link of its own (a mount point's alias) is still that disc.
TEST_F(DiscLinkFixture, RootReachedThroughALink)
{
    // ABC.gif resolves to a place under "disc", not "alias", so comparing it with the unresolved
    // root would refuse it. The second check shows that links off the disc stay refused through
    // the alias too.
    ASSERT_TRUE(QFile::link(m_dir.filePath(QStringLiteral("disc")),
                            m_dir.filePath(QStringLiteral("alias"))));
    const Disc d = Disc::ofExecutable(m_dir.filePath(QStringLiteral("alias/veltrana")));
    const QString l = d.driveLetter();
    EXPECT_TRUE(d.fileExists(l + QStringLiteral(":\\share\\Screens\\ABC.gif")));
    EXPECT_FALSE(d.fileExists(l + QStringLiteral(":\\share\\Texte\\ABC.txt")));
}

} // namespace
