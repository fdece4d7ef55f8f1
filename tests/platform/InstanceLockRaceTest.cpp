/*
 * Checks that of many processes started together exactly one gets the instance lock. Each round
 * closes a barrier file, starts the drivers, waits until all of them block on it, then opens it
 * and gathers their answers. The drivers talk through their standard output, and closing their
 * input is what lets them exit. Half of the rows first leave behind the lock file of a killed
 * holder.
 */
#include "platform/InstanceLock.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Many copies of a program started at the same instant: each is a driver process that takes
// the instance lock right after a barrier lets all of them go at once. scripts/instance-race
// runs more rounds with more processes through the environment variables below.
namespace {

constexpr int waitMs = 60000;
const QString lockName = QStringLiteral("veltrana");

// Unset, non-numeric, zero and negative values all give the fallback.
int fromEnvironment(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

// Drivers blocked at the barrier show up in /proc/locks as waiters on the barrier's inode.
int waitersOn(const QString& path)
{
    struct stat info
    {};
    // The -1 of a failure never equals a process count, so the caller's wait times out instead of
    // passing.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    // The colon and the space bound the number, so inode 567 does not match 4567 or 5678.
    const QByteArray inode = ':' + QByteArray::number(quint64(info.st_ino)) + ' ';
    int count = 0;
    const QList<QByteArray> lines = locks.readAll().split('\n');
    // The arrow marks a blocked request; the test's own exclusive lock names the same inode but
    // has none.
    for (const QByteArray& line : lines)
        count += line.contains("->") && line.contains(inode) ? 1 : 0;
    return count;
}

class Drivers
{
public:
    explicit Drivers(const QString& directory)
        : m_directory(directory)
        , m_barrier(directory + QStringLiteral("/barrier"))
    {}

    // A failed check returns from the test early, and drivers still waiting are ended here. After
    // finish() the list is empty.
    ~Drivers()
    {
        for (const auto& p : m_processes) {
            p->kill();
            p->waitForFinished();
        }
    }

    // Closes the barrier; drivers started from now on wait at it.
    bool closeBarrier()
    {
        // The flock belongs to the open file description, so a driver inheriting this descriptor
        // would keep the barrier closed after openBarrier().
        m_barrierFd =
            ::open(QFile::encodeName(m_barrier).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        return m_barrierFd >= 0 && ::flock(m_barrierFd, LOCK_EX) == 0;
    }
    void openBarrier()
    {
        if (m_barrierFd >= 0)
            ::close(m_barrierFd);
        m_barrierFd = -1;
    }

    // The returned process stays owned by this object and is gone after finish(). The driver opens
    // the barrier without creating it, so the file is made here if missing; with no exclusive lock
    // on it the driver passes straight through.
    QProcess* start(int delayMs)
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (!QFileInfo::exists(m_barrier))
            QFile(m_barrier).open(QIODevice::WriteOnly);
        process->start(
            QStringLiteral(INSTANCE_DRIVER),
            {QStringLiteral("lock"), m_directory, lockName, m_barrier, QString::number(delayMs)});
        m_processes.push_back(std::move(process));
        return m_processes.back().get();
    }

    // The lines the drivers have said so far.
    QStringList said()
    {
        QStringList lines;
        for (const auto& p : m_processes) {
            // A line can be read only once, so it is kept in m_said for later calls. An incomplete
            // line stays in the process's buffer.
            while (p->canReadLine())
                m_said[p.get()] << QString::fromUtf8(p->readLine()).trimmed();
            lines << m_said.value(p.get());
        }
        return lines;
    }

    qsizetype count(const QString& word) { return said().count(word); }
    int size() const { return int(m_processes.size()); }
    QString barrier() const { return m_barrier; }

    // Ends every driver by closing its input, so each keeps its lock until all have answered.
    bool finish()
    {
        bool clean = true;
        for (const auto& p : m_processes) {
            p->closeWriteChannel();
            // The wait stands first so that it runs for each driver, even after one has failed.
            clean = p->waitForFinished(waitMs) && p->exitCode() == 0 && clean;
        }
        m_processes.clear();
        m_said.clear();
        return clean;
    }

private:
    QString m_directory;
    QString m_barrier;
    int m_barrierFd = -1;
    std::vector<std::unique_ptr<QProcess>> m_processes;
    QHash<QProcess*, QStringList> m_said;
};

} // namespace

class InstanceLockRaceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void simultaneousStartsLeaveOneHolder_data();
    void simultaneousStartsLeaveOneHolder();
};

