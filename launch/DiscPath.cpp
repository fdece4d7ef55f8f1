/*
 * Pure string building that never touches the disc: a fixed or catalog-given path is joined to the
 * drive letter, and callers resolve the result through Disc.
 */
#include "launch/DiscPath.h"

#include <algorithm>

QString DiscPath::engineInstallerDirectory(const QString& driveLetter)
{
    return driveLetter + QStringLiteral(":\\Share\\BDE\\");
}

QString DiscPath::engineInstallerPath(const QString& driveLetter)
{
    return driveLetter + QStringLiteral(":\\Share\\BDE\\Setup.exe");
}

QString DiscPath::screenshot(const QString& driveLetter, const QString& verz)
{
    return driveLetter + QStringLiteral(":\\share\\Screens\\") + verz + QStringLiteral(".gif");
}

QString DiscPath::textsDirectory(const QString& driveLetter)
{
    return driveLetter + QStringLiteral(":\\share\\Texte");
}

QString DiscPath::descriptionBasePath(const QString& driveLetter, const QString& verz)
{
    return driveLetter + QStringLiteral(":\\share\\Texte\\") + verz;
}

QString DiscPath::installerDirectory(const QString& driveLetter, const QString& pfad)
{
    // A separator that is not found counts as -1, so without one left(0) adds nothing and "E:"
    // alone comes back. "\PROGS\ABC\SETUP.EXE" has its last backslash at 10, and left(11) gives
    // "E:\PROGS\ABC\".
    const qsizetype cut = std::max(pfad.lastIndexOf(u'\\'), pfad.lastIndexOf(u':'));
    return driveLetter + u':' + pfad.left(cut + 1);
}

QString DiscPath::installerPath(const QString& driveLetter, const QString& pfad)
{
    return driveLetter + u':' + pfad;
}

const QStringList& DiscPath::descriptionExtensions()
{
    static const QStringList extensions = {QStringLiteral(".txt"), QStringLiteral(".hlp"),
                                           QStringLiteral(".wri")};
    return extensions;
}
