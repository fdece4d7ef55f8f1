/*
 * Checks the title made from a program's path, changes of the working directory on a real
 * temporary folder, and the mapping from errno values to the numbers and German texts of an
 * InOutError. Rows of a table drive nearly all of it. The directory tests work on state that
 * belongs to the whole process, so their fixture saves the current directory and puts it back. The
 * errno tests call the mapping directly and need no failing disk.
 */
#include "platform/CurrentDirectory.h"
#include "platform/ExecutablePath.h"
#include "platform/InOutError.h"
#include "tests/support/QStringPrinting.h"
#include "tests/support/RowName.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

// Rows of the tables print as their names in failure messages.
using rowprinting::PrintTo;

struct TitleCase
{
    const char* name;
    const char* path;
    const char* title;
};

class DefaultTitle : public testing::TestWithParam<TitleCase>
{};

// The name is cut at its first dot, not its last, and the first letter keeps its case:
// "Start.Me.exe" gives "Start", "CATALOG.EXE" gives "Catalog" and "vELTRANA" gives "veltrana".
TEST_P(DefaultTitle, IsFileNameBeforeFirstDotWithTailLowered)
{
    EXPECT_EQ(ExecutablePath::defaultTitle(QString::fromUtf8(GetParam().path)),
              QString::fromUtf8(GetParam().title));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, DefaultTitle,
    testing::Values(TitleCase{"UpperCase", "/media/CD/CATALOG.EXE", "Catalog"},
                    TitleCase{"SeveralDots", "/media/cd/Start.Me.exe", "Start"},
                    TitleCase{"LowerCase", "catalog.exe", "catalog"},
                    TitleCase{"NoExtension", "/media/cd/veltrana", "veltrana"},
                    TitleCase{"FirstLetterKept", "/media/cd/vELTRANA", "veltrana"},
                    TitleCase{"Umlauts", "/media/cd/ÄPFEL.BIN", "Äpfel"},
                    TitleCase{"DotFirst", "/media/cd/.hidden", ""},
                    // A backslash belongs to a POSIX file name.
                    TitleCase{"BackslashInName", "/media/cd/A\\Katalog.bin", "A\\katalog"}),
    RowName());

// A small folder with the layout of a disc, for entering its folders.
class FolderFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QDir root(m_dir.path());
        ASSERT_TRUE(root.mkpath(QStringLiteral("SHARE/BDE")));
        // The file is left empty, as only its being a file matters: it stands where a path expects
        // a folder.
        QFile f(m_dir.filePath(QStringLiteral("SHARE/BDE/Setup.exe")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    QString root() const { return m_dir.path(); }

    QTemporaryDir m_dir;
};

struct ChdirCase
{
    const char* name;
    const char* relative; // below the disc's root; empty: the empty path
    int code;
    const char* message;
};

class CurrentDirectoryChange : public FolderFixture, public testing::WithParamInterface<ChdirCase>
{
protected:
    void SetUp() override
    {
        FolderFixture::SetUp();
        m_saved = QDir::currentPath();
    }
    // Runs before m_dir is destroyed, so the process has left the temporary folder by the time
    // that is deleted.
    void TearDown() override { QDir::setCurrent(m_saved); }
    QString m_saved;
};

TEST_P(CurrentDirectoryChange, FailsWithTheCodeAndMessageOfTheSituation)
{
    const QString relative = QString::fromUtf8(GetParam().relative);
    // An empty row must stay an empty path; joined like the others it would become the root
    // itself, which can be entered.
    const QString target = relative.isEmpty() ? QString() : root() + u'/' + relative;
    const QString before = QDir::currentPath();
    try {
        CurrentDirectory().set(target);
        // FAIL also returns from the test, so the check after the handler is reached only when the
        // expected error was thrown.
        FAIL() << "no error";
    } catch (const InOutError& e) {
        EXPECT_EQ(static_cast<int>(e.code()), GetParam().code);
        EXPECT_STREQ(e.what(), GetParam().message);
    }
    // A failed change must leave the process where it was.
    EXPECT_EQ(QDir::currentPath(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, CurrentDirectoryChange,
    testing::Values(ChdirCase{"FinalFolderMissing", "SHARE/Gone", 2, "Datei nicht gefunden"},
                    ChdirCase{"ParentMissing", "Gone/BDE", 3, "Ungültiger Dateiname"},
                    ChdirCase{"FileNotFolder", "SHARE/BDE/Setup.exe", 267, "E/A-Fehler 267"},
                    ChdirCase{"UnderAFile", "SHARE/BDE/Setup.exe/x", 3, "Ungültiger Dateiname"},
                    ChdirCase{"NotOnDisc", "", 3, "Ungültiger Dateiname"}),
    RowName());

TEST_F(CurrentDirectoryChange, ChangesTheProcessDirectory)
{
    CurrentDirectory().set(root() + QStringLiteral("/SHARE/BDE/"));
    // The temporary folder may itself lie behind a symbolic link, so the expected path is resolved
    // before the comparison.
    EXPECT_EQ(QDir::currentPath(), QDir(root() + QStringLiteral("/SHARE/BDE")).canonicalPath());
}

struct ErrnoCase
{
    const char* name;
    int err;
    CurrentDirectory::Parent parent;
    int code;
    const char* message;
};

class ErrorCodes : public testing::TestWithParam<ErrnoCase>
{};

// Codes without a text of their own fall back to the number, as in "E/A-Fehler 21" for ENOMEDIUM.
TEST_P(ErrorCodes, FollowTheOldSystemsNumbering)
{
    const InOutError::Code code = CurrentDirectory::errorCodeFor(GetParam().err, GetParam().parent);
    EXPECT_EQ(static_cast<int>(code), GetParam().code);
    EXPECT_EQ(InOutError::messageFor(code), QString::fromUtf8(GetParam().message));
}

using P = CurrentDirectory::Parent;
INSTANTIATE_TEST_SUITE_P(
    Errno, ErrorCodes,
    testing::Values(ErrnoCase{"AccessDenied", EACCES, P::Exists, 5, "Dateizugriff verweigert"},
                    ErrnoCase{"TooManyFiles", EMFILE, P::Exists, 4, "Zu viele geöffnete Dateien"},
                    ErrnoCase{"NoMedium", ENOMEDIUM, P::Missing, 21, "E/A-Fehler 21"},
                    ErrnoCase{"Unreadable", EIO, P::Exists, 1117, "E/A-Fehler 1117"},
                    ErrnoCase{"Other", EBUSY, P::Exists, 31, "E/A-Fehler 31"}),
    RowName());

} // namespace
