// Run under an X server: xvfb-run -a veltrana_startup_bench --benchmark_repetitions=5
//     --benchmark_report_aggregates_only=true
//
// Process start to a shown main window: the time from starting a program until the X server
// maps its first top-level window, for the real executable on a catalog of 1,000,000 records
// and for a bare Qt window program, in turn. The catalog is opened before the main window
// shows, so its opening is part of the figure.
//
// BM_StartupFromImage does the same for the catalog inside a disc image (an .iso made by
// genisoimage, a .bin/.cue by the project's raw writer) against the same catalog in a folder,
// one after the other in each iteration.
//
// Also: veltrana_startup_bench --make-catalog DIR    writes the catalog into DIR
//       veltrana_startup_bench --once PROGRAM [ARG...] starts it, waits for its window, ends it
#include "generators/dbasewriter/StampedCatalog.h"
#include "generators/imagewriter/RawImageWriter.h"

#include <QByteArray>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <vector>
#include <xcb/damage.h>
#include <xcb/xcb.h>

namespace {

constexpr int records = 1'000'000;

void makeCatalog(const QString& directory)
{
    QDir().mkpath(directory);
    writeProgrammCatalog(directory + QStringLiteral("/programm.DBF"), records);
}

QString catalogDirectory()
{
    static QTemporaryDir root;
    static bool made = false;
    if (!made) {
        makeCatalog(root.path());
        made = true;
    }
    return root.path();
}

// When a program's window came on the screen, in seconds from its start.
struct Showing
{
    double mapped = 0; // the X server mapped it
    double drawn = 0;  // and the program then drew into it for the first time
};

// Watches the X server for the top-level windows that programs create, map and draw into.
// Every window made on the screen's root gets a damage object as it is created, so its first
// drawing is seen however soon it follows the mapping.
class WindowWatch
{
public:
    WindowWatch()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            throw std::runtime_error("no X display (run under xvfb-run)");
        const xcb_query_extension_reply_t* damage =
            xcb_get_extension_data(m_connection, &xcb_damage_id);
        if (!damage || !damage->present)
            throw std::runtime_error("the X server has no DAMAGE extension");
        m_damageEvent = damage->first_event;
        free(xcb_damage_query_version_reply(m_connection,
                                            xcb_damage_query_version(m_connection,
                                                                     XCB_DAMAGE_MAJOR_VERSION,
                                                                     XCB_DAMAGE_MINOR_VERSION),
                                            nullptr));
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, screen->root, XCB_CW_EVENT_MASK, &mask);
        const char name[] = "_NET_WM_PID";
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, sizeof name - 1, name), nullptr);
        if (!atom)
            throw std::runtime_error("no _NET_WM_PID atom");
        m_pidAtom = atom->atom;
        free(atom);
    }
    ~WindowWatch()
    {
        forgetWindows();
        xcb_disconnect(m_connection);
    }
    WindowWatch(const WindowWatch&) = delete;
    WindowWatch& operator=(const WindowWatch&) = delete;

    // Waits until a window of the process that is not a pop-up is mapped and drawn into;
    // false after the timeout. Qt names the process of each of its windows.
    bool waitForWindow(pid_t pid, std::chrono::steady_clock::time_point start,
                       std::chrono::milliseconds timeout, Showing& showing)
    {
        const auto end = start + timeout;
        const auto since = [start] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        };
        xcb_window_t shown = XCB_WINDOW_NONE;
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                const auto type = event->response_type & 0x7F;
                if (type == XCB_CREATE_NOTIFY) {
                    const auto* create = reinterpret_cast<xcb_create_notify_event_t*>(event);
                    if (!create->override_redirect)
                        watchDrawing(create->window);
                } else if (type == XCB_MAP_NOTIFY && shown == XCB_WINDOW_NONE) {
                    const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                    if (!map->override_redirect && windowPid(map->window) == pid) {
                        shown = map->window;
                        showing.mapped = since();
                    }
                } else if (type == m_damageEvent + XCB_DAMAGE_NOTIFY) {
                    const auto* damage = reinterpret_cast<xcb_damage_notify_event_t*>(event);
                    if (shown != XCB_WINDOW_NONE && damage->drawable == shown) {
                        showing.drawn = since();
                        free(event);
                        return true;
                    }
                }
                free(event);
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0 || xcb_connection_has_error(m_connection))
                return false;
            pollfd fd = {xcb_get_file_descriptor(m_connection), POLLIN, 0};
            poll(&fd, 1, static_cast<int>(left.count()));
        }
    }

    // Events and damage objects of earlier programs' windows.
    void drain()
    {
        forgetWindows();
        xcb_flush(m_connection);
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection))
            free(event);
    }

