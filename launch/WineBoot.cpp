/*
 * Runs wineboot asynchronously and reports its end through finished(). start() clears the way and
 * launches the process; its signals gather output and lead to end(), which cleans up after a
 * failure or cancellation before it emits the result. m_creating, set in start(), decides whether
 * that cleanup may delete the prefix. Failures before the launch bypass end(), so nothing is
 * deleted for them.
 */
#include "launch/WineBoot.h"

#include "launch/PrivateFolder.h"
#include "platform/TreeRemoval.h"

#include <QFileInfo>
#include <QProcessEnvironment>

namespace {
// Enough for the last lines; the rest of what Wine prints is of no use in a report.
constexpr qsizetype outputKept = 16 * 1024;
constexpr int serverStopMilliseconds = 10000;
} // namespace

WineBoot::WineBoot(const QString& wineboot, const QString& wineserver, const WinePrefix& prefix,
                   QObject* parent)
    : QObject(parent)
    , m_wineserver(wineserver)
    , m_prefix(prefix)
{
    QProcessEnvironment added = QProcessEnvironment::systemEnvironment();
    added.insert(QStringLiteral("WINEPREFIX"), prefix.path());
    m_process.setProcessEnvironment(added);
    m_process.setProgram(wineboot);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardInputFile(QProcess::nullDevice());
    connect(&m_process, &QProcess::readyRead, this, &WineBoot::collectOutput);
    connect(&m_process, &QProcess::finished, this,
            [this](int exitCode, QProcess::ExitStatus status) {
                // Output may still be unread when the process ends, and a failure's last lines
                // matter most.
                collectOutput();
                // Checked first, because a killed wineboot also counts as a crash and would be
                // reported as Failed.
                if (m_cancelled)
                    end(Result::Cancelled);
                else if (status != QProcess::NormalExit || exitCode != 0 ||
                         m_prefix.state() != WinePrefix::State::Ready)
                    end(Result::Failed);
                else
                    end(Result::Succeeded);
            });
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // Other errors, such as the crash that kill() causes, are followed by QProcess::finished;
        // a failed start is not, so it must end here.
        if (error != QProcess::FailedToStart)
            return;
        m_output += m_process.errorString().toUtf8() + '\n';
        end(Result::Failed);
    });
}

WineBoot::~WineBoot()
{
    if (m_process.state() != QProcess::NotRunning) {
        // Without this, the wait below would deliver finished to the handler and run end() during
        // destruction.
        m_process.disconnect(this);
        m_process.kill();
        m_process.waitForFinished();
    }
}

void WineBoot::start()
{
    // A half prefix of an earlier try would keep Wine from making drive C:.
    m_creating = m_prefix.state() != WinePrefix::State::Outdated;
    // Only a missing or unfinished prefix passes: removeUnfinished() refuses a Ready one, which
    // ends in Failed with the prefix untouched.
    if (m_creating && !m_prefix.removeUnfinished()) {
        m_output = "cannot remove " + m_prefix.path().toUtf8() + '\n';
        // Queued, so that finished() is not emitted from inside start(); the call is dropped if
        // this object goes first.
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT finished(Result::Failed); }, Qt::QueuedConnection);
        return;
    }
    // Wine makes the prefix's folder, but not those above it.
    const QString parent = QFileInfo(m_prefix.path()).path();
    if (!PrivateFolder::make(parent)) {
        m_output = "cannot make " + parent.toUtf8() + '\n';
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT finished(Result::Failed); }, Qt::QueuedConnection);
        return;
    }
    // The state is read again here: after an unfinished prefix was removed it is Missing, which
    // gives "-i".
    m_process.setArguments(m_prefix.bootArguments());
    m_timer.start();
    m_process.start();
}

void WineBoot::cancel()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_cancelled = true;
    m_process.kill();
}

QString WineBoot::lastLines() const
{
    QList<QByteArray> lines = m_output.trimmed().split('\n');
    if (lines.size() > keptLines)
        lines = lines.mid(lines.size() - keptLines);
    return QString::fromUtf8(lines.join('\n'));
}

void WineBoot::collectOutput()
{
    m_output += m_process.readAll();
    // The cut may fall inside a line, so the oldest kept line can be incomplete.
    if (m_output.size() > outputKept)
        m_output = m_output.right(outputKept);
}

void WineBoot::end(Result result)
{
    if (result != Result::Succeeded) {
        // The server would go on writing into the prefix that is about to go.
        stopServer();
        if (m_creating)
            TreeRemoval::remove(m_prefix.path()); // it was not there before
    }
    Q_EMIT finished(result);
}

void WineBoot::stopServer()
{
    if (m_wineserver.isEmpty())
        return;
    QProcess server;
    // The same WINEPREFIX makes "-k" reach this prefix's server. The wait blocks for up to 10
    // seconds, since the prefix may be deleted next.
    server.setProcessEnvironment(m_process.processEnvironment());
    server.setProcessChannelMode(QProcess::MergedChannels);
    server.start(m_wineserver, {QStringLiteral("-k")});
    server.waitForFinished(serverStopMilliseconds);
}
