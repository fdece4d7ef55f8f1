#include "app/SessionBusConnection.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstring>

namespace {

constexpr int processTimeoutMs = 30000;

// Qt keeps the connection that QDBusConnection::sessionBus() makes under this name; looking it
// up by name does not connect, so it shows whether the early connection was made.
const QString defaultSessionBus = QStringLiteral("qt_default_session_bus");

// A program's one attempt at the session bus lasts as long as the process, so each case runs
// in a process of its own: this executable, started with "--case PLATFORM".
int runCase(const char* platform)
{
    SessionBusConnection connection{QString::fromLatin1(platform)};
    connection.wait();
    const QDBusConnection made(defaultSessionBus);
    // A name that no connection has gives an object without a name.
    std::puts(made.name().isEmpty() ? "none" : made.isConnected() ? "connected" : "failed");
    return 0;
}

} // namespace

class SessionBusConnectionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A bus of the test's own, as a desktop session has.
        m_daemon.setProgram(QStringLiteral("dbus-daemon"));
        m_daemon.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"),
                               QStringLiteral("--print-address=1")});
        m_daemon.start();
        QVERIFY2(m_daemon.waitForStarted(processTimeoutMs), "dbus-daemon did not start");
        QTRY_VERIFY_WITH_TIMEOUT(m_daemon.canReadLine(), processTimeoutMs);
        m_address = QString::fromLocal8Bit(m_daemon.readLine()).trimmed();
        QVERIFY(!m_address.isEmpty());
    }

    void cleanupTestCase()
    {
        m_daemon.kill();
        m_daemon.waitForFinished(processTimeoutMs);
    }

    void connectsForTheBridge_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("bus");
        QTest::addColumn<QString>("accessibilityBus");
        QTest::addColumn<QString>("expected");

        const QString session = QStringLiteral("session");
        const QString missing = QStringLiteral("missing");
        QTest::newRow("X11") << "xcb" << session << QString() << "connected";
        QTest::newRow("Wayland") << "wayland" << session << QString() << "connected";
        QTest::newRow("no bridge on the offscreen platform")
            << "offscreen" << session << QString() << "none";
        QTest::newRow("accessibility bus named directly")
            << "xcb" << session << "unix:path=/nonexistent/at-spi"
            << "none";
        // The attempt ends, and the program goes on without a bus, as the bridge would.
        QTest::newRow("the session's bus is gone") << "xcb" << missing << QString() << "failed";
    }

    void connectsForTheBridge()
    {
        QFETCH(QString, platform);
        QFETCH(QString, bus);
        QFETCH(QString, accessibilityBus);
        QFETCH(QString, expected);

        QTemporaryDir gone;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           bus == QLatin1String("missing")
                               ? QStringLiteral("unix:path=") + gone.filePath(QStringLiteral("bus"))
                               : m_address);
        environment.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
        if (!accessibilityBus.isEmpty())
            environment.insert(QStringLiteral("AT_SPI_BUS_ADDRESS"), accessibilityBus);

        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--case"), platform});
        QVERIFY(child.waitForFinished(processTimeoutMs));
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed(), expected);
    }

private:
    QProcess m_daemon;
    QString m_address;
};

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--case") == 0)
        return runCase(argv[2]);
    SessionBusConnectionTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "SessionBusConnectionTest.moc"
