/*
 * Checks the choice of a private runtime folder: the session's folder if it is fit, else a
 * fallback below the cache folder, else none with a stated problem. Each row describes what lies
 * at the two places; make() builds both in a temporary folder before RuntimeFolder::find is asked.
 * A folder is fit only if it is a real folder of this user with mode 0700. An unfit session folder
 * leads on to the fallback, while an unfit fallback ends the search.
 */
#include "platform/RuntimeFolder.h"

#include "tests/support/RowName.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class Entry {
    None,         // nothing at the path; for the session folder: XDG_RUNTIME_DIR unset
    Missing,      // the session folder's variable names a path where nothing is
    Private,      // a folder of this user, mode 0700
    OpenToOthers, // a folder of this user, mode 0755
    Link,         // a symbolic link to a private folder
    File,         // a plain file
    OtherUsers,   // a private folder of another user (needs root to make)
};

struct FolderCase
{
    const char* name;
    Entry session;
    Entry fallback;
    const char* chosen; // "session", "fallback" or "" for none
    const char* problem;
};

// Rows of the tables print as their names in failure messages.
using rowprinting::PrintTo;

class RuntimeFolderChoice : public testing::TestWithParam<FolderCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Giving a folder to another user takes root's rights, so these rows are skipped for
        // everyone else; a skip in SetUp keeps the test body from running.
        if ((GetParam().session == Entry::OtherUsers || GetParam().fallback == Entry::OtherUsers) &&
            ::geteuid() != 0)
            GTEST_SKIP() << "making another user's folder needs root";
    }

    // Puts the described entry at the path. The parent folders are made in every case, even when
    // the entry itself is to be absent, so the cache folder exists for all rows.
    void make(const QString& path, Entry entry)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        switch (entry) {
        case Entry::None:
        case Entry::Missing:
            return;
        case Entry::Private:
        case Entry::OpenToOthers:
        case Entry::OtherUsers:
            ASSERT_TRUE(QDir().mkdir(path));
            // The mode is set by chmod after the folder is made because the mode of a new folder
            // depends on the process's umask, while chmod sets exactly 0755 or 0700.
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(),
                              entry == Entry::OpenToOthers ? 0755 : 0700),
                      0);
            if (entry == Entry::OtherUsers) {
                ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
            }
            return;
        case Entry::Link: {
            const QString target = path + QStringLiteral("-target");
            // The target is a folder that would pass by itself, so the link alone is the reason
            // for a refusal.
            make(target, Entry::Private);
            ASSERT_TRUE(QFile::link(target, path));
            return;
        }
        case Entry::File: {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            return;
        }
        }
    }

    QTemporaryDir m_dir;
};

TEST_P(RuntimeFolderChoice, IsPrivateToThisUserOrNone)
{
    const QString session = m_dir.filePath(QStringLiteral("run/user"));
    const QString cache = m_dir.filePath(QStringLiteral("home/.cache"));
    const QString fallback = cache + u'/' + RuntimeFolder::fallbackName();
    make(session, GetParam().session);
    make(fallback, GetParam().fallback);

    // None and Missing both leave the disk untouched and differ only here: None passes an empty
    // path, Missing a path that leads nowhere.
    const RuntimeFolder folder =
        RuntimeFolder::find(GetParam().session == Entry::None ? QString() : session, cache);

    const QString chosen = QString::fromUtf8(GetParam().chosen);
    EXPECT_EQ(folder.path(), chosen == u"session"    ? session
                             : chosen == u"fallback" ? fallback
                                                     : QString());
    EXPECT_EQ(folder.isValid(), !chosen.isEmpty());
    // A row gives only a part of the expected message, as the full text may also tell of the
    // session folder. The message is printed on failure to show what was said instead.
    EXPECT_TRUE(folder.problem().contains(QString::fromUtf8(GetParam().problem)))
        << folder.problem().toStdString();
    if (folder.isValid()) {
        // The folder chosen must also pass the public check when it is asked again, including a
        // fallback that was not there beforehand.
        EXPECT_EQ(RuntimeFolder::privacyProblem(folder.path()), QString());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Folders, RuntimeFolderChoice,
    testing::Values(
        FolderCase{"SessionFolder", Entry::Private, Entry::None, "session", ""},
        FolderCase{"NoSessionFolder", Entry::None, Entry::None, "fallback", ""},
        FolderCase{"SessionFolderMissing", Entry::Missing, Entry::None, "fallback", ""},
        FolderCase{"SessionFolderOpenToOthers", Entry::OpenToOthers, Entry::None, "fallback", ""},
        FolderCase{"SessionFolderALink", Entry::Link, Entry::None, "fallback", ""},
        FolderCase{"SessionFolderAFile", Entry::File, Entry::None, "fallback", ""},
        FolderCase{"SessionFolderOfAnotherUser", Entry::OtherUsers, Entry::None, "fallback", ""},
        FolderCase{"FallbackThereAlready", Entry::None, Entry::Private, "fallback", ""},
        FolderCase{"FallbackOpenToOthers", Entry::None, Entry::OpenToOthers, "",
                   "has mode 755 instead of 700"},
        FolderCase{"FallbackALink", Entry::None, Entry::Link, "", "is not a folder"},
        FolderCase{"FallbackAFile", Entry::None, Entry::File, "", "is not a folder"},
        FolderCase{"FallbackOfAnotherUser", Entry::OpenToOthers, Entry::OtherUsers, "",
                   "belongs to another user"}),
    RowName());

// With neither place given, the message names both reasons, the session's first, joined by a
// semicolon.
TEST(RuntimeFolder, NoCacheFolderLeavesNone)
{
    const RuntimeFolder folder = RuntimeFolder::find(QString(), QString());
    EXPECT_FALSE(folder.isValid());
    EXPECT_EQ(folder.problem(),
              QStringLiteral("XDG_RUNTIME_DIR is not set; there is no cache folder"));
}

} // namespace
