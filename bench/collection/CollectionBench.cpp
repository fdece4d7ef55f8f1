// Run: veltrana_collection_bench [--discs N] [benchmark options]. N discs of 500 entries
// (5,000 by default: 2,500,000 entries). The index built by BM_BuildIndex is kept in
// $TMPDIR/veltrana-collection-bench-N for the search benchmarks.
#include "collection/CollectionIndex.h"
#include "collection/IndexSearch.h"
#include "collection/IndexUpdate.h"

#include <QDir>
#include <QFileInfo>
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
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

std::vector<IndexedEntry> discEntries(int disc)
{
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
        const int words = 6 + int(random() % 14);
        for (int w = 0; w < words; ++w)
            entry.description += (w ? QStringLiteral(" ") : QString()) + word(random, 3);
        entry.description.truncate(254);
        entry.platform = 1 + int(random() % 3);
        entry.category = 1 + int(random() % 10);
        entry.top = random() % 20 == 0;
        entries.push_back(std::move(entry));
    }
    return entries;
}

QString indexFolder()
{
    return QDir::temp().filePath(QStringLiteral("veltrana-collection-bench-%1").arg(discCount));
}

QString discPath(int disc)
{
    return QStringLiteral("/collection/heft-%1/disc.iso").arg(disc, 5, 10, QLatin1Char('0'));
}

void buildIndex(const QString& path)
{
    CollectionIndex index(path);
    IndexUpdate update(index);
    for (int disc = 0; disc < discCount; ++disc)
        update.putDisc(discPath(disc), DiscStamp{disc, disc, std::uint64_t(disc)},
                       discEntries(disc));
    update.commit();
}

std::int64_t fileSize(const QString& path)
{
    return QFileInfo(path).size() + QFileInfo(path + QStringLiteral("-wal")).size();
}

void BM_BuildIndex(benchmark::State& state)
{
    const QString path = indexFolder() + QStringLiteral("/index.sqlite");
    for (auto _ : state) {
        state.PauseTiming();
        QDir(indexFolder()).removeRecursively();
        state.ResumeTiming();
        buildIndex(path);
    }
    std::int64_t text = 0;
    for (int disc = 0; disc < discCount; ++disc)
        for (const IndexedEntry& entry : discEntries(disc))
            text += (entry.name + entry.version + entry.author + entry.description).toUtf8().size();
    state.counters["index_MiB"] = double(fileSize(path)) / (1 << 20);
    state.counters["text_MiB"] = double(text) / (1 << 20);
}
BENCHMARK(BM_BuildIndex)->Iterations(1)->Unit(benchmark::kSecond);

// Queries as users type them: parts of names, authors and description words, with and without
// umlauts; 3 to 8 letters, and 1 to 2.
const char* const longQueries[] = {
    "text",    "müller", "mueller", "kasse",   "gramm",     "straße", "strasse",  "lernpro",
    "schäfer", "grüne",  "musik",   "virensu", "weiß soft", "berga",  "zeugmal",  "hofmann",
    "tei",     "dos",    "koch",    "bung",    "finanz",    "adress", "krüger s", "spielbu"};
const char* const shortQueries[] = {"t", "m", "ü", "ka", "sc", "mö", "a", "zz", "st", "we"};

template <size_t N> void searchFirstPages(benchmark::State& state, const char* const (&queries)[N])
{
    const QString path = indexFolder() + QStringLiteral("/index.sqlite");
    if (!QFileInfo::exists(path))
        buildIndex(path);
    CollectionIndex index(path);
    std::vector<double> milliseconds;
    for (auto _ : state) {
        for (const char* query : queries) {
            const auto start = std::chrono::steady_clock::now();
            const std::vector<SearchHit> hits =
                IndexSearch(index, QString::fromUtf8(query)).firstHits(50);
            benchmark::DoNotOptimize(hits.data());
            milliseconds.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
        }
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    state.counters["median_ms"] = milliseconds[milliseconds.size() / 2];
    state.counters["p99_ms"] =
        milliseconds[std::min(milliseconds.size() - 1, milliseconds.size() * 99 / 100)];
    state.counters["max_ms"] = milliseconds.back();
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

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--discs") == 0) {
            discCount = std::max(1, std::atoi(argv[i + 1]));
            std::memmove(argv + i, argv + i + 2, sizeof(char*) * size_t(argc - i - 1));
            argc -= 2;
            break;
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
