#include "platform/InstanceChannel.h"

#include "platform/InstanceLock.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <future>
#include <thread>

// Runs the blocking client in a thread of its own, so this thread's event loop serves the
// channel meanwhile.
static InstanceChannel::Lookup lookUp(const QString& title, const QString& directory)
{
    auto result = std::async(std::launch::async, [title, directory] {
        return InstanceChannel::requestActivation(title, directory, 2000);
    });
    while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return result.get();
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
    void channelIsOwnerOnlyAndNotTakenOver();
    void leftoverSocketFileIsReplaced();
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

    const InstanceChannel::Lookup result = lookUp(asked, dir.path());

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

    const QByteArray answer =
        sendRaw(InstanceChannel::socketPath(dir.path(), QStringLiteral("Veltrana")), message);

    QCOMPARE(answer, QByteArray());
    QCOMPARE(spy.count(), 0);
    // The channel goes on serving.
    QVERIFY(lookUp(QStringLiteral("Veltrana"), dir.path()) == InstanceChannel::Lookup::Found);
    QCOMPARE(spy.count(), 1);
}

void InstanceChannelTest::channelIsOwnerOnlyAndNotTakenOver()
{
    QTemporaryDir dir;
    InstanceChannel first(QStringLiteral("Veltrana"));
    QVERIFY(first.listen(dir.path()));
    const QFileInfo socket(InstanceChannel::socketPath(dir.path(), QStringLiteral("veltrana")));
    QVERIFY(socket.exists());
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    QCOMPARE(socket.permissions() & others, QFile::Permissions());

    // A second window with the same title (a copy under another name) leaves it alone.
    InstanceChannel second(QStringLiteral("VELTRANA"));
    QVERIFY(!second.listen(dir.path()));
    QSignalSpy spy(&first, &InstanceChannel::activationRequested);
    QVERIFY(lookUp(QStringLiteral("Veltrana"), dir.path()) == InstanceChannel::Lookup::Found);
    QCOMPARE(spy.count(), 1);

    QVERIFY(!InstanceChannel(QStringLiteral("Veltrana")).listen(QString()));
    QVERIFY(lookUp(QStringLiteral("Veltrana"), QString()) == InstanceChannel::Lookup::NotFound);
}

void InstanceChannelTest::leftoverSocketFileIsReplaced()
{
    QTemporaryDir dir;
    const QString path = InstanceChannel::socketPath(dir.path(), QStringLiteral("Veltrana"));
    {
        QFile leftover(path);
        QVERIFY(leftover.open(QIODevice::WriteOnly)); // what a killed instance leaves behind
    }
    QVERIFY(lookUp(QStringLiteral("Veltrana"), dir.path()) == InstanceChannel::Lookup::NotFound);
    InstanceChannel channel(QStringLiteral("Veltrana"));
    QVERIFY(channel.listen(dir.path()));
    QVERIFY(lookUp(QStringLiteral("Veltrana"), dir.path()) == InstanceChannel::Lookup::Found);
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
