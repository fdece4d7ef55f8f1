#include "app/InstanceHandOver.h"
#include "platform/InstanceChannel.h"
#include "platform/InstanceLock.h"
#include "tests/support/UnexpectedWarnings.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>

namespace {

constexpr int processTimeoutMs = 30000;

QProcessEnvironment defaultEnvironment(const QString& runtime)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    return env;
}

// One user's private runtime folder and the disc folders the copies of the program run from.
class Session
{
public:
    Session() { QVERIFY(m_runtime.isValid()); }

    QString runtime() const { return m_runtime.path(); }

    // A copy of the real executable under the given name in a disc folder of its own, with an
    // engine installer that leaves a mark when it runs. No catalog: the copy asks the question.
    QString install(const QString& name)
    {
        auto disc = std::make_unique<QTemporaryDir>();
        const QString path = disc->filePath(name);
        if (!QFile::copy(QStringLiteral(VELTRANA_EXECUTABLE), path))
            return {};
        QDir(disc->path()).mkpath(QStringLiteral("Share/BDE"));
        QFile setup(disc->filePath(QStringLiteral("Share/BDE/Setup.exe")));
        setup.open(QIODevice::WriteOnly);
        setup.write("#!/bin/sh\ntouch ../../installer-ran\n");
        setup.close();
        setup.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_discs.push_back(std::move(disc));
        return path;
    }

    // What the copies started from now on find in their environment.
    QProcessEnvironment& environment() { return m_environment; }

    QProcess* start(const QString& executable,
                    QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel)
    {
        auto* process = new QProcess(&m_owner);
        process->setProcessEnvironment(m_environment);
        process->setProcessChannelMode(channels);
        process->start(executable, {});
        process->waitForStarted();
        return process;
    }

    // The process that holds the instance lock of a default title, 0 when none.
    qint64 lockHolder(const QString& title) const { return lockHolder(title, runtime()); }
    static qint64 lockHolder(const QString& title, const QString& directory)
    {
        QLockFile lock(InstanceLock::filePath(directory, title));
        qint64 pid = 0;
        QString host, app;
        if (!lock.getLockInfo(&pid, &host, &app))
            return 0;
        return pid;
    }

    static bool installerRan(const QString& executable)
    {
        return QFileInfo::exists(QFileInfo(executable).absolutePath() +
                                 QStringLiteral("/installer-ran"));
    }

    ~Session()
    {
        const auto processes = m_owner.findChildren<QProcess*>();
        for (QProcess* p : processes) {
            p->kill();
            p->waitForFinished();
        }
    }

private:
    QTemporaryDir m_runtime;
    QProcessEnvironment m_environment = defaultEnvironment(m_runtime.path());
    std::vector<std::unique_ptr<QTemporaryDir>> m_discs;
    QObject m_owner;
};

} // namespace

class InstanceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { failOnUnexpectedWarnings(); }
    void secondInstanceBringsFirstForward_data();
    void secondInstanceBringsFirstForward();
    void sameNameInAnotherFolderEnds();
    void longRuntimeFolder();
    void namesRunSideBySide_data();
    void namesRunSideBySide();
    void killedFirstLeavesNoStaleLock();
    void leftLockFile_data();
    void leftLockFile();
    void runtimeFolderMustBePrivate_data();
    void runtimeFolderMustBePrivate();
    void otherNamesStayReachableWhenOneIsKilled();
};

void InstanceTest::secondInstanceBringsFirstForward_data()
{
    QTest::addColumn<bool>("minimised");
    QTest::addColumn<bool>("modalOpen");
    QTest::newRow("minimised window is restored") << true << false;
    QTest::newRow("normal window is raised") << false << false;
    QTest::newRow("minimised window under a modal dialog") << true << true;
    QTest::newRow("modal dialog comes forward") << false << true;
}

