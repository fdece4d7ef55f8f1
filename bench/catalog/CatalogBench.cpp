// Run: veltrana_catalog_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "catalog/CatalogTable.h"
#include "dbasewriter/CatalogFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <map>
#include <memory>
#include <stdexcept>

namespace {

// Leading words with distinct first letters, so names spread over the alphabet as in a
// real catalog.
const char* const words[] = {"Adressbuch",  "Bildbetrachter", "Compiler", "Diskette",
                             "Editor",      "Finanzen",       "Grafik",   "Hilfe",
                             "Installer",   "Joystick",       "Kalender", "Lernprogramm",
                             "Malprogramm", "Notizen",        "Office",   "Packer",
                             "Quiz",        "Rechner",        "Spiel",    "Textverarbeitung",
                             "Utility",     "Virenscanner",   "Werkzeug", "Xmas",
                             "Yacht",       "Zeichnen"};

// Field offsets of the catalog columns in the order writeCatalog() uses.
constexpr int nameAt = 1;
constexpr int systemAt = 1 + 30 + 30 + 5 + 254 + 128 + 30;
constexpr int typAt = systemAt + 2;
constexpr int topAt = typAt + 3;

QString nameOf(int i)
{
    return QStringLiteral("%1 %2").arg(QLatin1String(words[(i * 7) % 26])).arg(i);
}

// The header comes from the project's dBASE writer; the records are stamped from its
// template record, as a million records through QList would not be quick to build.
QString catalogDirectory(int records)
{
    static QTemporaryDir root;
    static std::map<int, QString> made;
    const auto known = made.find(records);
    if (known != made.end())
        return known->second;

    DbfWriter writer = catalogWriter();
    writer.addRecord({QString(), QStringLiteral("Autor"), QStringLiteral("1.0"),
                      QStringLiteral("Eine Beschreibung, wie sie auf der Scheibe steht."),
                      QStringLiteral("\\PROGRAMM\\INSTALL.EXE"), QStringLiteral("BILD"), QString(),
                      QString(), QStringLiteral("F"), QStringLiteral("F")});
    writer.setHeaderRecordCount(static_cast<quint32>(records)).setEndMarker(false);
    const QByteArray sample = writer.toBytes();
    const qsizetype recordLength = 484;
    const QByteArray header = sample.left(sample.size() - recordLength);
    const QByteArray templateRecord = sample.right(recordLength);

    const QString dir = root.filePath(QString::number(records));
    QDir().mkpath(dir);
    QFile file(dir + QStringLiteral("/programm.DBF"));
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the benchmark catalog");
    file.write(header);
    QByteArray chunk;
    for (int i = 0; i < records; ++i) {
        QByteArray r = templateRecord;
        const QByteArray name = nameOf(i).toLatin1();
        r.replace(nameAt, name.size(), name);
        const int system = (i * 13) % 4; // 0 is blank
        if (system != 0)
            r[systemAt + 1] = static_cast<char>('0' + system);
        r[typAt + 1] = static_cast<char>('1' + (i * 5) % 4);
        r[topAt] = i % 97 == 0 ? 'T' : 'F';
        chunk += r;
        if (chunk.size() > (8 << 20)) {
            file.write(chunk);
            chunk.clear();
        }
    }
    file.write(chunk);
    file.write("\x1A");
    file.close();
    made[records] = dir;
    return dir;
}

std::unique_ptr<CatalogTable> openTable(int records)
{
    auto table = std::make_unique<CatalogTable>();
    table->setDatabaseName(catalogDirectory(records));
    table->open();
    return table;
}

size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void BM_Open(benchmark::State& state)
{
    const QString dir = catalogDirectory(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CatalogTable table;
        table.setDatabaseName(dir);
        table.open();
        benchmark::DoNotOptimize(table.viewCount());
    }
}

void BM_SetFilter(benchmark::State& state)
{
    auto table = openTable(static_cast<int>(state.range(0)));
    const QString texts[] = {QStringLiteral("SYSTEM <> '1' and SYSTEM <> '3' and TYP = '2'"),
                             QStringLiteral("TYP = '1'")};
    int i = 0;
    for (auto _ : state) {
        table->setFilter(texts[i++ % 2]);
        benchmark::DoNotOptimize(table->viewCount());
    }
}

void BM_SwitchFiltering(benchmark::State& state)
{
    auto table = openTable(static_cast<int>(state.range(0)));
    bool on = false;
    for (auto _ : state) {
        table->setFiltered(on);
        on = !on;
        benchmark::DoNotOptimize(table->viewCount());
    }
}

void BM_LocateHitLate(benchmark::State& state)
{
    auto table = openTable(static_cast<int>(state.range(0)));
    const QString key = table->text(table->viewCount() - 1, CatalogColumn::Name).toLower();
    const auto options =
        CatalogTable::LocateOption::CaseInsensitive | CatalogTable::LocateOption::PartialKey;
    for (auto _ : state) {
        if (!table->locate(QStringLiteral("NAME"), key, options))
            state.SkipWithError("not found");
    }
}

// A key that begins as every twenty-sixth name does, so the first letters do not decide.
void BM_LocateMiss(benchmark::State& state)
{
    auto table = openTable(static_cast<int>(state.range(0)));
    table->setFiltered(false);
    const auto options =
        CatalogTable::LocateOption::CaseInsensitive | CatalogTable::LocateOption::PartialKey;
    for (auto _ : state) {
        if (table->locate(QStringLiteral("NAME"), QStringLiteral("spiel nicht da"), options))
            state.SkipWithError("found");
    }
}

void BM_LocateMissCaseSensitiveWhole(benchmark::State& state)
{
    auto table = openTable(static_cast<int>(state.range(0)));
    table->setFiltered(false);
    for (auto _ : state) {
        if (table->locate(QStringLiteral("NAME"), QStringLiteral("Spiel nicht da"), {}))
            state.SkipWithError("found");
    }
}

void BM_MoveBy6(benchmark::State& state)
{
    auto table = openTable(static_cast<int>(state.range(0)));
    table->moveBy(6);
    int distance = 6;
    for (auto _ : state) {
        benchmark::DoNotOptimize(table->moveBy(distance));
        distance = -distance;
    }
}

// Heap that an open table keeps beyond the mapped file, with filtering off (the largest view).
void BM_HeapPerRecord(benchmark::State& state)
{
    const int records = static_cast<int>(state.range(0));
    const QString dir = catalogDirectory(records);
    double perRecord = 0;
    for (auto _ : state) {
        const size_t before = heapInUse();
        CatalogTable table;
        table.setDatabaseName(dir);
        table.open();
        table.setFiltered(false);
        perRecord = static_cast<double>(heapInUse() - before) / records;
    }
    state.counters["heap_bytes_per_record"] = perRecord;
}

void sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Open)->Apply(sizes);
BENCHMARK(BM_SetFilter)->Apply(sizes);
BENCHMARK(BM_SwitchFiltering)->Apply(sizes);
BENCHMARK(BM_LocateHitLate)->Apply(sizes);
BENCHMARK(BM_LocateMiss)->Apply(sizes);
BENCHMARK(BM_LocateMissCaseSensitiveWhole)->Apply(sizes);
BENCHMARK(BM_MoveBy6)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_HeapPerRecord)->Apply(sizes)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
