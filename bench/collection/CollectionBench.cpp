// Run: veltrana_collection_bench [--discs N] [benchmark options]. N discs of 500 entries
// (5,000 by default: 2,500,000 entries), each a folder with its programm.DBF, written once into
// $TMPDIR/veltrana-collection-bench-N/discs and kept there with the index that
// BM_IndexCollection builds from them, which the later benchmarks use.
#include "collection/CatalogEntries.h"
#include "collection/CollectionIndex.h"
#include "collection/CollectionIndexer.h"
#include "collection/IndexSearch.h"
#include "collection/IndexUpdate.h"
#include "generators/dbasewriter/CatalogFixture.h"
#include "ui/CollectionQuery.h"
#include "ui/CollectionWindow.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QString>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Times how long a collection index takes to build, to bring up to date and to search, both
// directly and through the collection window, over catalogs generated from fixed seeds. Two
// indexes lie in the bench folder: CollectionIndexer fills one from catalog files on disk, for the
// indexing benchmarks, and buildIndex fills the other straight from generated entries, for the
// search and window benchmarks. A benchmark that finds its input missing builds it before its
// timed loop, so each can be run alone by filter, and later runs reuse what is there. Folder names
// and loops read discCount, so main sets it before any benchmark starts.
int discCount = 5000;
constexpr int entriesPerDisc = 500;

// Words of names, authors and descriptions: German-looking, with umlauts and ß, so that the
// trigrams spread as in real catalogs.
const char* const syllables[] = {
    "ber",  "ga",   "lin",  "schu", "mö",   "ter",   "ka",   "ßen",  "wer",   "zeug",
    "text", "mal",  "bild", "rech", "ner",  "spiel", "lern", "pro",  "gramm", "da",
    "tei",  "kas",  "se",   "ad",   "ress", "buch",  "fi",   "nanz", "grü",   "ne",
    "hal",  "tung", "ö",    "ko",   "lo",   "gie",   "ü",    "bung", "mu",    "sik",
    "stra", "ße",   "kar",  "te",   "vi",   "ren",   "such", "frei", "win",   "dos"};
const char* const surnames[] = {
    "Müller",   "Schmidt",  "Schneider", "Fischer",    "Weber",  "Meyer",   "Wagner",  "Becker",
    "Schulz",   "Hoffmann", "Schäfer",   "Koch",       "Bauer",  "Richter", "Klein",   "Wolf",
    "Schröder", "Neumann",  "Schwarz",   "Zimmermann", "Braun",  "Krüger",  "Hofmann", "Hartmann",
    "Lange",    "Schmitt",  "Werner",    "Krause",     "Meier",  "Lehmann", "Schmid",  "Schulze",
    "Maier",    "Köhler",   "Herrmann",  "König",      "Walter", "Mayer",   "Huber",   "Kaiser",
    "Fuchs",    "Peters",   "Lang",      "Scholz",     "Möller", "Weiß",    "Jung",    "Hahn",
    "Schubert", "Vogel"};

// Joins 1 to syllablesAtMost randomly drawn syllables, repeats allowed. The limit must be at least
// 1, as it is the divisor: with a limit of 4, a draw of 10 gives 1 + 10 % 4 = 3 syllables.
QString word(std::mt19937& random, int syllablesAtMost)
{
    QString result;
    const int count = 1 + int(random() % unsigned(syllablesAtMost));
    for (int i = 0; i < count; ++i)
        result += QString::fromUtf8(syllables[random() % std::size(syllables)]);
    return result;
}

