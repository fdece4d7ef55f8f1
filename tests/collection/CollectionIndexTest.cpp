/*
 * Checks a search index kept in an SQLite file: entries go in through update objects, searches
 * read them back, and the results are compared with lists written by hand or worked out in memory.
 * An update has to be committed before a search is expected to see it. Within one test the file
 * outlives the index objects, so it can be opened again. Later tests drop, kill or block an update
 * half way and open files that hold no index.
 */
#include "collection/CollectionIndex.h"

#include "collection/IndexError.h"
#include "collection/IndexSearch.h"
#include "collection/IndexUpdate.h"
#include "collection/SearchText.h"
#include "tests/support/RowName.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <map>
#include <mutex>
#include <sqlite3.h>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>

namespace {

using rowprinting::PrintTo;

using testing::ElementsAreArray;
using testing::UnorderedElementsAreArray;

IndexedEntry entry(int record, const char* name, const char* author = "",
                   const char* description = "", int platform = 1, int category = 1)
{
    IndexedEntry e;
    e.record = record;
    e.name = QString::fromUtf8(name);
    e.version = QStringLiteral("1.0");
    e.author = QString::fromUtf8(author);
    e.description = QString::fromUtf8(description);
    e.platform = platform;
    e.category = category;
    return e;
}

std::vector<std::string> namesOf(const std::vector<SearchHit>& hits)
{
    std::vector<std::string> names;
    for (const SearchHit& hit : hits)
        names.push_back(hit.entry.name.toStdString());
    return names;
}

class IndexTest : public testing::Test
{
protected:
    // The cache folder does not exist in a new temporary folder, so opening an index has to create
    // it.
    QString indexPath() const { return m_folder.filePath(QStringLiteral("cache/index.sqlite")); }

    // Writes one disc in an update of its own and replaces a disc already stored under that path.
    // A size of 7 is stored as DiscStamp{7, 2, 3}.
    void put(CollectionIndex& index, const QString& disc, const std::vector<IndexedEntry>& entries,
             std::int64_t size = 1)
    {
        IndexUpdate update(index);
        update.putDisc(disc, DiscStamp{size, 2, 3}, entries);
        update.commit();
    }