private:
    void watchDrawing(xcb_window_t window)
    {
        const xcb_damage_damage_t damage = xcb_generate_id(m_connection);
        xcb_damage_create(m_connection, damage, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        xcb_flush(m_connection);
        m_damages.push_back(damage);
    }

    void forgetWindows()
    {
        // A window that has gone took its damage object with it; the error is not waited for.
        for (const xcb_damage_damage_t damage : m_damages)
            xcb_damage_destroy(m_connection, damage);
        m_damages.clear();
    }

    pid_t windowPid(xcb_window_t window)
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        pid_t pid = -1;
        if (reply && xcb_get_property_value_length(reply) == 4)
            pid = static_cast<pid_t>(*static_cast<const uint32_t*>(xcb_get_property_value(reply)));
        free(reply);
        return pid;
    }

    xcb_connection_t* m_connection;
    xcb_atom_t m_pidAtom = XCB_ATOM_NONE;
    uint8_t m_damageEvent = 0;
    std::vector<xcb_damage_damage_t> m_damages;
};

// The programs run as in a desktop session, which has a private runtime folder in memory
// (XDG_RUNTIME_DIR): without one, the instance lock falls back on a folder on disk and waits
// for the disk to take it, which a session never does. They show their windows on the X
// server whatever platform this program was given (the tests run under "offscreen"). The
// environment is otherwise this program's.
std::vector<std::string> sessionEnvironment()
{
    static QTemporaryDir runtime(QDir(QStringLiteral("/dev/shm")).exists()
                                     ? QStringLiteral("/dev/shm/veltrana-bench-XXXXXX")
                                     : QDir::tempPath() + QStringLiteral("/veltrana-bench-XXXXXX"));
    std::vector<std::string> environment;
    for (char** variable = environ; *variable; ++variable) {
        const std::string_view text(*variable);
        if (!text.starts_with("XDG_RUNTIME_DIR=") && !text.starts_with("QT_QPA_PLATFORM="))
            environment.emplace_back(*variable);
    }
    environment.push_back("XDG_RUNTIME_DIR=" + runtime.path().toStdString());
    environment.push_back("QT_QPA_PLATFORM=xcb");
    return environment;
}

