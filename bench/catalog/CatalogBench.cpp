// Run: veltrana_catalog_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// or: veltrana_catalog_bench --write-catalog RECORDS FILE, to write the benchmarks' catalog.
#include "catalog/CatalogTable.h"
#include "catalog/WholeCatalogSearch.h"
#include "generators/dbasewriter/CatalogFixture.h"
#include "generators/dbasewriter/StampedCatalog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <malloc.h>
#include <map>
#include <memory>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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

// Where the stamped columns stand in a record of the project's writer.
const int nameAt = catalogColumnOffset("NAME");
const int systemAt = catalogColumnOffset("SYSTEM");
const int typAt = catalogColumnOffset("TYP");
const int topAt = catalogColumnOffset("TOP");

QString nameOf(int i)
{
    return QStringLiteral("%1 %2").arg(QLatin1String(words[(i * 7) % 26])).arg(i);
}

// The benchmarks' catalog of `records` records, written to `path`.
void writeBenchCatalog(const QString& path, int records)
{
    writeStampedCatalog(path,
                        {QString(), QStringLiteral("Autor"), QStringLiteral("1.0"),
                         QStringLiteral("Eine Beschreibung, wie sie auf der Scheibe steht."),
                         QStringLiteral("\\PROGRAMM\\INSTALL.EXE"), QStringLiteral("BILD"),
                         QString(), QString(), QStringLiteral("F"), QStringLiteral("F")},
                        records, [](int i, QByteArray& r) {
                            const QByteArray name = nameOf(i).toLatin1();
                            r.replace(nameAt, name.size(), name);
                            // Platform and category vary independently, so that every
                            // combination of a tab and the platform boxes has entries. 0 is
                            // blank.
                            const int system = (i / 3) % 4;
                            if (system != 0)
                                r[systemAt + 1] = static_cast<char>('0' + system);
                            r[typAt + 1] = static_cast<char>('1' + (i * 5) % 4);
                            r[topAt] = i % 97 == 0 ? 'T' : 'F';
                        });
}

