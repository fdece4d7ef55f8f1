/*
 * Chooses the path of each new start log and prunes the folder beforehand; the log file itself is
 * not created here. Age is judged by the time in the name, not by the file's modification time.
 */
#include "launch/StartLogs.h"

#include "launch/PrivateFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
const QString namePrefix = QStringLiteral("start-");
const QString nameSuffix = QStringLiteral(".log");
} // namespace

StartLogs::StartLogs(const QString& folder)
    : m_folder(folder)
{}

QString StartLogs::defaultFolder()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // The XDG base directory rules have a relative path ignored, as if the variable were unset.
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/veltrana");
}

QString StartLogs::create(const QString& program, const QDateTime& time) const
{
    if (!PrivateFolder::make(m_folder))
        return {};
    removeOldest();
    // Names sort by time; the program's name is kept to letters so that no name of the disc's
    // reaches the file system.
    QString name = program;
    name.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")));
    const QString stem = namePrefix + time.toString(QStringLiteral("yyyyMMdd-HHmmss-zzz-")) + name;
    QString path = m_folder + u'/' + stem + nameSuffix;
    // exists() follows links and is false for a dangling one, hence isSymLink(). A taken name gets
    // "-2", then "-3".
    for (int n = 2; QFileInfo(path).exists() || QFileInfo(path).isSymLink(); ++n)
        path = m_folder + u'/' + stem + u'-' + QString::number(n) + nameSuffix;
    return path;
}

void StartLogs::removeOldest() const
{
    QDir folder(m_folder);
    const QStringList logs =
        folder.entryList({namePrefix + u'*' + nameSuffix}, QDir::Files | QDir::System, QDir::Name);
    // Leaves room for the new log: of 12 logs, indexes 0 to 2 go and 9 stay.
    for (qsizetype i = 0; i + kept - 1 < logs.size(); ++i)
        folder.remove(logs[i]);
}
