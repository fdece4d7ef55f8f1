/*
 * Tells from two loader files whether Wine lacks its 32-bit half: wine64 is executable and wine is
 * not.
 */
#include "launch/WineInstallation.h"

#include <QFileInfo>

WineInstallation::WineInstallation(const QString& loaderFolder)
    : m_loaderFolder(loaderFolder)
{}

bool WineInstallation::lacksThirtyTwoBit() const
{
    return QFileInfo(m_loaderFolder + QStringLiteral("/wine64")).isExecutable() &&
           !QFileInfo(m_loaderFolder + QStringLiteral("/wine")).isExecutable();
}
