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

    QProcess* start(const QString& executable)
    {
        auto* process = new QProcess(&m_owner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(executable, {});
        process->waitForStarted();
        return process;
    }

    // The process that holds the instance lock of a default title, 0 when none.
    qint64 lockHolder(const QString& title) const
    {
        QLockFile lock(runtime() + QStringLiteral("/veltrana-instance-") + title +
                       QStringLiteral(".lock"));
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
    void namesRunSideBySide_data();
    void namesRunSideBySide();
    void killedFirstLeavesNoStaleLock();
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
