#include "platform/InstanceChannel.h"

#include "platform/InstanceLock.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <future>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

// Runs the blocking client in a thread of its own, so this thread's event loop serves the
// channel meanwhile.
static InstanceChannel::Lookup lookUp(const QString& title, const QString& directory,
                                      int timeoutMs = 5000)
{
    auto result = std::async(std::launch::async, [title, directory, timeoutMs] {
        return InstanceChannel::requestActivation(title, directory, timeoutMs);
    });
    while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return result.get();
}

// Dates a socket back, so that the channels' order does not hang on the clock's resolution.
static bool makeOlder(const QString& path, int seconds)
{
    struct stat info
    {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    timespec times[2] = {info.st_atim, info.st_mtim};
    times[1].tv_sec -= seconds;
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// Sends raw bytes and waits until the channel has dropped or answered the connection.
static QByteArray sendRaw(const QString& path, const QByteArray& bytes)
{
    auto result = std::async(std::launch::async, [path, bytes] {
        QLocalSocket socket;
        socket.connectToServer(path);
        if (!socket.waitForConnected(2000))
            return QByteArray("no connection");
        socket.write(bytes);
        socket.waitForBytesWritten(2000);
        QByteArray answer;
        while (socket.state() == QLocalSocket::ConnectedState && socket.waitForReadyRead(3000))
            answer += socket.readAll();
        return answer + socket.readAll();
    });
    while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return result.get();
}

class InstanceChannelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lookupByTitle_data();
    void lookupByTitle();
    void malformedMessagesAreDropped_data();
    void malformedMessagesAreDropped();
    void everyInstanceAnswersNewestFirst();
    void deadInstancesAreSkipped_data();
    void deadInstancesAreSkipped();
    void lateListenerIsFoundWithinTheTime();
    void lockIsPerNameWithRegardToCase();
};

void InstanceChannelTest::lookupByTitle_data()
{
    QTest::addColumn<QString>("asked");
    QTest::addColumn<bool>("found");
    QTest::newRow("same title") << "Veltrana" << true;
    QTest::newRow("case ignored") << "VELTRANA" << true;
    QTest::newRow("other title") << "Katalog" << false;
}

void InstanceChannelTest::lookupByTitle()
{
    QFETCH(QString, asked);
    QFETCH(bool, found);
    QTemporaryDir dir;
    InstanceChannel channel(QStringLiteral("Veltrana"));
    QVERIFY(channel.listen(dir.path()));
    QSignalSpy spy(&channel, &InstanceChannel::activationRequested);

    // A lookup that finds nothing waits for a late listener; a short time keeps the test fast.
    const InstanceChannel::Lookup result = lookUp(asked, dir.path(), found ? 5000 : 300);

    QCOMPARE(result == InstanceChannel::Lookup::Found, found);
    QCOMPARE(spy.count(), found ? 1 : 0);
}

void InstanceChannelTest::malformedMessagesAreDropped_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("garbage line") << QByteArray("hello\n");
    QTest::newRow("no verb") << QByteArray("Veltrana\n");
    QTest::newRow("empty line") << QByteArray("\n");
    QTest::newRow("title with more") << QByteArray("activate Veltrana x\n");
    QTest::newRow("invalid utf-8") << QByteArray("activate Veltran\xff\n");
    QTest::newRow("oversized") << QByteArray(100000, 'a');
    QTest::newRow("no line end") << QByteArray("activate Veltrana");
    QTest::newRow("nul byte") << QByteArray("activate Velt\0rana\n", 19);
}

void InstanceChannelTest::malformedMessagesAreDropped()
{
    QFETCH(QByteArray, message);
    QTemporaryDir dir;
    InstanceChannel channel(QStringLiteral("Veltrana"));
    QVERIFY(channel.listen(dir.path()));
    QSignalSpy spy(&channel, &InstanceChannel::activationRequested);

    const QByteArray answer = sendRaw(channel.serverPath(), message);

    QCOMPARE(answer, QByteArray());
    QCOMPARE(spy.count(), 0);
    // The channel goes on serving.
    QVERIFY(lookUp(QStringLiteral("Veltrana"), dir.path()) == InstanceChannel::Lookup::Found);
    QCOMPARE(spy.count(), 1);
}

