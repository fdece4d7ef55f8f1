// Removing a tree never follows a link: links at the top and further down are removed
// themselves, and what they lead to is left whole.
#include "platform/TreeRemoval.h"

#include "tests/support/RowName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Makes the missing parent folders too, so a row can set up a deep tree by naming its files.
void put(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

struct RemovalCase
{
    const char* name;
    // Builds the tree at `tree`, with links into `outside`.
    void (*build)(const QString& tree, const QString& outside);
};

// Rows of the tables print as their names in failure messages.
using rowprinting::PrintTo;

class TreeRemovalCases : public testing::TestWithParam<RemovalCase>
{};

// The tree and the folder its links lead to lie side by side in one temporary folder. Files at two
// depths outside show whether a removal went through a link, even if it only reached the
// subfolder.
TEST_P(TreeRemovalCases, RemovesTheTreeAndNothingElse)
{
    QTemporaryDir work;
    const QString outside = work.filePath(QStringLiteral("outside"));
    put(outside + QStringLiteral("/file.txt"), "keep");
    put(outside + QStringLiteral("/sub/deeper.txt"), "keep");
    const QString tree = work.filePath(QStringLiteral("tree"));
    // The tree does not exist until this call; a row may make the path itself a link.
    GetParam().build(tree, outside);

    EXPECT_TRUE(TreeRemoval::remove(tree));
    // QFileInfo::exists follows links and is false for a dangling one, so a link left behind at
    // the top needs the second test.
    EXPECT_FALSE(QFileInfo::exists(tree) || QFileInfo(tree).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/file.txt")));
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/sub/deeper.txt")));
}

INSTANTIATE_TEST_SUITE_P(
    Trees, TreeRemovalCases,
    testing::Values(RemovalCase{"link_to_a_folder_at_the_top",
                                [](const QString& tree, const QString& outside) {
                                    QFile::link(outside, tree);
                                }},
                    RemovalCase{"link_to_a_file_at_the_top",
                                [](const QString& tree, const QString& outside) {
                                    QFile::link(outside + QStringLiteral("/file.txt"), tree);
                                }},
                    RemovalCase{"links_further_down",
                                [](const QString& tree, const QString& outside) {
                                    // Comes first because it makes a/b, and QFile::link does not
                                    // create the folders a link is to lie in.
                                    put(tree + QStringLiteral("/a/b/plain.txt"), "x");
                                    QFile::link(outside, tree + QStringLiteral("/a/folder link"));
                                    QFile::link(outside + QStringLiteral("/file.txt"),
                                                tree + QStringLiteral("/a/b/file link"));
                                    // A relative target is looked up from the link's own folder,
                                    // where nothing has this name, so the link dangles.
                                    QFile::link(QStringLiteral("nowhere"),
                                                tree + QStringLiteral("/dangling"));
                                }},
                    RemovalCase{"read_only_files_and_folders",
                                [](const QString& tree, const QString&) {
                                    // The file must be written before the folder loses its write
                                    // permission, after which an ordinary user could add nothing
                                    // to it.
                                    put(tree + QStringLiteral("/ro/file.txt"), "x");
                                    chmod(QFile::encodeName(tree + QStringLiteral("/ro/file.txt")),
                                          0400);
                                    // On POSIX, deleting an entry needs write permission on its
                                    // folder, not on the file. Mode 0500 is therefore the harder
                                    // part of this row: the removal has to make the folder
                                    // writable before it can empty it. For root these modes are no
                                    // hindrance.
                                    chmod(QFile::encodeName(tree + QStringLiteral("/ro")), 0500);
                                }},
                    RemovalCase{"fifo",
                                [](const QString& tree, const QString&) {
                                    QDir().mkpath(tree);
                                    // A pipe is neither a file nor a folder, and opening it for
                                    // reading would wait for a writer; it has to be removed by
                                    // name.
                                    mkfifo(QFile::encodeName(tree + QStringLiteral("/pipe")), 0600);
                                }}),
    RowName());

// A path with nothing there counts as success, since the wanted state is already reached, but an
// empty path is refused with false.
TEST(TreeRemoval, NothingThereIsNothingToRemove)
{
    QTemporaryDir work;
    EXPECT_TRUE(TreeRemoval::remove(work.filePath(QStringLiteral("missing"))));
    EXPECT_FALSE(TreeRemoval::remove(QString()));
}

} // namespace