    QTemporaryDir m_folder;
};

// The stored texts that the spellings of the search table must find, or must not.
const std::vector<IndexedEntry> germanEntries{
    entry(0, "Müller Adressen", "H. Schmidt"),
    entry(1, "Mueller Kartei"),
    entry(2, "Miller Text"),
    entry(3, "Straßenkarte", "", "Zeigt jede Gasse."),
    entry(4, "Kasse", "Fa. Groß"),
    entry(5, "Crème Rezepte", "", "Für Köche"),
    entry(6, "Textmeister", "Gebr. Weiß", "Schreibt Briefe und Bücher"),
};

struct SpellingCase
{
    const char* name;
    const char* query;
    std::vector<std::string> found;
};

class Spellings : public IndexTest, public testing::WithParamInterface<SpellingCase>
{};

TEST_P(Spellings, FindExactlyTheEntriesThatHoldTheText)
{
    CollectionIndex index(indexPath());
    put(index, QStringLiteral("/discs/a.iso"), germanEntries);
    const IndexSearch search(index, QString::fromUtf8(GetParam().query));
    EXPECT_THAT(namesOf(search.firstHits(100)), UnorderedElementsAreArray(GetParam().found));
    EXPECT_EQ(search.count(), std::ssize(GetParam().found));
}

// A query may have two forms: "mueller" is tried as "mueller" and "muller" and finds both
// spellings, but "MULLER" has the one form "muller" and misses "Mueller Kartei". One letter is
// matched at the beginning of the name alone, which is why "m" does not find "Textmeister".
// "meister gebr" would match if name and author were searched as one text.
INSTANTIATE_TEST_SUITE_P(
    German, Spellings,
    testing::Values(
        SpellingCase{"UmlautTyped", "müller", {"Müller Adressen", "Mueller Kartei"}},
        SpellingCase{"UmlautTranscribed", "mueller", {"Müller Adressen", "Mueller Kartei"}},
        SpellingCase{"UmlautCapitalsWithout", "MULLER", {"Müller Adressen"}},
        SpellingCase{"NotAnotherVowel", "muller a", {"Müller Adressen"}},
        SpellingCase{"SharpSAsDoubleS", "strasse", {"Straßenkarte"}},
        SpellingCase{"SharpSTyped", "STRAßE", {"Straßenkarte"}},
        SpellingCase{"DoubleSFindsBoth", "asse", {"Straßenkarte", "Kasse"}},
        SpellingCase{"InAuthor", "gross", {"Kasse"}},
        SpellingCase{"InDescription", "BÜCHER", {"Textmeister"}},
        SpellingCase{"Accent", "creme", {"Crème Rezepte"}},
        SpellingCase{"AcrossColumnsNot", "meister gebr", {}}, SpellingCase{"Nothing", "zzz", {}},
        SpellingCase{
            "OneLetterBeginsName", "m", {"Müller Adressen", "Mueller Kartei", "Miller Text"}},
        SpellingCase{"TwoLettersUmlaut", "mü", {"Müller Adressen", "Mueller Kartei"}},
        SpellingCase{"QuoteInQuery", "\"ab\"", {}}),
    RowName());

// Many names sharing their first letters, over several discs, so that pages end inside a
// bucket of the order key.
std::vector<IndexedEntry> alikeEntries(int disc)
{
    std::vector<IndexedEntry> entries;
    const char* stems[] = {"Textmeister",   "Textmeister Pro", "TEXTMEISTER",
                           "Textmeißter",   "Textmaler",       "Text-Meister",
                           "Textmeister 2", "Zeichen Text",    "Alpha Text"};
    int record = 0;
    // Three copies of nine stems make 27 entries a disc. Copy 1 has an author and copy 2 a
    // description, so a query can hit an entry whose name does not match. The platform shifts with
    // the disc: on disc 1 the copies get 2, 3 and 1.
    for (const char* stem : stems)
        for (int copy = 0; copy < 3; ++copy)
            entries.push_back(entry(record++, stem, copy == 1 ? "Meißner" : "",
                                    copy == 2 ? "Mit Textbausteinen" : "", 1 + (copy + disc) % 3));
    return entries;
}

// Disc path and record settle ties between equal names, so that a single order is right and pages
// can be compared row by row. "TEXTMEISTER" comes before "Textmeister": their folded names are
// equal, and "E" sorts before "e".
std::tuple<QString, QString, QString, int> searchOrder(const SearchHit& hit)
{
    return {SearchText::folded(hit.entry.name), hit.entry.name, hit.discPath, hit.entry.record};
}

// Every entry that a query finds, worked out without the index: what a page must be the
// front of.
std::vector<SearchHit> expectedHits(const std::map<QString, std::vector<IndexedEntry>>& discs,
                                    const QString& query)
{
    const QStringList forms = SearchText::queryForms(query);
    // The first form decides for the others too: for "mü" the length of "mu" counts, not that of
    // "mue". The list of forms must therefore hold at least one, even for an empty query.
    const bool byPrefix = forms.front().size() < IndexSearch::shortestContained;
    std::vector<SearchHit> hits;
    for (const auto& [path, entries] : discs) {
        for (const IndexedEntry& entry : entries) {
            const QString name = SearchText::folded(entry.name);
            const QString texts[] = {name, SearchText::folded(entry.author),
                                     SearchText::folded(entry.description)};
            const bool found = std::any_of(forms.begin(), forms.end(), [&](const QString& form) {
                if (byPrefix)
                    return name.startsWith(form);
                // Another form can be shorter than the first, as "muller" is for "mueller"; one
                // below the limit is skipped. Each text is tried by itself, so a match cannot run
                // from the name into the author.
                return form.size() >= IndexSearch::shortestContained &&
                       std::any_of(std::begin(texts), std::end(texts),
                                   [&](const QString& text) { return text.contains(form); });
            });
            if (found)
                hits.push_back({path, entry});
        }
    }
    std::sort(hits.begin(), hits.end(), [](const SearchHit& a, const SearchHit& b) {
        return searchOrder(a) < searchOrder(b);
    });
    return hits;
}

struct PageCase
{
    const char* name;
    const char* query;
};

class Pages : public IndexTest, public testing::WithParamInterface<PageCase>
{};

// Rows of the first filling are numbered in search order; discs put later follow them, and a
// removed disc leaves numbers unused among them. Every page is the front of the whole order.
TEST_P(Pages, AreTheFrontOfTheWholeOrder)
{
    // Mirrors in memory what the index should hold, so it has to follow each change made to the
    // index below.
    std::map<QString, std::vector<IndexedEntry>> discs;
    CollectionIndex index(indexPath());
    {
        IndexUpdate update(index);
        for (int disc : {3, 4, 5}) {
            const QString path = QStringLiteral("/discs/%1.iso").arg(disc);
            discs[path] = alikeEntries(disc);
            update.putDisc(path, {}, discs[path]);
        }
        update.commit();
    }
    // These paths sort before those of the first filling, so where names are equal the later rows
    // have to come out ahead of the earlier ones.
    for (int disc : {1, 2}) {
        const QString path = QStringLiteral("/discs/%1.iso").arg(disc);
        discs[path] = alikeEntries(disc);
        put(index, path, discs[path]);
    }
    {
        IndexUpdate update(index);
        update.removeDisc(QStringLiteral("/discs/4.iso"));
        update.commit();
        discs.erase(QStringLiteral("/discs/4.iso"));
    }
    const std::vector<SearchHit> expected =
        expectedHits(discs, QString::fromUtf8(GetParam().query));
    ASSERT_FALSE(expected.empty());
    const IndexSearch search(index, QString::fromUtf8(GetParam().query));
    EXPECT_EQ(search.count(), std::ssize(expected));
    // A bounded count says "more" by one over the bound, among the numbered rows and after.
    const std::int64_t all = std::ssize(expected);
    // After the removal four discs with 108 entries remain. For the empty query the bounds 0, 1,
    // 107 and 108 must therefore give 1, 2, 108 and 108.
    for (std::int64_t bound : {std::int64_t{0}, std::int64_t{1}, all - 1, all})
        EXPECT_EQ(search.count(bound), std::min(all, bound + 1)) << bound;
    for (int limit : {1, 5, 10, 40, 1000}) {
        const std::vector<SearchHit> page = search.firstHits(limit);
        ASSERT_EQ(page.size(), std::min(expected.size(), size_t(limit))) << limit;
        for (size_t i = 0; i < page.size(); ++i)
            EXPECT_EQ(searchOrder(page[i]), searchOrder(expected[i])) << limit << " " << i;
    }
}

// The query "t" matches names by their beginning, so "Zeichen Text" is no hit. "meiss" finds 11
// entries a disc: the three named "Textmeißter", and from each of the eight other stems the copy
// whose author "Meißner" folds to "meissner".
INSTANTIATE_TEST_SUITE_P(Queries, Pages,
                         testing::Values(PageCase{"Contained", "text"},
                                         PageCase{"InTheMiddle", "meis"},
                                         PageCase{"SharpS", "meiss"}, PageCase{"OneLetter", "t"},
                                         PageCase{"TwoLetters", "al"}, PageCase{"Everything", ""}),
                         RowName());

TEST_F(IndexTest, ManyLaterRowsAreSortedIn)
{
    CollectionIndex index(indexPath());
    put(index, QStringLiteral("/discs/a.iso"), {entry(0, "Textmeister")});
    std::vector<IndexedEntry> many;
    // Runs one past the limit, so that this disc brings more new rows than may stay unsorted.
    for (int i = 0; i <= IndexUpdate::unsortedRowsAtMost; ++i)
        many.push_back(entry(i, i % 2 ? "Alpha Text" : "Zeta Text"));
    put(index, QStringLiteral("/discs/b.iso"), many);
    EXPECT_EQ(index.sortedRows(), index.entryCount());
    const std::vector<SearchHit> page = IndexSearch(index, QStringLiteral("text")).firstHits(3);
    ASSERT_EQ(page.size(), 3u);
    EXPECT_EQ(page[0].entry.name, QStringLiteral("Alpha Text"));
    // Odd records are named "Alpha Text" and sort first. With equal names on one disc the record
    // decides, so the page holds 1, 3 and 5.
    EXPECT_EQ(page[0].entry.record, 1);
    EXPECT_EQ(page[2].entry.record, 5);
}

// On disc 1 five stems contain "meister", each in three copies, which makes 15 hits. Platform 3
// belongs to copy 1, so exactly five pass the filter. A page cut to five before filtering would
// come back short.
TEST_F(IndexTest, FilterNarrowsBeforeThePageIsCut)
{
    CollectionIndex index(indexPath());
    put(index, QStringLiteral("/discs/1.iso"), alikeEntries(1));
    const IndexSearch search(index, QStringLiteral("meister"),
                             [](const IndexedEntry& entry) { return entry.platform == 3; });
    const std::vector<SearchHit> hits = search.firstHits(5);
    ASSERT_EQ(hits.size(), 5u);
    for (const SearchHit& hit : hits)
        EXPECT_EQ(hit.entry.platform, 3);
}

TEST_F(IndexTest, ReplacingAndRemovingADiscChangesOnlyItsEntries)
{
    CollectionIndex index(indexPath());
    put(index, QStringLiteral("/discs/a.iso"), {entry(0, "Alte Kasse"), entry(1, "Textmeister")});
    put(index, QStringLiteral("/discs/b.iso"), {entry(0, "Kasse Neu")});
    put(index, QStringLiteral("/discs/a.iso"), {entry(0, "Kassenbuch")}, 7);
    // "kasse neu" sorts before "kassenbuch" because a space comes before "n".
    EXPECT_THAT(namesOf(IndexSearch(index, QStringLiteral("kasse")).firstHits(10)),
                ElementsAreArray({"Kasse Neu", "Kassenbuch"}));
    EXPECT_EQ(index.discs().at(QStringLiteral("/discs/a.iso")).stamp, (DiscStamp{7, 2, 3}));
    {
        IndexUpdate update(index);
        update.removeDisc(QStringLiteral("/discs/b.iso"));
        // A refused disc is stored with its reason but without entries: it counts among the discs
        // and not among the entries.
        update.putRefusal(QStringLiteral("/discs/c.iso"), DiscStamp{1, 1, 1},
                          QStringLiteral("no catalog"));
        update.commit();
    }
    EXPECT_THAT(namesOf(IndexSearch(index, QStringLiteral("kasse")).firstHits(10)),
                ElementsAreArray({"Kassenbuch"}));
    const auto discs = index.discs();
    ASSERT_EQ(discs.size(), 2u);
    EXPECT_EQ(discs.at(QStringLiteral("/discs/c.iso")).refusal, QStringLiteral("no catalog"));
    EXPECT_EQ(index.entryCount(), 1);
}

TEST_F(IndexTest, AnUpdateNotCommittedLeavesTheIndexAsItWas)
{
    CollectionIndex index(indexPath());
    put(index, QStringLiteral("/discs/a.iso"), {entry(0, "Textmeister")});
    {
        // The block ends without a commit, so the destructor has to take back both changes before
        // the search below runs.
        IndexUpdate update(index);
        update.removeDisc(QStringLiteral("/discs/a.iso"));
        update.putDisc(QStringLiteral("/discs/b.iso"), {}, {entry(0, "Kasse")});
    }
    EXPECT_THAT(namesOf(IndexSearch(index, QString()).firstHits(10)),
                ElementsAreArray({"Textmeister"}));
}

TEST_F(IndexTest, AnUpdateKilledHalfWayLeavesTheOldIndex)
{
    {
        // Closed before the fork, because an SQLite connection must not be carried into a child
        // process.
        CollectionIndex index(indexPath());
        put(index, QStringLiteral("/discs/a.iso"), {entry(0, "Textmeister")});
    }
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        CollectionIndex index(indexPath());
        IndexUpdate update(index);
        update.removeDisc(QStringLiteral("/discs/a.iso"));
        std::vector<IndexedEntry> many;
        for (int i = 0; i < 5000; ++i)
            many.push_back(entry(i, "Kasse"));
        update.putDisc(QStringLiteral("/discs/b.iso"), {}, many);
        // Without the flush the changed pages could still be in memory when the process dies, and
        // the old file would survive without any recovery.
        sqlite3_db_cacheflush(index.database().handle()); // written to the file, not committed
        kill(getpid(), SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    // Opening the file again lets SQLite undo the unfinished transaction. An empty notice means
    // that the index was not set aside.
    CollectionIndex index(indexPath());
    EXPECT_TRUE(index.notice().isEmpty());
    EXPECT_THAT(namesOf(IndexSearch(index, QString()).firstHits(10)),
                ElementsAreArray({"Textmeister"}));
    EXPECT_EQ(index.discs().size(), 1u);
}

TEST_F(IndexTest, ASecondUpdateWaitsForTheFirst)
{
    CollectionIndex first(indexPath());
    std::optional<IndexUpdate> holding(std::in_place, first);
    holding->putDisc(QStringLiteral("/discs/a.iso"), {}, {entry(0, "Textmeister")});

    // Told once: when the second update waits, or when it failed before.
    std::promise<void> waiting;
    std::once_flag told;
    // A promise throws when it is set a second time, and this function may be called both by the
    // waiting update and by the handler below.
    const auto tell = [&] { std::call_once(told, [&] { waiting.set_value(); }); };
    std::future<std::int64_t> entriesSeen = std::async(std::launch::async, [&] {
        try {
            CollectionIndex second(indexPath());
            IndexUpdate update(second, tell);
            update.putDisc(QStringLiteral("/discs/b.iso"), {}, {entry(0, "Kasse")});
            update.commit();
            return second.entryCount();
        } catch (...) {
            // Without this call a failure before the wait would leave the main thread waiting for
            // ever. The exception itself travels on through the future.
            tell();
            throw;
        }
    });
    // The first update commits once the second is known to wait; otherwise the two might simply
    // run one after the other.
    waiting.get_future().wait();
    holding->commit();
    holding.reset();
    // Rethrows what the thread threw. The two entries are one from each update.
    EXPECT_EQ(entriesSeen.get(), 2);
}

struct DamageCase
{
    const char* name;
    // Null, not merely empty, stands for a database that the test makes with SQLite itself.
    QByteArray content;
};

class DamagedFile : public IndexTest, public testing::WithParamInterface<DamageCase>
{};

TEST_P(DamagedFile, IsSetAsideAndANewIndexMade)
{
    QDir().mkpath(QFileInfo(indexPath()).absolutePath());
    if (!GetParam().content.isNull()) {
        QFile file(indexPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(GetParam().content);
    } else {
        // Another program's database.
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(indexPath().toUtf8().constData(), &other), SQLITE_OK);
        sqlite3_exec(other, "CREATE TABLE notes(text)", nullptr, nullptr, nullptr);
        sqlite3_close(other);
    }
    const QByteArray before = [&] {
        QFile file(indexPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    CollectionIndex index(indexPath());
    EXPECT_THAT(index.notice().toStdString(),
                testing::HasSubstr("set aside as index.sqlite.set-aside-"));
    put(index, QStringLiteral("/discs/a.iso"), {entry(0, "Textmeister")});
    EXPECT_EQ(IndexSearch(index, QStringLiteral("text")).count(), 1);

    const QStringList aside =
        QDir(QFileInfo(indexPath()).absolutePath())
            .entryList({QStringLiteral("index.sqlite.set-aside-*")}, QDir::Files);
    ASSERT_FALSE(aside.isEmpty());
    QFile kept(QFileInfo(indexPath()).absoluteDir().filePath(aside.front()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), before);
}

// The truncated header needs an explicit length because it holds zero bytes, at which a plain C
// string would end: 18 written bytes and the literal's terminator make 19. It begins as an SQLite
// file does but stops well inside the 100-byte header.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedFile,
    testing::Values(DamageCase{"Text", QByteArray("these are notes, not an index\n").repeated(200)},
                    DamageCase{"TruncatedHeader", QByteArray("SQLite format 3\0\x10\0", 19)},
                    DamageCase{"ForeignDatabase", QByteArray()}),
    RowName());

} // namespace