QString catalogDirectory(int records)
{
    static QTemporaryDir root;
    static std::map<int, QString> made;
    const auto known = made.find(records);
    if (known != made.end())
        return known->second;

    const QString dir = root.filePath(QString::number(records));
    QDir().mkpath(dir);
    writeBenchCatalog(dir + QStringLiteral("/programm.DBF"), records);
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

// The table's part of the main window's first full view: open as the window does (the first
// records before open returns), then the rest read by the table's threads and joined, and the
// first tab's view built anew.
void BM_OpenFirstRecordsThenRest(benchmark::State& state)
{
    const QString dir = catalogDirectory(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CatalogTable table;
        table.setDatabaseName(dir);
        table.open(CatalogTable::RecordReading::FirstRecordsFirst);
        table.startReadingRecords();
        table.waitForRecords();
        benchmark::DoNotOptimize(table.viewCount());
    }
}

// The table's part of the main window's whole-catalog search that finds a name near the end:
// filtering off, the key search over every record, filtering on, the key search in the view.
void BM_WholeCatalogSearchLate(benchmark::State& state)
{
    auto table = openTable(static_cast<int>(state.range(0)));
    table->setFiltered(false);
    const QString key = table->text(table->viewCount() - 2, CatalogColumn::Name);
    table->setFiltered(true);
    const auto options =
        CatalogTable::LocateOption::CaseInsensitive | CatalogTable::LocateOption::PartialKey;
    for (auto _ : state) {
        if (!searchWholeCatalog(*table, CatalogColumn::Name, key, options, {}))
            state.SkipWithError("not found");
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

// The catalog tool as people run it: a whole process, its output thrown away.
struct ProcessRun
{
    double seconds = 0;
    long peakResidentKiB = 0;
};

// Starts the command with its output thrown away and waits for it.
ProcessRun spawnAndWait(const std::vector<std::string>& command, int output)
{
    std::vector<char*> argv;
    for (const std::string& arg : command)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output >= 0)
        posix_spawn_file_actions_adddup2(&actions, output, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start " + command.front());
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    struct rusage usage = {};
    if (wait4(pid, &status, 0, &usage) != pid)
        throw std::runtime_error("lost " + command.front());
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return {elapsed.count(), usage.ru_maxrss};
}

// A process started straight from this one would report this one's peak as its own (exec keeps
// the peak of the memory it replaces, and this process has held large catalogs), so a fresh,
// small copy of this program starts the command and reports what it measured.
ProcessRun runProcess(const std::vector<std::string>& command)
{
    std::vector<std::string> measured = {"/proc/self/exe", "--measure"};
    measured.insert(measured.end(), command.begin(), command.end());
    int report[2];
    if (pipe(report) != 0)
        throw std::runtime_error("no pipe");
    spawnAndWait(measured, report[1]);
    close(report[1]);
    char text[64] = {};
    const ssize_t got = read(report[0], text, sizeof text - 1);
    close(report[0]);
    ProcessRun run;
    if (got <= 0 || std::sscanf(text, "%lf %ld", &run.seconds, &run.peakResidentKiB) != 2)
        throw std::runtime_error("no measurement of " + command.front());
    return run;
}

std::string catalogFile(int records)
{
    return (catalogDirectory(records) + QStringLiteral("/programm.DBF")).toStdString();
}

// Whole commands of the catalog tool against cat reading the same file, alternately and in the
// same run (the page cache hot for both), with the tool's peak resident set. The second argument
// is the command: 0 the summary (goal at 1,000,000 records: peak < 64 MB), 1 a key search that
// misses among the games without DOS entries (goal: at most 1.5 times cat's time), 2 the same
// search over every record, 3 --dump of those games (goal: at most 1.5 times cat's time), 4 the
// plain model (bench/catalog/PlainScanModel.cpp: one thread, read() in blocks of 1 MiB, the
// same filter and key), the floor the tool is held against.
void BM_ToolAgainstCat(benchmark::State& state)
{
    const int records = static_cast<int>(state.range(0));
    const std::string dir = catalogDirectory(records).toStdString();
    const std::string file = catalogFile(records);
    const char* const games = "SYSTEM <> '1' and TYP = '2'";
    std::vector<std::string> command = {VELTRANA_CATALOG_TOOL};
    switch (state.range(1)) {
    case 1:
        command.insert(command.end(), {"--find", "zzz", "--filter", games});
        break;
    case 2:
        command.insert(command.end(), {"--find", "zzz", "--filter", ""});
        break;
    case 3:
        command.insert(command.end(), {"--dump", "--filter", games});
        break;
    default:
        break;
    }
    command.push_back(dir);
    if (state.range(1) == 4)
        command = {VELTRANA_PLAIN_SCAN_MODEL, file, "zzz"};
    runProcess({"/bin/cat", file}); // into the page cache
    double tool = 0;
    double cat = 0;
    long peak = 0;
    for (auto _ : state) {
        const ProcessRun reference = runProcess({"/bin/cat", file});
        const ProcessRun run = runProcess(command);
        state.SetIterationTime(run.seconds);
        tool += run.seconds;
        cat += reference.seconds;
        peak = std::max(peak, run.peakResidentKiB);
    }
    state.counters["cat_ms"] = 1000 * cat / static_cast<double>(state.iterations());
    state.counters["over_cat"] = tool / cat;
    state.counters["peak_resident_MB"] = static_cast<double>(peak) / 1024;
}

// The table that --dump prints of every record of the generated catalog, written once.
std::string dumpedTable(int records)
{
    static std::map<int, std::string> made;
    const auto known = made.find(records);
    if (known != made.end())
        return known->second;
    const std::string path = catalogDirectory(records).toStdString() + "/table.txt";
    const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0)
        throw std::runtime_error("cannot write " + path);
    spawnAndWait(
        {VELTRANA_CATALOG_TOOL, "--dump", "--filter", "", catalogDirectory(records).toStdString()},
        out);
    ::close(out);
    made[records] = path;
    return path;
}

// --create of the table that --dump prints, against that --dump, alternately in the same run
// (goal at 1,000,000 records: at most twice the time of --dump; the peak resident set the same
// at every size, as the records are streamed). The new catalog replaces the one made before it
// in the same directory, synced to the disc as every --create does.
void BM_CreateAgainstDump(benchmark::State& state)
{
    const int records = static_cast<int>(state.range(0));
    const std::string table = dumpedTable(records);
    static QTemporaryDir made;
    const std::string target = made.filePath(QString::number(records)).toStdString();
    QDir().mkpath(QString::fromStdString(target));
    const std::vector<std::string> dump = {VELTRANA_CATALOG_TOOL, "--dump", "--filter", "",
                                           catalogDirectory(records).toStdString()};
    const std::vector<std::string> create = {VELTRANA_CATALOG_TOOL, "--create", target, "--force",
                                             table};
    runProcess(create);
    double createSeconds = 0;
    double dumpSeconds = 0;
    long createPeak = 0;
    long dumpPeak = 0;
    for (auto _ : state) {
        const ProcessRun reference = runProcess(dump);
        const ProcessRun run = runProcess(create);
        state.SetIterationTime(run.seconds);
        createSeconds += run.seconds;
        dumpSeconds += reference.seconds;
        createPeak = std::max(createPeak, run.peakResidentKiB);
        dumpPeak = std::max(dumpPeak, reference.peakResidentKiB);
    }
    state.counters["dump_ms"] = 1000 * dumpSeconds / static_cast<double>(state.iterations());
    state.counters["over_dump"] = createSeconds / dumpSeconds;
    state.counters["peak_resident_MB"] = static_cast<double>(createPeak) / 1024;
    state.counters["dump_peak_resident_MB"] = static_cast<double>(dumpPeak) / 1024;
}

// Resident memory of a fresh process that opened the catalog and searched every record for a
// name near its end and for one that is not there (goal at 1,000,000 records: < 64 MB). The
// records are read, not mapped, so what the search read does not stay resident.
long residentAfterWholeCatalogSearch(const QString& directory)
{
    CatalogTable table;
    table.setDatabaseName(directory);
    table.open();
    table.setFiltered(false);
    const auto options =
        CatalogTable::LocateOption::CaseInsensitive | CatalogTable::LocateOption::PartialKey;
    const QString late = table.text(table.viewCount() - 2, CatalogColumn::Name);
    if (!table.locate(QStringLiteral("NAME"), late, options) ||
        table.locate(QStringLiteral("NAME"), QStringLiteral("spiel nicht da"), options) ||
        table.locate(QStringLiteral("PFAD"), QStringLiteral("nirgends"), options))
        throw std::runtime_error("the searches did not go as planned");
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        throw std::runtime_error("no /proc/self/status");
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    throw std::runtime_error("no VmRSS");
}

void BM_ResidentAfterWholeCatalogSearch(benchmark::State& state)
{
    const std::string dir = catalogDirectory(static_cast<int>(state.range(0))).toStdString();
    long resident = 0;
    for (auto _ : state) {
        const ProcessRun run = runProcess({"/proc/self/exe", "--resident-after-search", dir});
        resident = std::max(resident, run.peakResidentKiB);
        int report[2];
        if (pipe(report) != 0)
            throw std::runtime_error("no pipe");
        spawnAndWait({"/proc/self/exe", "--resident-after-search", dir}, report[1]);
        close(report[1]);
        char text[32] = {};
        const ssize_t got = read(report[0], text, sizeof text - 1);
        close(report[0]);
        if (got <= 0)
            throw std::runtime_error("no measurement");
        state.counters["resident_MB"] = static_cast<double>(std::atol(text)) / 1024;
    }
    state.counters["peak_resident_MB"] = static_cast<double>(resident) / 1024;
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
BENCHMARK(BM_OpenFirstRecordsThenRest)->Apply(sizes);
BENCHMARK(BM_WholeCatalogSearchLate)->Apply(sizes);
BENCHMARK(BM_MoveBy6)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_HeapPerRecord)->Apply(sizes)->Iterations(1);
BENCHMARK(BM_ResidentAfterWholeCatalogSearch)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_ToolAgainstCat)
    ->ArgsProduct({{1000, 100000, 1000000}, {0, 1, 2, 3, 4}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(BM_CreateAgainstDump)
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && std::string_view(argv[1]) == "--measure") {
        const ProcessRun run = spawnAndWait({argv + 2, argv + argc}, -1);
        std::printf("%.9f %ld\n", run.seconds, run.peakResidentKiB);
        return 0;
    }
    if (argc == 3 && std::string_view(argv[1]) == "--resident-after-search") {
        std::printf("%ld\n", residentAfterWholeCatalogSearch(QString::fromLocal8Bit(argv[2])));
        return 0;
    }
    if (argc == 4 && std::string_view(argv[1]) == "--write-catalog") {
        // The same catalog for timing commands from outside: --write-catalog RECORDS FILE.
        writeBenchCatalog(QString::fromLocal8Bit(argv[3]), std::atoi(argv[2]));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
