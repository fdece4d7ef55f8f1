#include "launch/DiscPath.h"

#include <algorithm>

QString DiscPath::engineInstallerDirectory(const QString& driveLetter)
{
    return driveLetter + QStringLiteral(":\\Share\\BDE\\");
}

QString DiscPath::engineInstallerCommand(const QString& driveLetter)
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
    const qsizetype cut = std::max(pfad.lastIndexOf(u'\\'), pfad.lastIndexOf(u':'));
    return driveLetter + u':' + pfad.left(cut + 1);
}

QString DiscPath::installerPath(const QString& driveLetter, const QString& pfad)
{
    return driveLetter + u':' + pfad;
}

const QList<DiscPath::Viewer>& DiscPath::viewers()
{
    static const QList<Viewer> table = {
        {QStringLiteral(".txt"), QStringLiteral("notepad")},
        {QStringLiteral(".hlp"), QStringLiteral("winhelp")},
        {QStringLiteral(".wri"), QStringLiteral("write")},
    };
    return table;
}

QString DiscPath::viewerCommand(const Viewer& viewer, const QString& descriptionBasePath)
{
    return viewer.program + u' ' + descriptionBasePath + viewer.extension;
}

bool DiscPath::isViewer(const QString& program)
{
    const QList<Viewer>& all = viewers();
    return std::any_of(all.cbegin(), all.cend(), [&program](const Viewer& viewer) {
        return viewer.program.compare(program, Qt::CaseInsensitive) == 0;
    });
}
