/*
 * Walks folder trees made for each test and checks which discs are reported, with what stamp size,
 * and which paths are passed over for what reason. The tree is built with write() and link()
 * before the walk, and the list of passed-over paths is read after it, since the walk fills it.
 * The collection is a subfolder of the temporary root, which leaves room beside it for a folder
 * that links can lead out to. A last table asks just whether a folder holds a disc.
 */
#include "collection/CollectionScan.h"

#include "tests/support/RowName.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

namespace {

using rowprinting::PrintTo;
using testing::ElementsAre;
using testing::Pair;
using testing::StartsWith;

void write(const QString& path, const QByteArray& bytes = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The target need not exist, which the tests use for a broken link and for a folder that is made
// afterwards.
void link(const QString& target, const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(QFile::link(target, path)) << path.toStdString();
}

class ScanTest : public testing::Test
{
protected:
    QString at(const QString& relative) const
    {
        return m_root.filePath(QStringLiteral("collection/") + relative);
    }

    // Paths found, relative to the collection, with their stamps' sizes.
    std::map<std::string, std::int64_t> scan(CollectionScan& scan) const
    {
        // The map sorts by path, so the expected lists do not depend on the order of the walk.
        // Capitals come first: "1995/Heft-03.ISO" stands before "1995/heft-02.iso".
        std::map<std::string, std::int64_t> found;
        const QDir collection(at(QString()));
        scan.run([&](const FoundDisc& disc) {
            found[collection.relativeFilePath(disc.path).toStdString()] = disc.stamp.size;
        });
        return found;
    }

    // Has to be called after scan() on the same object, because it reads what that walk left
    // behind.
    std::map<std::string, std::string> passedOver(const CollectionScan& scan) const
    {
        std::map<std::string, std::string> passed;
        const QDir collection(at(QString()));
        for (const CollectionScan::PassedOver& one : scan.passedOver())
            passed[collection.relativeFilePath(one.path).toStdString()] = one.reason.toStdString();
        return passed;
    }

    QTemporaryDir m_root;
};

TEST_F(ScanTest, FindsImagesSheetsAndCatalogFolders)
{
    // The 7 bytes of the catalog are the size expected for the whole folder.
    write(at("heft-01/PROGRAMM.DBF"), "catalog");
    write(at("heft-01/sub/inside.iso")); // part of the folder's disc, not a disc of its own
    write(at("1995/heft-02.iso"), "iso");
    write(at("1995/Heft-03.ISO"), "ISO");
    write(at("1996/heft-04.cue"), "cue");
    // The stamp of a sheet takes in its track file: 3 bytes of sheet and 10 of track data make the
    // 13 expected below.
    write(at("1996/heft-04.bin"), "track data");
    write(at("1996/lose.bin"));
    write(at("notes.txt"));
    QDir().mkpath(at("leer/programm.dbf")); // a folder of that name holds no catalog

    CollectionScan walk(at(QString()));
    EXPECT_THAT(scan(walk), ElementsAre(Pair("1995/Heft-03.ISO", 3), Pair("1995/heft-02.iso", 3),
                                        Pair("1996/heft-04.cue", 13), Pair("heft-01", 7)));
    EXPECT_TRUE(walk.passedOver().empty());
}

TEST_F(ScanTest, FollowsLinksOnlyInsideTheCollectionAndOnce)
{
    write(at("a/disc.iso"), "iso");
    link(at("a/disc.iso"), at("b/same.iso")); // inside: a disc under its own name
    link(at("a"), at("b/also-a"));            // a folder walked already
    // A walk that followed this link without remembering its folders would come back to the same
    // place again and again.
    link(at(QString()), at("a/loop"));        // the collection itself
    link(m_root.filePath(QStringLiteral("outside")), at("b/out"));
    write(m_root.filePath(QStringLiteral("outside/secret.iso")));
    link(at("nowhere"), at("b/broken"));

    CollectionScan walk(at(QString()));
    EXPECT_THAT(scan(walk), ElementsAre(Pair("a/disc.iso", 3), Pair("b/same.iso", 3)));
    const auto passed = passedOver(walk);
    ASSERT_EQ(passed.size(), 4u);
    EXPECT_EQ(passed.at("a/loop"), "a link to a folder walked already");
    EXPECT_EQ(passed.at("b/also-a"), "a link to a folder walked already");
    // Just the beginning is compared, so the reason may go on with further text.
    EXPECT_THAT(passed.at("b/out"), StartsWith("a link out of the collection"));
    EXPECT_EQ(passed.at("b/broken"), "a link that leads nowhere");
}

TEST_F(ScanTest, SaysSoWhenTheCollectionIsNoFolder)
{
    CollectionScan walk(at("missing"));
    // A missing folder is reported through the list of passed-over paths; the walk itself ends
    // without a disc.
    EXPECT_TRUE(scan(walk).empty());
    ASSERT_EQ(walk.passedOver().size(), 1u);
    EXPECT_EQ(walk.passedOver().front().reason, QStringLiteral("no folder"));
}

// Whether a folder named on the command line is a collection: the first disc decides.
struct HoldsCase
{
    const char* name;
    std::vector<const char*> files; // relative to the collection; "->" marks a link out
    bool holds;
};

class HoldsDisc : public ScanTest, public testing::WithParamInterface<HoldsCase>
{};

TEST_P(HoldsDisc, AnswersWithoutWalkingFurtherThanNeeded)
{
    // Makes the folder itself, so that the row without files tests an empty collection and not a
    // missing one.
    QDir().mkpath(at(QString()));
    for (const char* file : GetParam().files) {
        const QString name = QString::fromUtf8(file);
        // The two marker characters are cut off and the rest names the link: "->elsewhere" becomes
        // a link "elsewhere". It leads to a folder with a real image, which still must not count.
        if (name.startsWith(QStringLiteral("->"))) {
            write(m_root.filePath(QStringLiteral("outside/away.iso")));
            link(m_root.filePath(QStringLiteral("outside")), at(name.mid(2)));
        } else {
            write(at(name));
        }
    }
    EXPECT_EQ(CollectionScan(at(QString())).holdsDisc(), GetParam().holds);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, HoldsDisc,
    testing::Values(HoldsCase{"empty", {}, false},
                    HoldsCase{"no_disc_among_files", {"notes.txt", "track.bin"}, false},
                    HoldsCase{"only_a_link_out", {"->elsewhere"}, false},
                    HoldsCase{"image_deep_down", {"a/b/c/heft.iso"}, true},
                    HoldsCase{"catalog_folder", {"1995/heft-01/Programm.dbf"}, true},
                    HoldsCase{"many_discs", {"a.iso", "b.cue", "c/PROGRAMM.DBF"}, true}),
    RowName());

} // namespace
