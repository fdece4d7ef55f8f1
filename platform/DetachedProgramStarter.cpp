/*
 * Runs other programs through QProcess in three ways. A plain start is detached and forgotten. A
 * logged start writes the command line to the log, lets the program append its output, and adds a
 * last line on how it ended before the caller is told. Opening a document leaves the choice of
 * program to xdg-open and reports failures only. The last two return at once and learn of the end
 * through signals, so they need a running event loop.
 */
#include "platform/DetachedProgramStarter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <memory>

namespace {

void addEnvironment(QProcess& process, const QStringList& environment)
{
    // With nothing set on it, the process simply inherits this program's environment.
    if (environment.isEmpty())
        return;
    // The environment set on a process replaces the inherited one, so the entries go on top of a
    // copy; one with an existing name overrides it.
    QProcessEnvironment added = QProcessEnvironment::systemEnvironment();
    for (const QString& entry : environment) {
        // Only the first "=" separates: "OPTS=a=b" sets OPTS to "a=b".
        const qsizetype equals = entry.indexOf(u'=');
        added.insert(entry.left(equals), entry.mid(equals + 1));
    }
    process.setProcessEnvironment(added);
}

// The log is the user's alone: installers print paths and sometimes serial numbers.
bool writeLog(const QString& logFile, QIODevice::OpenMode mode, const QByteArray& text)
{
    QFile file(logFile);
    if (!file.open(QIODevice::WriteOnly | mode))
        return false;
    // Narrowed before the text is written, and again on every later write.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return file.write(text) == text.size();
}

// The quotes only help whoever reads the log; the process gets its arguments as a list, without
// them.
QByteArray commandText(const QString& program, const QStringList& arguments)
{
    QStringList words{program};
    for (const QString& argument : arguments)
        words << (argument.contains(u' ') ? u'"' + argument + u'"' : argument);
    return "veltrana: " + words.join(u' ').toUtf8() + '\n';
}

QByteArray endingText(const ProgramStarter::Ending& ending, const QString& error)
{
    // One decimal: 12345 ms is written as "12.3".
    const QByteArray seconds =
        QByteArray::number(double(ending.runningMilliseconds) / 1000, 'f', 1);
    switch (ending.how) {
    case ProgramStarter::Ending::How::Exited:
        return "veltrana: exit status " + QByteArray::number(ending.exitCode) + " after " +
               seconds + " s\n";
    case ProgramStarter::Ending::How::Crashed:
        return "veltrana: ended abnormally after " + seconds + " s\n";
    case ProgramStarter::Ending::How::FailedToStart:
        return "veltrana: cannot be started: " + error.toUtf8() + '\n';
    }
    return {};
}

} // namespace

void DetachedProgramStarter::startProgram(const QString& program, const QStringList& arguments,
                                          const QStringList& environment)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    addEnvironment(process, environment);
    // The local object may go when this returns, as a detached program does not depend on it.
    process.startDetached();
}

void DetachedProgramStarter::startLogged(const QString& program, const QStringList& arguments,
                                         const QStringList& environment, const QString& logFile,
                                         const EndReport& ended)
{
    // Truncating drops the log of an earlier run; everything after this line appends.
    writeLog(logFile, QIODevice::Truncate, commandText(program, arguments));
    // Not detached, so that its end can be told; the object lives until the program ends.
    auto* process = new QProcess;
    process->setProgram(program);
    process->setArguments(arguments);
    addEnvironment(*process, environment);
    process->setStandardInputFile(QProcess::nullDevice());
    // Append keeps the command line written above, and puts output and errors into the log in the
    // order they are written.
    process->setStandardOutputFile(logFile, QIODevice::Append);
    process->setStandardErrorFile(logFile, QIODevice::Append);
    // Shared, because each connection below holds its own copy of the lambda and all must read the
    // same timer.
    auto timer = std::make_shared<QElapsedTimer>();
    const auto finish = [process, timer, logFile, ended](ProgramStarter::Ending ending) {
        // Deleted later, not here: this runs inside one of the object's own signals, and
        // errorString() is still needed below.
        process->deleteLater();
        ending.runningMilliseconds = timer->elapsed();
        writeLog(logFile, QIODevice::Append, endingText(ending, process->errorString()));
        // Called last, so that a report that reads the log finds the ending in it.
        if (ended)
            ended(ending);
    };
    QObject::connect(
        process, &QProcess::finished, process, [finish](int exitCode, QProcess::ExitStatus status) {
            // The 0 is a placeholder for the running time, which finish fills in.
            finish({status == QProcess::NormalExit ? Ending::How::Exited : Ending::How::Crashed,
                    exitCode, 0});
        });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [finish](QProcess::ProcessError error) {
                         // A program that never started emits no finished(), so it is handled
                         // here. A crash emits both signals and is left to finished(); otherwise
                         // the ending would be logged and reported twice.
                         if (error == QProcess::FailedToStart)
                             finish({Ending::How::FailedToStart, -1, 0});
                     });
    // Started before the process, since a failed start also reads the elapsed time.
    timer->start();
    process->start();
}

void DetachedProgramStarter::openDocument(const QString& file, const OpenerFailure& failed)
{
    // Not detached, so that its exit code can tell whether the file was opened. The process
    // object lives until xdg-open ends; xdg-open hands the file on and returns.
    auto* process = new QProcess;
    // Messages of xdg-open appear in this program's own output instead of collecting unread in the
    // process object.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(process, &QProcess::finished, process,
                     [process, failed](int exitCode, QProcess::ExitStatus status) {
                         process->deleteLater();
                         if (!failed)
                             return;
                         // After an abnormal end the exit code means nothing, so -1 stands in for
                         // it; exit code 0 calls nothing.
                         if (status != QProcess::NormalExit)
                             failed(-1);
                         else if (exitCode != 0)
                             failed(exitCode);
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, failed](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart)
                             return;
                         process->deleteLater();
                         if (failed)
                             failed(-1); // without xdg-open nothing opens any type
                     });
    // "--" is not understood by xdg-open; a leading "-" is avoided by always passing an
    // absolute path, which the disc paths are.
    process->start(QStringLiteral("xdg-open"), {file});
}

QString DetachedProgramStarter::programPath(const QString& name) const
{
    // Searches the folders in PATH; empty when no such executable is found.
    return QStandardPaths::findExecutable(name);
}