void InstanceLockRaceTest::simultaneousStartsLeaveOneHolder_data()
{
    QTest::addColumn<bool>("staleLock");
    QTest::addColumn<int>("delayMs");
    QTest::newRow("no lock file") << false << 0;
    QTest::newRow("lock file of a killed holder") << true << 0;
    QTest::newRow("slowed lock calls") << false << 2;
    QTest::newRow("lock file of a killed holder, slowed lock calls") << true << 2;
}

void InstanceLockRaceTest::simultaneousStartsLeaveOneHolder()
{
    QFETCH(bool, staleLock);
    QFETCH(int, delayMs);
    const int rounds = fromEnvironment("VELTRANA_RACE_ROUNDS", 2);
    const int processes = fromEnvironment("VELTRANA_RACE_PROCESSES", 20);

    QList<qsizetype> holders;
    for (int round = 0; round < rounds; ++round) {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        if (staleLock) {
            // A holder killed by SIGKILL leaves its lock file behind.
            Drivers holder(dir.path());
            QProcess* killed = holder.start(0);
            QTRY_COMPARE_WITH_TIMEOUT(holder.count(QStringLiteral("held")), 1, waitMs);
            killed->kill();
            // This also reaps the process; until then its pid would still exist and the holder
            // could pass for alive.
            QVERIFY(killed->waitForFinished(waitMs));
            QVERIFY(QFileInfo::exists(InstanceLock::filePath(dir.path(), lockName)));
        }
        Drivers drivers(dir.path());

        QVERIFY(drivers.closeBarrier());
        for (int i = 0; i < processes; ++i)
            drivers.start(delayMs);
        QTRY_COMPARE_WITH_TIMEOUT(drivers.count(QStringLiteral("ready")), processes, waitMs);
        // A driver says "ready" before it asks for the barrier, so that word alone does not show
        // it is waiting.
        QTRY_COMPARE_WITH_TIMEOUT(waitersOn(drivers.barrier()), processes, waitMs);
        drivers.openBarrier();
        // Each driver says "ready" and one answer: 20 processes give 40 lines.
        QTRY_COMPARE_WITH_TIMEOUT(drivers.said().size(), 2 * processes, waitMs);

        QCOMPARE(drivers.count(QStringLiteral("unavailable")), 0);
        // Kept rather than checked here, so that a bad round does not stop the later ones. Holders
        // of 1 and 2 give "1 of 2" and "round 2: 2" below.
        holders << drivers.count(QStringLiteral("held"));
        QCOMPARE(holders.last() + drivers.count(QStringLiteral("other")), processes);
        QVERIFY(drivers.finish());
    }

    const qsizetype exactlyOne = holders.count(1);
    QStringList others;
    for (qsizetype round = 0; round < holders.size(); ++round) {
        if (holders.at(round) != 1)
            others << QStringLiteral("round %1: %2").arg(round + 1).arg(holders.at(round));
    }
    qInfo("rounds with exactly one holder: %lld of %d (%d processes each)%s",
          static_cast<long long>(exactlyOne), rounds, processes,
          others.isEmpty() ? "" : qPrintable(QStringLiteral("; holders in ") + others.join(u", ")));
    QCOMPARE(exactlyOne, qsizetype(rounds));
}

QTEST_GUILESS_MAIN(InstanceLockRaceTest)
#include "InstanceLockRaceTest.moc"