QString capitalised(QString text)
{
    // An empty string has no first character to write to.
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

// Generates a disc's entries from its number alone, so the same disc comes out the same in every
// call and every run. Each draw moves the generator on: adding, dropping or reordering one changes
// all that follows, and catalogs kept from earlier runs would then no longer match.
std::vector<IndexedEntry> discEntries(int disc)
{
    // Each disc has its own seed, 1 for disc 0 and 7920 for disc 1, so a disc can be generated
    // without the ones before it.
    std::mt19937 random(unsigned(disc) * 7919u + 1u);
    std::vector<IndexedEntry> entries;
    entries.reserve(entriesPerDisc);
    for (int record = 0; record < entriesPerDisc; ++record) {
        IndexedEntry entry;
        entry.record = record;
        entry.name = capitalised(word(random, 4));
        if (random() % 3 == 0)
            entry.name += u' ' + capitalised(word(random, 3));
        entry.version = QStringLiteral("%1.%2").arg(random() % 9 + 1).arg(random() % 10);
        entry.author =
            QString::fromUtf8(surnames[random() % std::size(surnames)]) + QStringLiteral(" Soft");
        // 6 to 19 words, each of up to three syllables.
        const int words = 6 + int(random() % 14);
        for (int w = 0; w < words; ++w)
            entry.description += (w ? QStringLiteral(" ") : QString()) + word(random, 3);
        // The same limit that writeDisc applies, so a description is equally long in both indexes.
        entry.description.truncate(254);
        entry.platform = 1 + int(random() % 3);
        entry.category = 1 + int(random() % 10);
        entry.top = random() % 20 == 0;
        entries.push_back(std::move(entry));
    }
    return entries;
}

QString benchFolder()
{
    return QDir::temp().filePath(QStringLiteral("veltrana-collection-bench-%1").arg(discCount));
}

QString collectionFolder()
{
    return benchFolder() + QStringLiteral("/discs");
}

// The number is padded to five digits: disc 42 lies in heft-00042.
QString discFolder(int disc)
{
    return collectionFolder() + QStringLiteral("/heft-%1").arg(disc, 5, 10, QLatin1Char('0'));
}

// Writes the disc's generated entries as its catalog file, with texts cut to the lengths given
// here. A name of two long words can exceed 30 characters and is then shorter here than in the
// index that buildIndex makes. A non-empty extraName replaces the first entry's name, which makes
// the catalog differ from the generated one.
void writeDisc(int disc, const QString& extraName = {})
{
    QList<CatalogEntry> catalog;
    for (const IndexedEntry& entry : discEntries(disc)) {
        CatalogEntry written;
        written.name = entry.name.left(30);
        written.autor = entry.author.left(30);
        written.version = entry.version.left(5);
        written.beschr = entry.description.left(254);
        written.pfad = QStringLiteral("\\PROGS\\SETUP.EXE");
        written.verz = QStringLiteral("PROGS");
        written.system = entry.platform;
        written.typ = entry.category;
        written.top = entry.top;
        catalog.append(written);
    }
    if (!extraName.isEmpty())
        catalog.front().name = extraName;
    QDir().mkpath(discFolder(disc));
    writeCatalog(discFolder(disc) + QStringLiteral("/programm.DBF"), catalog);
}

// The collection's folders, written once and kept.
void ensureCollection()
{
    // The marker is created only after the last disc, so a run broken off halfway leaves none and
    // the next run starts over.
    const QString done = collectionFolder() + QStringLiteral("/.complete");
    if (QFileInfo::exists(done))
        return;
    // Clears what an unfinished run left, so that only the discs written below are counted.
    QDir(collectionFolder()).removeRecursively();
    for (int disc = 0; disc < discCount; ++disc)
        writeDisc(disc);
    QFile(done).open(QIODevice::WriteOnly);
}

QString collectionIndexPath()
{
    return benchFolder() + QStringLiteral("/index.sqlite");
}

// Runs the indexer over the collection folder with a reader for the catalogs. The same call serves
// a first build and an update: what differs is what the given index already holds.
CollectionIndexer::Summary indexCollection(CollectionIndex& index)
{
    const QString cache = benchFolder() + QStringLiteral("/cache");
    CollectionIndexer indexer(
        index, [&](const QString& disc) { return CatalogEntries::read(disc, cache); });
    return indexer.run(collectionFolder(), {});
}

void removeIndex(const QString& path)
{
    // SQLite keeps its write-ahead log and shared memory in files beside the database. A log left
    // from the old index must not lie next to a new one of the same name.
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

QString indexFolder()
{
    return benchFolder() + QStringLiteral("/entries-only");
}

// A path that serves only as a key in the index. No such file is written; the leading folder is
// the one the window benchmark passes to CollectionWindow.
QString discPath(int disc)
{
    return QStringLiteral("/collection/heft-%1/disc.iso").arg(disc, 5, 10, QLatin1Char('0'));
}

// Fills an index without touching catalog files: all discs go into one update, committed once at
// the end. The stamps are made up from the disc number.
void buildIndex(const QString& path)
{
    CollectionIndex index(path);
    IndexUpdate update(index);
    for (int disc = 0; disc < discCount; ++disc)
        update.putDisc(discPath(disc), DiscStamp{disc, disc, std::uint64_t(disc)},
                       discEntries(disc));
    update.commit();
}

// Counts the write-ahead log too, since committed data may still be there and not yet in the
// database file. A missing log adds 0.
std::int64_t fileSize(const QString& path)
{
    return QFileInfo(path).size() + QFileInfo(path + QStringLiteral("-wal")).size();
}

// The whole collection read from its discs into a new index.
void BM_IndexCollection(benchmark::State& state)
{
    ensureCollection();
    std::int64_t catalogs = 0;
    for (int disc = 0; disc < discCount; ++disc)
        catalogs += QFileInfo(discFolder(disc) + QStringLiteral("/programm.DBF")).size();
    for (auto _ : state) {
        state.PauseTiming();
        // Without this the indexer would meet an index that already knows the discs, and the run
        // would measure an update.
        removeIndex(collectionIndexPath());
        state.ResumeTiming();
        // Created inside the loop, so opening and closing the index are part of the time.
        CollectionIndex index(collectionIndexPath());
        const CollectionIndexer::Summary summary = indexCollection(index);
        if (summary.indexed != discCount)
            state.SkipWithError("not every disc was indexed");
    }
    state.counters["index_MiB"] = double(fileSize(collectionIndexPath())) / (1 << 20);
    state.counters["catalogs_MiB"] = double(catalogs) / (1 << 20);
}
// Benchmarks run in the order they are registered, so the two below find the index this one has
// just built.
BENCHMARK(BM_IndexCollection)->Iterations(1)->Unit(benchmark::kSecond);

// Gives the re-indexing benchmarks an index that already covers the collection, also when a filter
// leaves BM_IndexCollection out.
void ensureCollectionIndex()
{
    ensureCollection();
    if (QFileInfo::exists(collectionIndexPath()))
        return;
    CollectionIndex index(collectionIndexPath());
    indexCollection(index);
}

// A second run over a collection where nothing changed: every disc looked at, none opened.
void BM_ReindexUnchanged(benchmark::State& state)
{
    ensureCollectionIndex();
    // Opened once outside the loop, so only the indexer's run is timed.
    CollectionIndex index(collectionIndexPath());
    for (auto _ : state) {
        const CollectionIndexer::Summary summary = indexCollection(index);
        if (summary.unchanged != discCount)
            state.SkipWithError("a disc counted as changed");
    }
}
BENCHMARK(BM_ReindexUnchanged)->Unit(benchmark::kMillisecond)->Iterations(5);

// One disc's catalog written anew between runs.
void BM_ReindexOneChanged(benchmark::State& state)
{
    ensureCollectionIndex();
    CollectionIndex index(collectionIndexPath());
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The round number gives the first entry a new name each time, so every round's catalog
        // differs from the one indexed before it. The writing itself is not timed.
        writeDisc(discCount / 2, QStringLiteral("Geändert %1").arg(++round));
        state.ResumeTiming();
        const CollectionIndexer::Summary summary = indexCollection(index);
        if (summary.changed != 1)
            state.SkipWithError("not exactly one disc changed");
    }
    // The collection as generated, for the next run.
    writeDisc(discCount / 2);
    // Brings the index level with the restored catalog. Otherwise the kept index would still hold
    // the last changed name, and a later BM_ReindexUnchanged would start from an index that is
    // behind its discs.
    indexCollection(index);
}
BENCHMARK(BM_ReindexOneChanged)->Unit(benchmark::kMillisecond)->Iterations(5);

// The index alone, from entries in memory: what BM_IndexCollection spends beyond reading.
void BM_BuildIndexFromEntries(benchmark::State& state)
{
    const QString path = indexFolder() + QStringLiteral("/index.sqlite");
    for (auto _ : state) {
        state.PauseTiming();
        QDir(indexFolder()).removeRecursively();
        state.ResumeTiming();
        // Generates each disc's entries as it goes, so that work is part of the time.
        buildIndex(path);
    }
    // The UTF-8 size of the four text fields, as a measure to hold the index size against. An
    // umlaut counts as two bytes.
    std::int64_t text = 0;
    for (int disc = 0; disc < discCount; ++disc)
        for (const IndexedEntry& entry : discEntries(disc))
            text += (entry.name + entry.version + entry.author + entry.description).toUtf8().size();
    state.counters["index_MiB"] = double(fileSize(path)) / (1 << 20);
    state.counters["text_MiB"] = double(text) / (1 << 20);
}
BENCHMARK(BM_BuildIndexFromEntries)->Iterations(1)->Unit(benchmark::kSecond);

// Queries as users type them: parts of names, authors and description words, with and without
// umlauts; 3 to 8 letters, and 1 to 2.
const char* const longQueries[] = {
    "text",    "müller", "mueller", "kasse",   "gramm",     "straße", "strasse",  "lernpro",
    "schäfer", "grüne",  "musik",   "virensu", "weiß soft", "berga",  "zeugmal",  "hofmann",
    "tei",     "dos",    "koch",    "bung",    "finanz",    "adress", "krüger s", "spielbu"};
const char* const shortQueries[] = {"t", "m", "ü", "ka", "sc", "mö", "a", "zz", "st", "we"};

// Takes a copy, so sorting leaves the caller's order alone. The list must not be empty. For an
// even count it returns the upper of the two middle values: of 24, the 13th smallest.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Needs at least one value. Of 120 values it returns index 118, the second largest; with 100 or
// fewer it is the largest.
double percentile99(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, values.size() * 99 / 100)];
}

