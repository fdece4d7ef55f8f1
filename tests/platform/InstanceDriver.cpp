// A stand-in for a starting program in the instance tests: one process of many.
//
//   instance_driver lock DIR NAME BARRIER DELAY_MS
//       says "ready", waits at the barrier (a shared flock on the file BARRIER, which the test
//       holds exclusively until every driver waits), takes the instance lock NAME in DIR with
//       every flock() call slowed by DELAY_MS, says "held", "other" or "unavailable", and keeps
//       what it got until its input ends.
//   instance_driver flood SOCKET COUNT
//       opens COUNT connections to SOCKET that never send anything, says "connected K" with
//       the number that got through, and keeps them open until its input ends.
#include "platform/InstanceLock.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
int flockDelayMs = 0;
} // namespace

// Every flock() of this process, the lock file's own inside QLockFile included, comes here
// first: the slowed calls widen each gap between making a lock file and locking it, and
// between finding a lock file unheld and removing it.
int flock(int fd, int operation) noexcept
{
    if (flockDelayMs > 0)
        ::usleep(static_cast<useconds_t>(flockDelayMs) * 1000);
    return static_cast<int>(::syscall(SYS_flock, fd, operation));
}

namespace {

void say(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

void waitForEndOfInput()
{
    char buffer[64];
    while (::read(STDIN_FILENO, buffer, sizeof(buffer)) > 0) {
    }
}

int lock(const QString& directory, const QString& name, const QString& barrier, int delayMs)
{
    const int fd = ::open(QFile::encodeName(barrier).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 2;
    say("ready");
    if (::flock(fd, LOCK_SH) != 0)
        return 2;
    flockDelayMs = delayMs;
    const InstanceLock instance(name, directory);
    switch (instance.state()) {
    case InstanceLock::State::Held:
        say("held");
        break;
    case InstanceLock::State::OtherInstance:
        say("other");
        break;
    case InstanceLock::State::Unavailable:
        say("unavailable");
        break;
    }
    waitForEndOfInput();
    return 0;
}

int flood(const QString& socketPath, int count)
{
    // The test may have lowered its own limit, which this process inherits.
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);

    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(socketPath);
    if (size_t(path.size()) >= sizeof(address.sun_path))
        return 2;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    int connected = 0;
    for (int i = 0; i < count; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            break;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0)
            ++connected;
        else
            ::close(fd);
    }
    std::printf("connected %d\n", connected);
    std::fflush(stdout);
    waitForEndOfInput();
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 6 && args.at(1) == u"lock")
        return lock(args.at(2), args.at(3), args.at(4), args.at(5).toInt());
    if (args.size() == 4 && args.at(1) == u"flood")
        return flood(args.at(2), args.at(3).toInt());
    std::fprintf(stderr, "usage: %s lock DIR NAME BARRIER DELAY_MS | flood SOCKET COUNT\n",
                 argv[0]);
    return 2;
}
