/*
 * Runs the indexer over a small folder tree and checks which discs it reads, what its summary
 * counts and what the index then holds. A lambda takes the place of the catalog reader and notes
 * each path it is given, which shows whether a disc was read or answered from the index. Folder
 * and index belong to the fixture, so repeated runs within a test build on one another.
 */
#include "collection/CollectionIndexer.h"

#include "collection/CollectionIndex.h"
#include "collection/IndexSearch.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

class IndexerTest : public testing::Test
{
protected:
    // An empty argument gives the collection folder itself. The index file lies beside that
    // folder, so the walk does not meet it.
    QString at(const QString& relative) const
    {
        return m_root.filePath(QStringLiteral("collection/") + relative);
    }

    void write(const QString& relative, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(at(relative)).absolutePath());
        QFile file(at(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Stands in for reading a disc's catalog: the disc's own bytes name its one entry, and a
    // disc whose bytes begin with '!' is refused.
    CollectionIndexer::Summary index()
    {
        CollectionIndexer indexer(m_index, [&](const QString& path) {
            m_read.push_back(QDir(at(QString())).relativeFilePath(path).toStdString());
            QFile file(QFileInfo(path).isDir() ? path + QStringLiteral("/programm.dbf") : path);
            DiscReading reading;
            if (!file.open(QIODevice::ReadOnly))
                return reading;
            const QString content = QString::fromUtf8(file.readAll());
            if (content.startsWith(u'!'))
                reading.refusal = content.mid(1);
            else
                reading.entries.push_back({0, content, QStringLiteral("1.0"), {}, {}, 1, 1, false});
            return reading;
        });
        // Cleared before the run, so that the list tells what the latest run read and nothing
        // older.
        m_read.clear();
        return indexer.run(at(QString()), {});
    }

    std::vector<std::string> found(const char* text)
    {
        std::vector<std::string> names;
        for (const SearchHit& hit : IndexSearch(m_index, QString::fromUtf8(text)).firstHits(100))
            names.push_back(hit.entry.name.toStdString());
        return names;
    }

    // Must stay declared before the index, which takes its path from here. Destruction goes the
    // other way round, so the index closes before the folder is deleted.
    QTemporaryDir m_root;
    CollectionIndex m_index{m_root.filePath(QStringLiteral("cache/index.sqlite"))};
    std::vector<std::string> m_read;
};

TEST_F(IndexerTest, ReadsOnlyWhatChanged)
{
    write("1995/heft-01.iso", "Textmeister");
    write("1995/heft-02.iso", "!no catalog at the root");
    write("heft-03/programm.dbf", "Kassenbuch");

    CollectionIndexer::Summary first = index();
    EXPECT_THAT(m_read, UnorderedElementsAre("1995/heft-01.iso", "1995/heft-02.iso", "heft-03"));
    // The refused disc counts as added but not as indexed, hence 3 and 2.
    EXPECT_EQ(first.added, 3);
    EXPECT_EQ(first.indexed, 2);
    ASSERT_EQ(first.refused.size(), 1u);
    EXPECT_EQ(first.refused.front().reason, QStringLiteral("no catalog at the root"));

    const CollectionIndexer::Summary again = index();
    EXPECT_THAT(m_read, IsEmpty());
    EXPECT_EQ(again.unchanged, 3);
    // Still 2 although nothing was read, so this figure tells what the index holds and not what
    // the run did.
    EXPECT_EQ(again.indexed, 2);
    EXPECT_EQ(again.added + again.changed + again.removed, 0);
    EXPECT_EQ(again.refused.size(), 1u); // still told, from the index

    // The content grows from 11 to 15 bytes, so the change shows even if both writes get the same
    // file time.
    write("1995/heft-01.iso", "Textmeister Pro"); // replaced: another size
    QDir(at("heft-03")).removeRecursively();
    write("1996/heft-04.iso", "Malprogramm");
    const CollectionIndexer::Summary changed = index();
    EXPECT_THAT(m_read, UnorderedElementsAre("1995/heft-01.iso", "1996/heft-04.iso"));
    EXPECT_EQ(changed.changed, 1);
    EXPECT_EQ(changed.added, 1);
    EXPECT_EQ(changed.removed, 1);
    EXPECT_EQ(changed.unchanged, 1);
    EXPECT_THAT(found(""), ElementsAre("Malprogramm", "Textmeister Pro"));
}

TEST_F(IndexerTest, ATouchedDiscIsReadAgain)
{
    write("heft-01.iso", "Textmeister");
    index();
    // Opening for reading and writing keeps the content. The size stays the same, and the new time
    // is the one sign of a change.
    QFile file(at("heft-01.iso"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(60),
                                 QFileDevice::FileModificationTime));
    file.close();
    const CollectionIndexer::Summary touched = index();
    EXPECT_THAT(m_read, ElementsAre("heft-01.iso"));
    EXPECT_EQ(touched.changed, 1);
    EXPECT_THAT(found("text"), ElementsAre("Textmeister"));
}

} // namespace