// Times each query separately, because the library's own figure covers a whole round of the list.
// Passing the array by reference keeps its length, so lists of different sizes can share this
// code.
template <size_t N> void searchFirstPages(benchmark::State& state, const char* const (&queries)[N])
{
    const QString path = indexFolder() + QStringLiteral("/index.sqlite");
    if (!QFileInfo::exists(path))
        buildIndex(path);
    // Opened before the loop, so the first query's time does not include opening the index.
    CollectionIndex index(path);
    std::vector<double> milliseconds;
    for (auto _ : state) {
        for (const char* query : queries) {
            const auto start = std::chrono::steady_clock::now();
            const std::vector<SearchHit> hits =
                IndexSearch(index, QString::fromUtf8(query)).firstHits(50);
            // Keeps the compiler from dropping a search whose result is not used.
            benchmark::DoNotOptimize(hits.data());
            milliseconds.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
        }
    }
    state.counters["median_ms"] = median(milliseconds);
    state.counters["p99_ms"] = percentile99(milliseconds);
    state.counters["max_ms"] = *std::max_element(milliseconds.begin(), milliseconds.end());
}

void BM_SearchFirstPage(benchmark::State& state)
{
    searchFirstPages(state, longQueries);
}
BENCHMARK(BM_SearchFirstPage)->Unit(benchmark::kMillisecond);

