#include "platform/ExecutablePath.h"

#include <QCoreApplication>
#include <QFileInfo>

QString ExecutablePath::current()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString ExecutablePath::defaultTitle(const QString& executablePath)
{
    // A backslash is an ordinary character in a POSIX file name, so only '/' separates.
    const qsizetype cut = executablePath.lastIndexOf(u'/');
    QString name = executablePath.mid(cut + 1);
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    if (name.isEmpty())
        return name;
    return name.left(1) + name.mid(1).toLower();
}