void InstanceTest::secondInstanceBringsFirstForward()
{
    QFETCH(bool, minimised);
    QFETCH(bool, modalOpen);
    Session session;
    // This process plays the running first instance.
    const InstanceLock lock(QStringLiteral("veltrana"), session.runtime());
    QCOMPARE(lock.state(), InstanceLock::State::Held);
    InstanceChannel channel(QStringLiteral("Veltrana"));
    QVERIFY(channel.listen(session.runtime()));
    QWidget window;
    window.setWindowTitle(QStringLiteral("Veltrana"));
    if (minimised)
        window.showMinimized();
    else
        window.show();
    QCOMPARE(window.isMinimized(), minimised);
    // A question the user has not answered yet, such as the failure dialogue.
    QDialog dialog(&window);
    dialog.setObjectName(QStringLiteral("openQuestion"));
    if (modalOpen) {
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.show();
        QTRY_COMPARE(QApplication::activeModalWidget(), &dialog);
    }
    connect(&channel, &InstanceChannel::activationRequested, &window,
            [&window] { InstanceHandOver::bringForward(&window); });
    QSignalSpy requests(&channel, &InstanceChannel::activationRequested);

    const QString second = session.install(QStringLiteral("veltrana"));
    QProcess* process = session.start(second);

    QTRY_COMPARE_WITH_TIMEOUT(process->state(), QProcess::NotRunning, processTimeoutMs);
    QCOMPARE(process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(process->exitCode(), 0);
    QCOMPARE(requests.count(), 1);
    QVERIFY(!window.isMinimized());
    QVERIFY(window.isVisible());
    // The window that takes the input is the one in front.
    QTRY_COMPARE(QApplication::activeWindow(), modalOpen ? &dialog : &window);
    // Its catalog failed too, but the pending end request answered the question with no.
    QVERIFY(!Session::installerRan(second));
}

void InstanceTest::sameNameInAnotherFolderEnds()
{
    Session session;
    QProcess* first = session.start(session.install(QStringLiteral("veltrana")));
    QTRY_COMPARE_WITH_TIMEOUT(session.lockHolder(QStringLiteral("veltrana")), first->processId(),
                              processTimeoutMs);

    QProcess* second = session.start(session.install(QStringLiteral("veltrana")));

    QTRY_COMPARE_WITH_TIMEOUT(second->state(), QProcess::NotRunning, processTimeoutMs);
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(first->state(), QProcess::Running);
}

// A runtime folder whose path leaves no room in a socket address for the socket's name.
void InstanceTest::longRuntimeFolder()
{
    Session session;
    const QString runtime = session.runtime() + u'/' + QString(99 - session.runtime().size(), u'r');
    QCOMPARE(runtime.size(), 100);
    QVERIFY(QDir().mkdir(runtime));
    QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    session.environment().insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    QProcess* first = session.start(session.install(QStringLiteral("veltrana")));
    QTRY_COMPARE_WITH_TIMEOUT(Session::lockHolder(QStringLiteral("veltrana"), runtime),
                              first->processId(), processTimeoutMs);

    QProcess* second =
        session.start(session.install(QStringLiteral("veltrana")), QProcess::SeparateChannels);

    QTRY_COMPARE_WITH_TIMEOUT(second->state(), QProcess::NotRunning, processTimeoutMs);
    QCOMPARE(second->exitCode(), 0);
    // Found by the first, so it had nothing to say.
    QVERIFY(!second->readAllStandardError().contains("Sperrdatei"));
    QCOMPARE(first->state(), QProcess::Running);
}

void InstanceTest::namesRunSideBySide_data()
{
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("secondName");
    QTest::addColumn<bool>("sideBySide");
    QTest::newRow("different names") << "veltrana"
                                     << "katalog.bin" << true;
    QTest::newRow("first letter's case differs") << "veltrana"
                                                 << "Veltrana" << true;
    QTest::newRow("later letters' case differs") << "veltrana"
                                                 << "vELTRANA.x" << false;
    // The longest names a file system takes.
    const QString longName = QString(239, u'v') + u'x';
    QTest::newRow("same name of 240 characters") << longName << longName << false;
    QTest::newRow("names of 240 characters, the last differs")
        << longName << QString(longName).replace(239, 1, u'y') << true;
}

void InstanceTest::namesRunSideBySide()
{
    QFETCH(QString, firstName);
    QFETCH(QString, secondName);
    QFETCH(bool, sideBySide);
    Session session;
    QProcess* first = session.start(session.install(firstName));
    QTRY_COMPARE_WITH_TIMEOUT(session.lockHolder(firstName), first->processId(), processTimeoutMs);

    QProcess* second = session.start(session.install(secondName));

    if (sideBySide) {
        const QString title = secondName.left(secondName.indexOf(u'.'));
        QTRY_COMPARE_WITH_TIMEOUT(session.lockHolder(title), second->processId(), processTimeoutMs);
        QCOMPARE(second->state(), QProcess::Running);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(second->state(), QProcess::NotRunning, processTimeoutMs);
        QCOMPARE(second->exitCode(), 0);
    }
    QCOMPARE(first->state(), QProcess::Running);
}

void InstanceTest::killedFirstLeavesNoStaleLock()
{
    Session session;
    const QString program = session.install(QStringLiteral("veltrana"));
    QProcess* first = session.start(program);
    QTRY_COMPARE_WITH_TIMEOUT(session.lockHolder(QStringLiteral("veltrana")), first->processId(),
                              processTimeoutMs);
    first->kill(); // SIGKILL: nothing of the program runs on the way out
    QVERIFY(first->waitForFinished());

    QProcess* next = session.start(program);

    QTRY_COMPARE_WITH_TIMEOUT(session.lockHolder(QStringLiteral("veltrana")), next->processId(),
                              processTimeoutMs);
    QCOMPARE(next->state(), QProcess::Running);
}

void InstanceTest::leftLockFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("takenOver");
    QTest::addColumn<QString>("said"); // on stderr, after the lock file's path

    // What a crash while making the file leaves.
    QTest::newRow("empty") << QByteArray() << true << "";
    QTest::newRow("garbage") << QByteArray("\x7f\x45LF\x02") << true << "";
    QTest::newRow("another machine's")
        << QByteArray("4242\nveltrana\nelsewhere\n") << false
        << " gehört zu einer Instanz auf dem Rechner \u201eelsewhere\u201c.";
}