void InstanceChannelTest::everyInstanceAnswersNewestFirst()
{
    QTemporaryDir dir;
    // Copies of the program under other file names each hold a lock of their own and answer.
    InstanceChannel older(QStringLiteral("Veltrana"));
    auto newer = std::make_unique<InstanceChannel>(QStringLiteral("VELTRANA"));
    QVERIFY(older.listen(dir.path()));
    QVERIFY(newer->listen(dir.path()));
    QVERIFY(makeOlder(older.serverPath(), 10));
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    QCOMPARE(QFileInfo(older.serverPath()).permissions() & others, QFile::Permissions());
    QCOMPARE(QFileInfo(newer->serverPath()).permissions() & others, QFile::Permissions());
    QCOMPARE(InstanceChannel::candidates(dir.path(), QStringLiteral("veltrana")),
             QStringList({newer->serverPath(), older.serverPath()}));
    QSignalSpy olderSpy(&older, &InstanceChannel::activationRequested);
    QSignalSpy newerSpy(newer.get(), &InstanceChannel::activationRequested);

    QVERIFY(lookUp(QStringLiteral("Veltrana"), dir.path()) == InstanceChannel::Lookup::Found);
    QCOMPARE(newerSpy.count(), 1);
    QCOMPARE(olderSpy.count(), 0);

    // The newer one ends; the older one is still reachable.
    newer.reset();
    QVERIFY(lookUp(QStringLiteral("Veltrana"), dir.path()) == InstanceChannel::Lookup::Found);
    QCOMPARE(olderSpy.count(), 1);

    QVERIFY(!InstanceChannel(QStringLiteral("Veltrana")).listen(QString()));
    QVERIFY(lookUp(QStringLiteral("Veltrana"), QString()) == InstanceChannel::Lookup::NotFound);
}

void InstanceChannelTest::deadInstancesAreSkipped_data()
{
    QTest::addColumn<qint64>("pid");
    QTest::addColumn<bool>("kindOfSocket"); // else a plain file in a socket's place
    QTest::addColumn<bool>("removed");
    // No process can carry the largest id; a killed instance's socket looks like this.
    QTest::newRow("socket of a dead process") << qint64(0x7fffffff) << true << true;
    QTest::newRow("plain file of a dead process") << qint64(0x7fffffff) << false << true;
    QTest::newRow("refusing socket of a live process")
        << QCoreApplication::applicationPid() << true << false;
}

void InstanceChannelTest::deadInstancesAreSkipped()
{
    QFETCH(qint64, pid);
    QFETCH(bool, kindOfSocket);
    QFETCH(bool, removed);
    QTemporaryDir dir;
    InstanceChannel running(QStringLiteral("Veltrana"));
    QVERIFY(running.listen(dir.path()));
    QVERIFY(makeOlder(running.serverPath(), 10));
    const QString leftover =
        InstanceChannel::socketPath(dir.path(), QStringLiteral("Veltrana"), pid, 99);
    if (kindOfSocket) {
        // Bound, but nobody listens: what a process killed with SIGKILL leaves behind.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(leftover);
        QVERIFY(size_t(name.size()) < sizeof(address.sun_path));
        std::copy(name.begin(), name.end(), address.sun_path);
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ::close(fd);
    } else {
        QFile file(leftover);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QCOMPARE(InstanceChannel::candidates(dir.path(), QStringLiteral("Veltrana")).first(), leftover);
    QSignalSpy spy(&running, &InstanceChannel::activationRequested);

    QVERIFY(lookUp(QStringLiteral("Veltrana"), dir.path()) == InstanceChannel::Lookup::Found);

    QCOMPARE(spy.count(), 1);
    QCOMPARE(QFileInfo::exists(leftover), !removed);
}

void InstanceChannelTest::lateListenerIsFoundWithinTheTime()
{
    // The running instance holds its lock a moment before it listens.
    QTemporaryDir dir;
    InstanceChannel late(QStringLiteral("Veltrana"));
    QSignalSpy spy(&late, &InstanceChannel::activationRequested);
    QTimer::singleShot(200, &late, [&late, &dir] { late.listen(dir.path()); });

    QVERIFY(lookUp(QStringLiteral("Veltrana"), dir.path()) == InstanceChannel::Lookup::Found);

    QCOMPARE(spy.count(), 1);
}

void InstanceChannelTest::lockIsPerNameWithRegardToCase()
{
    QTemporaryDir dir;
    {
        const InstanceLock first(QStringLiteral("veltrana"), dir.path());
        QCOMPARE(first.state(), InstanceLock::State::Held);
        const InstanceLock again(QStringLiteral("veltrana"), dir.path());
        QCOMPARE(again.state(), InstanceLock::State::OtherInstance);
        const InstanceLock capital(QStringLiteral("Veltrana"), dir.path());
        QCOMPARE(capital.state(), InstanceLock::State::Held);
    }
    const InstanceLock afterRelease(QStringLiteral("veltrana"), dir.path());
    QCOMPARE(afterRelease.state(), InstanceLock::State::Held);
    const InstanceLock noRuntimeFolder(QStringLiteral("veltrana"), QString());
    QCOMPARE(noRuntimeFolder.state(), InstanceLock::State::Unavailable);
}

QTEST_GUILESS_MAIN(InstanceChannelTest)
#include "InstanceChannelTest.moc"