std::vector<char*> pointersTo(const std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (const std::string& s : strings)
        pointers.push_back(const_cast<char*>(s.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

// From starting the program to its first window on the screen; the program is then ended.
Showing timeToWindow(WindowWatch& watch, const std::vector<std::string>& command)
{
    static const std::vector<std::string> environment = sessionEnvironment();
    const std::vector<char*> argv = pointersTo(command);
    const std::vector<char*> envp = pointersTo(environment);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    watch.drain();
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        throw std::runtime_error("cannot start " + command.front());
    posix_spawn_file_actions_destroy(&actions);
    Showing showing;
    const bool shown = watch.waitForWindow(pid, start, std::chrono::seconds(20), showing);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!shown)
        throw std::runtime_error(command.front() + " showed no window");
    return showing;
}

// Which moment of the showing a benchmark times.
enum class Stage { Mapped, Drawn };

double secondsTo(const Showing& showing, Stage stage)
{
    return stage == Stage::Mapped ? showing.mapped : showing.drawn;
}

// Starts `measured` and `reference` one after the other in each iteration, so that both see
// the same load (each once before, for the page cache and the libraries); the iteration's time
// is measured's. Counters: NAME_ms, reference's mean time, and over_NAME, the mean ratio.
void timeInPairs(benchmark::State& state, const std::vector<std::string>& measured,
                 const std::vector<std::string>& reference, const std::string& name, Stage stage)
{
    WindowWatch watch;
    timeToWindow(watch, measured);
    timeToWindow(watch, reference);
    double referenceTotal = 0;
    double ratioTotal = 0;
    for (auto _ : state) {
        const double referenceSeconds = secondsTo(timeToWindow(watch, reference), stage);
        const double seconds = secondsTo(timeToWindow(watch, measured), stage);
        state.SetIterationTime(seconds);
        referenceTotal += referenceSeconds;
        ratioTotal += seconds / referenceSeconds;
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters[name + "_ms"] = 1000 * referenceTotal / n;
    state.counters["over_" + name] = ratioTotal / n;
}

// The executable on the catalog and the bare window, one after the other in each iteration
// so that both see the same load; the iteration's time is the executable's, until the window
// is mapped (ShownWindow) or until the program has drawn into it (DrawnWindow). A window
// shows its content only once it is drawn; the bare window loads its font only then.
void BM_StartupToShownWindow(benchmark::State& state)
{
    const std::string directory = catalogDirectory().toStdString();
    timeInPairs(state, {VELTRANA_EXECUTABLE, directory}, {VELTRANA_BARE_WINDOW}, "bare_window",
                Stage::Mapped);
}

BENCHMARK(BM_StartupToShownWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_StartupToDrawnWindow(benchmark::State& state)
{
    const std::string directory = catalogDirectory().toStdString();
    timeInPairs(state, {VELTRANA_EXECUTABLE, directory}, {VELTRANA_BARE_WINDOW}, "bare_window",
                Stage::Drawn);
}

BENCHMARK(BM_StartupToDrawnWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// The catalog folder as disc images beside it: disc.iso and disc.bin/disc.cue (MODE1/2352).
QString imageOf(const char* kind)
{
    static QTemporaryDir root;
    static bool made = false;
    if (!made) {
        const QString iso = root.filePath(QStringLiteral("disc.iso"));
        QProcess genisoimage;
        genisoimage.start(QStringLiteral("genisoimage"),
                          {QStringLiteral("-quiet"), QStringLiteral("-J"), QStringLiteral("-R"),
                           QStringLiteral("-o"), iso, catalogDirectory()});
        if (!genisoimage.waitForFinished(-1) || genisoimage.exitCode() != 0)
            throw std::runtime_error("genisoimage failed");
        if (!RawImageWriter::write(iso, root.filePath(QStringLiteral("disc.bin")),
                                   root.filePath(QStringLiteral("disc.cue")),
                                   RawImageWriter::Mode::Mode1))
            throw std::runtime_error("cannot write the raw image");
        made = true;
    }
    return root.filePath(QString::fromLatin1(kind));
}

// Argument 0: the .iso, 1: the .cue of the .bin. The iteration's time is the image's; the
// counter over_folder is the mean ratio to the folder's start in the same iteration.
void BM_StartupFromImage(benchmark::State& state)
{
    const std::string folder = catalogDirectory().toStdString();
    const std::string image = imageOf(state.range(0) == 0 ? "disc.iso" : "disc.cue").toStdString();
    timeInPairs(state, {VELTRANA_EXECUTABLE, image}, {VELTRANA_EXECUTABLE, folder}, "folder",
                Stage::Mapped);
}

BENCHMARK(BM_StartupFromImage)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string_view(argv[1]) == "--make-catalog") {
        makeCatalog(QString::fromLocal8Bit(argv[2]));
        return 0;
    }
    if (argc > 2 && std::string_view(argv[1]) == "--once") {
        WindowWatch watch;
        const Showing showing = timeToWindow(watch, {argv + 2, argv + argc});
        std::printf("%.1f ms mapped, %.1f ms drawn\n", 1000 * showing.mapped, 1000 * showing.drawn);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