// A lock file that nobody answers for: a start takes it over when its holder is provably
// gone, and otherwise says which file keeps it out, rather than ending without a word.
void InstanceTest::leftLockFile()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, takenOver);
    QFETCH(QString, said);
    Session session;
    const QString lockFile = InstanceLock::filePath(session.runtime(), QStringLiteral("veltrana"));
    QFile file(lockFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    QProcess* start =
        session.start(session.install(QStringLiteral("veltrana")), QProcess::SeparateChannels);

    if (takenOver) {
        QTRY_COMPARE_WITH_TIMEOUT(session.lockHolder(QStringLiteral("veltrana")),
                                  start->processId(), processTimeoutMs);
        QCOMPARE(start->state(), QProcess::Running);
        // It answers later starts as the first instance does.
        QProcess* second = session.start(session.install(QStringLiteral("veltrana")));
        QTRY_COMPARE_WITH_TIMEOUT(second->state(), QProcess::NotRunning, processTimeoutMs);
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(start->state(), QProcess::Running);
    } else {
        QByteArray error;
        QTRY_VERIFY_WITH_TIMEOUT((error += start->readAllStandardError()).contains('\n'),
                                 processTimeoutMs);
        // The first line; the platform plugin may add its own after it.
        QCOMPARE(QString::fromLocal8Bit(error.left(error.indexOf('\n'))),
                 QStringLiteral("Die Sperrdatei ") + lockFile + said +
                     QStringLiteral(" Läuft sie dort nicht mehr, muss die Datei gelöscht werden."));
        // The message box waits for the user; the file stays.
        QCOMPARE(start->state(), QProcess::Running);
        QVERIFY(QFile::exists(lockFile));
    }
}

