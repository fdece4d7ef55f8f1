/*
 * Places the prefix under the data folder and points its drive D: at the disc. prepare() can be
 * repeated: a link that already fits is kept, any other is replaced.
 */
#include "launch/WineLaunch.h"

#include "launch/PrivateFolder.h"

#include <QFile>
#include <QFileInfo>

WineLaunch::WineLaunch(const QString& dataFolder)
    : m_dataFolder(dataFolder)
{}

QString WineLaunch::prefix() const
{
    return m_dataFolder + QStringLiteral("/wine");
}

QStringList WineLaunch::environment() const
{
    return {QStringLiteral("WINEPREFIX=") + prefix()};
}

bool WineLaunch::prepare(const QString& discFolder, QString* failedPath) const
{
    const QString devices = prefix() + QStringLiteral("/dosdevices");
    if (!PrivateFolder::make(devices)) {
        *failedPath = devices;
        return false;
    }
    const QString driveD = devices + QStringLiteral("/d:");
    const QFileInfo link(driveD);
    if (link.isSymLink() && link.symLinkTarget() == discFolder)
        return true;
    // exists() misses a dangling link, so isSymLink() is asked too. Removing a link leaves its
    // target alone.
    if ((link.isSymLink() || link.exists()) && !QFile::remove(driveD)) {
        *failedPath = driveD;
        return false;
    }
    if (!QFile::link(discFolder, driveD)) {
        *failedPath = driveD;
        return false;
    }
    return true;
}
