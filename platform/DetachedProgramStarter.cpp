#include "platform/DetachedProgramStarter.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace {
// xdg-open's exit code when no program handles the file's type.
constexpr int noHandlerExitCode = 3;
} // namespace

void DetachedProgramStarter::startProgram(const QString& program, const QStringList& arguments,
                                          const QStringList& environment)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (!environment.isEmpty()) {
        QProcessEnvironment added = QProcessEnvironment::systemEnvironment();
        for (const QString& entry : environment) {
            const qsizetype equals = entry.indexOf(u'=');
            added.insert(entry.left(equals), entry.mid(equals + 1));
        }
        process.setProcessEnvironment(added);
    }
    process.startDetached();
}

void DetachedProgramStarter::openDocument(const QString& file, const NoHandlerReport& noHandler)
{
    // Not detached, so that its exit code can tell that no program handles the type. The
    // process object lives until xdg-open ends; xdg-open hands the file on and returns.
    auto* process = new QProcess;
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(process, &QProcess::finished, process,
                     [process, noHandler](int exitCode, QProcess::ExitStatus status) {
                         process->deleteLater();
                         if (noHandler && status == QProcess::NormalExit &&
                             exitCode == noHandlerExitCode)
                             noHandler();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, noHandler](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart)
                             return;
                         process->deleteLater();
                         // Without xdg-open nothing opens any type.
                         if (noHandler)
                             noHandler();
                     });
    // "--" is not understood by xdg-open; a leading "-" is avoided by always passing an
    // absolute path, which the disc paths are.
    process->start(QStringLiteral("xdg-open"), {file});
}

QString DetachedProgramStarter::programPath(const QString& name) const
{
    return QStandardPaths::findExecutable(name);
}