void InstanceTest::runtimeFolderMustBePrivate_data()
{
    QTest::addColumn<QString>("session");     // "unset", "open to others"
    QTest::addColumn<bool>("fallbackUsable"); // else one is there, open to others
    QTest::newRow("no session folder") << "unset" << true;
    QTest::newRow("session folder open to others") << "open to others" << true;
    QTest::newRow("no private folder at all") << "unset" << false;
}

void InstanceTest::runtimeFolderMustBePrivate()
{
    QFETCH(QString, session);
    QFETCH(bool, fallbackUsable);
    Session s;
    const QString cache = s.runtime() + QStringLiteral("/cache");
    const QString fallback = cache + QStringLiteral("/veltrana-runtime");
    if (!fallbackUsable) {
        QVERIFY(QDir().mkpath(fallback));
        QVERIFY(QFile::setPermissions(fallback, QFile::Permissions(0x7755)));
    }
    s.environment().insert(QStringLiteral("XDG_CACHE_HOME"), cache);
    if (session == u"unset") {
        s.environment().remove(QStringLiteral("XDG_RUNTIME_DIR"));
    } else {
        const QString open = s.runtime() + QStringLiteral("/open");
        QVERIFY(QDir().mkpath(open));
        QVERIFY(QFile::setPermissions(open, QFile::Permissions(0x7755)));
        s.environment().insert(QStringLiteral("XDG_RUNTIME_DIR"), open);
    }
    const QString program = s.install(QStringLiteral("veltrana"));
    QProcess* first = s.start(program, QProcess::SeparateChannels);
    if (fallbackUsable)
        QTRY_COMPARE_WITH_TIMEOUT(Session::lockHolder(QStringLiteral("veltrana"), fallback),
                                  first->processId(), processTimeoutMs);

    QProcess* second = s.start(program, QProcess::SeparateChannels);

    const QByteArray warning = "there is no private folder for its lock";
    QHash<QProcess*, QByteArray> said;
    const auto saysWarning = [&said, &warning](QProcess* p) {
        said[p] += p->readAllStandardError();
        return said[p].contains(warning);
    };
    if (fallbackUsable) {
        QTRY_COMPARE_WITH_TIMEOUT(second->state(), QProcess::NotRunning, processTimeoutMs);
        QCOMPARE(second->exitCode(), 0);
        QVERIFY(!saysWarning(first));
        QVERIFY(!saysWarning(second));
    } else {
        // The rule cannot be kept, and both copies say so.
        QTRY_VERIFY_WITH_TIMEOUT(saysWarning(first), processTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(saysWarning(second), processTimeoutMs);
        QCOMPARE(second->state(), QProcess::Running);
    }
    QCOMPARE(first->state(), QProcess::Running);
}

void InstanceTest::otherNamesStayReachableWhenOneIsKilled()
{
    Session session;
    // This process plays a running copy named "katalog"; its window is asked from now on.
    const InstanceLock lock(QStringLiteral("katalog"), session.runtime());
    QCOMPARE(lock.state(), InstanceLock::State::Held);
    InstanceChannel channel(QStringLiteral("Veltrana"));
    QVERIFY(channel.listen(session.runtime()));
    QSignalSpy requests(&channel, &InstanceChannel::activationRequested);
    // A copy under another name starts later, so its socket is the newer one, and is killed.
    QProcess* other = session.start(session.install(QStringLiteral("veltrana")));
    QTRY_COMPARE_WITH_TIMEOUT(
        InstanceChannel::candidates(session.runtime(), QStringLiteral("Veltrana")).size(), 2,
        processTimeoutMs);
    other->kill();
    QVERIFY(other->waitForFinished());

    QProcess* again = session.start(session.install(QStringLiteral("katalog")));

    QTRY_COMPARE_WITH_TIMEOUT(again->state(), QProcess::NotRunning, processTimeoutMs);
    QCOMPARE(again->exitCode(), 0);
    QCOMPARE(requests.count(), 1);
    // The killed copy's socket was cleared away on the way.
    QCOMPARE(InstanceChannel::candidates(session.runtime(), QStringLiteral("Veltrana")),
             QStringList{channel.serverPath()});
}

QTEST_MAIN(InstanceTest)
#include "InstanceTest.moc"
