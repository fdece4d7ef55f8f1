#include "launch/DiscPrograms.h"

#include "launch/CommandLine.h"
#include "launch/DiscPath.h"
#include "launch/DosBoxLaunch.h"
#include "launch/HostFileStarter.h"
#include "launch/WineLaunch.h"
#include "platform/CurrentDirectory.h"
#include "platform/InOutError.h"
#include "platform/ProgramStarter.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>

DiscPrograms::DiscPrograms(const Disc& disc, ProgramStarter& starter,
                           CurrentDirectory& currentDirectory)
    : m_disc(disc)
    , m_starter(&starter)
    , m_currentDirectory(&currentDirectory)
{}

void DiscPrograms::startEngineInstaller() const
{
    const QString letter = m_disc.driveLetter();
    enterFolder(DiscPath::engineInstallerDirectory(letter), DiscVolume::Contents::Everything);
    HostFileStarter(*m_starter).start(m_disc.hostPath(DiscPath::engineInstallerPath(letter)));
}

QString DiscPrograms::findDescription(const QString& verz) const
{
    const QString letter = m_disc.driveLetter();
    const QString basePath = DiscPath::descriptionBasePath(letter, verz);
    enterFolder(DiscPath::textsDirectory(letter), DiscVolume::Contents::EntryOnly);
    for (const QString& extension : DiscPath::descriptionExtensions()) {
        const QString file = basePath + extension;
        if (m_disc.fileExists(file))
            return m_disc.hostPath(file);
    }
    return {};
}

// ---- Installers of the old systems: DOSBox and Wine ----

DiscPrograms::InstallerStart DiscPrograms::startInstaller(const Installer& installer,
                                                          QString* failedPath) const
{
    const QString letter = m_disc.driveLetter();
    enterFolder(DiscPath::installerDirectory(letter, installer.pfad),
                DiscVolume::Contents::Everything);
    const CommandLine line(DiscPath::installerPath(letter, installer.pfad));
    const QString hostFile = m_disc.hostPath(line.program());
    if (hostFile.isEmpty() || !QFileInfo(hostFile).isFile())
        return InstallerStart::NoProgram; // like the old starter, nothing is reported
    const bool oldSystem = installer.system >= 1 && installer.system <= 3;
    if (!oldSystem || HostFileStarter::runsHere(hostFile)) {
        HostFileStarter(*m_starter).start(hostFile, line.arguments());
        return InstallerStart::Started;
    }
    return startOldSystemInstaller(installer, line, failedPath);
}

DiscPrograms::InstallerStart DiscPrograms::startOldSystemInstaller(const Installer& installer,
                                                                   const CommandLine& line,
                                                                   QString* failedPath) const
{
    // The program as the catalog names it ("E:\PROGS\ABC\SETUP.EXE" on the disc's own drive
    // letter); in DOSBox and Wine the disc is D:.
    const QString onDisc = line.program().mid(m_disc.driveLetter().size() + 1);
    const QString argumentText = line.argumentText();
    if (installer.system == 1) {
        const QString dosbox = m_starter->programPath(QStringLiteral("dosbox"));
        if (dosbox.isEmpty())
            return InstallerStart::DosBoxMissing;
        const qsizetype cut = std::max(onDisc.lastIndexOf(u'\\'), onDisc.lastIndexOf(u':'));
        DosBoxLaunch launch(installer.dataFolder);
        // DOSBox mounts an image itself, the whole disc as it is; a raw image through its cue
        // sheet.
        const QString location = m_disc.rootFolder();
        if (QFileInfo(location).isDir())
            launch.setDisc(DosBoxLaunch::DiscKind::Folder, location);
        else
            launch.setDisc(DosBoxLaunch::DiscKind::Image, cueSheetOf(location));
        launch.setCurrentFolder(onDisc.left(cut + 1));
        launch.setProgram(onDisc);
        launch.setArguments(argumentText);
        launch.setTitle(installer.name);
        if (!launch.prepare(failedPath))
            return InstallerStart::NoDataFolder;
        m_starter->startProgram(dosbox, launch.arguments(), {});
        return InstallerStart::Started;
    }
    const QString wine = m_starter->programPath(QStringLiteral("wine"));
    if (wine.isEmpty())
        return InstallerStart::WineMissing;
    const WineLaunch launch(installer.dataFolder);
    // Wine's D: is a folder: the disc's own, or for an image the private copy of it that the
    // installer's folder was just extracted into.
    const QString location = m_disc.rootFolder();
    const QString driveD = QFileInfo(location).isDir()
                               ? location
                               : m_disc.realPath(m_disc.driveLetter() + QStringLiteral(":\\"),
                                                 DiscVolume::Contents::EntryOnly);
    if (driveD.isEmpty() || !launch.prepare(driveD, failedPath))
        return InstallerStart::NoDataFolder;
    // Without a folder, PFAD names a file in the folder made current: the disc's root.
    QString fromRoot = onDisc;
    while (fromRoot.startsWith(u'\\'))
        fromRoot.remove(0, 1);
    QStringList arguments{QStringLiteral("D:\\") + fromRoot};
    arguments += line.arguments();
    m_starter->startProgram(wine, arguments, launch.environment());
    return InstallerStart::Started;
}

QString DiscPrograms::cueSheetOf(const QString& image)
{
    const QFileInfo info(image);
    if (info.suffix().compare(QLatin1String("bin"), Qt::CaseInsensitive) != 0)
        return image;
    const QString sheet = info.completeBaseName() + QStringLiteral(".cue");
    const QStringList names = info.dir().entryList(QDir::Files);
    for (const QString& name : names) {
        if (name.compare(sheet, Qt::CaseInsensitive) == 0)
            return info.dir().filePath(name);
    }
    return image;
}

void DiscPrograms::enterFolder(const QString& discFolder, DiscVolume::Contents contents) const
{
    const QString path = m_disc.realPath(discFolder, contents);
    if (path.isEmpty() && !m_disc.nominalHostPath(discFolder).isEmpty()) {
        // A folder that leads out of the disc fails as a missing one would in chdir().
        const QString parent = m_disc.hostPath(parentFolder(discFolder));
        const bool parentExists = !parent.isEmpty() && QFileInfo(parent).isDir();
        throw InOutError(CurrentDirectory::errorCodeFor(
            ENOENT,
            parentExists ? CurrentDirectory::Parent::Exists : CurrentDirectory::Parent::Missing));
    }
    m_currentDirectory->set(path);
}

QString DiscPrograms::parentFolder(const QString& discFolder)
{
    QString folder = discFolder;
    while (folder.endsWith(u'\\') || folder.endsWith(u'/'))
        folder.chop(1);
    const qsizetype cut = std::max(folder.lastIndexOf(u'\\'), folder.lastIndexOf(u'/'));
    return cut < 0 ? folder.left(2) : folder.left(cut);
}