void BM_SearchFirstPageShort(benchmark::State& state)
{
    searchFirstPages(state, shortQueries);
}
BENCHMARK(BM_SearchFirstPageShort)->Unit(benchmark::kMillisecond);

// The collection window as a user types the last letter of each query: the search line's
// change runs the search, the list takes the first page and the window is drawn. The same
// query alone is timed beside it; what the window adds is the difference, to be within a
// frame (16.7 ms at 60 Hz). The count follows once the page is shown, timed apart: the next
// key waits for it.
void BM_WindowShowsFirstPage(benchmark::State& state)
{
    const QString path = indexFolder() + QStringLiteral("/index.sqlite");
    if (!QFileInfo::exists(path))
        buildIndex(path);
    CollectionIndex index(path);
    CollectionWindow window(index, QStringLiteral("/collection"));
    window.show();
    // Lets the events from showing the window run now, so they do not fall into the first
    // measurement.
    QCoreApplication::processEvents();
    auto* line = window.findChild<QLineEdit*>(QStringLiteral("SearchLine"));
    std::vector<double> shown;
    std::vector<double> queried;
    std::vector<double> added;
    std::vector<double> counted;
    for (auto _ : state) {
        for (const char* text : longQueries) {
            const QString query = QString::fromUtf8(text);
            const auto start = std::chrono::steady_clock::now();
            // QLineEdit signals a change only if the text differs from what it holds. Neighbouring
            // queries, and the last and first of the list, must therefore differ, or no search
            // would run.
            line->setText(query);
            // Draws at once; update() would only queue the drawing, and it would fall outside the
            // measured span.
            window.repaint();
            const auto drawn = std::chrono::steady_clock::now();
            CollectionQuery alone;
            alone.text = query;
            // Asks for as many hits as the window's page holds, so the two times can be compared.
            benchmark::DoNotOptimize(alone.firstHits(index, CollectionWindow::pageSize).data());
            const auto end = std::chrono::steady_clock::now();
            shown.push_back(std::chrono::duration<double, std::milli>(drawn - start).count());
            queried.push_back(std::chrono::duration<double, std::milli>(end - drawn).count());
            // The difference is taken per query, so its median and 99th percentile describe single
            // keystrokes. With 9 ms shown and 6.5 ms queried it is 2.5 ms; scatter between the two
            // runs can push it below 0.
            added.push_back(shown.back() - queried.back());
            // The count follows from the event loop; the next key waits for it.
            const auto countStart = std::chrono::steady_clock::now();
            QCoreApplication::processEvents();
            counted.push_back(std::chrono::duration<double, std::milli>(
                                  std::chrono::steady_clock::now() - countStart)
                                  .count());
        }
    }
    state.counters["window_median_ms"] = median(shown);
    state.counters["query_median_ms"] = median(queried);
    state.counters["added_median_ms"] = median(added);
    state.counters["added_p99_ms"] = percentile99(added);
    state.counters["count_median_ms"] = median(counted);
    state.counters["count_p99_ms"] = percentile99(counted);
}
BENCHMARK(BM_WindowShowsFirstPage)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    // Takes out --discs and its number before Qt and the benchmark library read the arguments. The
    // bound ensures that a value follows the option.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--discs") == 0) {
            // Text that is not a number gives 0 and so becomes 1; the benchmarks need at least one
            // disc.
            discCount = std::max(1, std::atoi(argv[i + 1]));
            // Closes the gap of two, moving the terminating null pointer along. With four
            // arguments and the option at index 1, 4 - 1 - 1 = 2 pointers move: the last argument
            // and the null.
            std::memmove(argv + i, argv + i + 2, sizeof(char*) * size_t(argc - i - 1));
            argc -= 2;
            break;
        }
    }
    // The window's benchmark draws without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform is chosen when this object is constructed, so the variable must be set before.
    // The window benchmark needs the object to exist while it runs.
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
