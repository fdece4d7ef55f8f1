/*
 * Turns catalog values into running programs. A start first resolves its folder through Disc and
 * makes it current, so a folder that fails throws before anything runs. startInstaller() then
 * splits the catalog's command line and picks the host, the desktop's opener, DOSBox or Wine from
 * the file, the entry's system and the header. The DOS and Windows branches check what they need
 * and return a reason instead of starting when it is lacking. Host, DOSBox and Wine starts meet in
 * startLogged(). The process's current directory is shared state that a call leaves changed.
 */
#include "launch/DiscPrograms.h"

#include "launch/CommandLine.h"
#include "launch/DiscPath.h"
#include "launch/DosBoxLaunch.h"
#include "launch/ExecutableHeader.h"
#include "launch/HostFileStarter.h"
#include "launch/ImageMount.h"
#include "launch/StartLogs.h"
#include "launch/WineLaunch.h"
#include "launch/WinePrefix.h"
#include "platform/CurrentDirectory.h"
#include "platform/InOutError.h"
#include "platform/ProgramStarter.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cerrno>

// The disc is held by value, the starter and the current directory by pointer, so those two must
// outlive this object.
DiscPrograms::DiscPrograms(const Disc& disc, ProgramStarter& starter,
                           CurrentDirectory& currentDirectory)
    : m_disc(disc)
    , m_wineInf(WinePrefix::installedWineInf())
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
        // Existence is asked before hostPath(), which on an image copies the file out, so only the
        // file that is returned is extracted. With both a .txt and a .hlp present, the .txt wins.
        if (m_disc.fileExists(file))
            return m_disc.hostPath(file);
    }
    return {};
}

// ---- Installers of the old systems: DOSBox and Wine ----

void DiscPrograms::setWine(const WineInstallation& installation, const QString& wineInf)
{
    // Both values are read at each Windows start, so new ones count from the next startInstaller()
    // call.
    m_wineInstallation = installation;
    m_wineInf = wineInf;
}

DiscPrograms::InstallerStart DiscPrograms::startInstaller(const Installer& installer,
                                                          QString* failedPath) const
{
    const QString letter = m_disc.driveLetter();
    enterFolder(DiscPath::installerDirectory(letter, installer.pfad),
                DiscVolume::Contents::Everything);
    // The drive goes in front before the line is split, because onDriveD() later cuts exactly that
    // letter and colon off program().
    const CommandLine line(DiscPath::installerPath(letter, installer.pfad));
    const QString hostFile = m_disc.hostPath(line.program());
    // The installer's folder is already current here and stays so, whatever is returned from now
    // on.
    if (hostFile.isEmpty() || !QFileInfo(hostFile).isFile())
        return InstallerStart::NoProgram; // like the old starter, nothing is reported
    // This test precedes the system's, so a file that runs here starts directly even when the
    // catalog lists it under DOS or Windows.
    if (HostFileStarter::runsHere(hostFile)) {
        startLogged(Runner::Host, installer, hostFile, line.arguments(), {});
        return InstallerStart::Started;
    }
    if (installer.system == System::Other) {
        // Started from this branch brings no log and no call of installer.ended.
        HostFileStarter(*m_starter).start(hostFile, line.arguments()); // the desktop's opener
        return InstallerStart::Started;
    }
    // Windows entries hold DOS programs too (a DOS setup for a Windows program); DOSBox runs
    // those, Wine does not.
    const ExecutableHeader::Format format = installer.system == System::Dos
                                                ? ExecutableHeader::Format::Dos
                                                : ExecutableHeader::formatOf(hostFile);
    // A DOS entry has Dos set without a look at its header; a Windows entry gets here only when
    // its header says so.
    if (format == ExecutableHeader::Format::Dos)
        return startDosInstaller(installer, line, failedPath);
    return startWindowsInstaller(installer, line, format, failedPath);
}

DiscPrograms::InstallerStart DiscPrograms::startDosInstaller(const Installer& installer,
                                                             const CommandLine& line,
                                                             QString* failedPath) const
{
    const QString dosbox = m_starter->programPath(QStringLiteral("dosbox"));
    if (dosbox.isEmpty())
        return InstallerStart::DosBoxMissing;
    // Tested before prepare(), which rewrites the one dosbox.conf that the sessions share. The
    // count covers only starts that pass the same pointer: a new Installer brings a counter of its
    // own at 0.
    if (*installer.runningDosBoxes > 0)
        return InstallerStart::DosBoxStillRunning;
    const QString onDisc = onDriveD(line);
    // "\PROGS\ABC\SETUP.EXE" gives the folder "\PROGS\ABC\", which config() trims to "cd
    // \PROGS\ABC"; "\SETUP.EXE" gives "\", the root.
    const qsizetype cut = std::max(onDisc.lastIndexOf(u'\\'), onDisc.lastIndexOf(u':'));
    DosBoxLaunch launch(installer.dataFolder);
    // DOSBox mounts an image itself, the whole disc as it is; a raw image through its cue
    // sheet.
    if (m_disc.isImage())
        launch.setDisc(DosBoxLaunch::DiscKind::Image, m_disc.imageFile());
    else
        launch.setDisc(DosBoxLaunch::DiscKind::Folder, m_disc.location());
    launch.setCurrentFolder(onDisc.left(cut + 1));
    launch.setProgram(onDisc);
    launch.setArguments(line.argumentText());
    launch.setTitle(installer.name);
    // The configuration is written here from the values set above, so a setter called later would
    // not reach DOSBox.
    if (!launch.prepare(failedPath))
        return InstallerStart::NoDataFolder;
    startLogged(Runner::DosBox, installer, dosbox, launch.arguments(), {});
    return InstallerStart::Started;
}

DiscPrograms::InstallerStart DiscPrograms::startWindowsInstaller(const Installer& installer,
                                                                 const CommandLine& line,
                                                                 ExecutableHeader::Format format,
                                                                 QString* failedPath) const
{
    const QString wine = m_starter->programPath(QStringLiteral("wine"));
    if (wine.isEmpty())
        return InstallerStart::WineMissing;
    // Only these two formats need the 32-bit half; any other goes on with 64-bit Wine alone.
    if ((format == ExecutableHeader::Format::Windows16 ||
         format == ExecutableHeader::Format::Windows32) &&
        m_wineInstallation.lacksThirtyTwoBit())
        return InstallerStart::ThirtyTwoBitWineMissing;
    const WineLaunch launch(installer.dataFolder);
    // Checked before the disc, so a caller that has dealt with WineNeedsSetup can still get
    // DiscNeedsCopy from its next call.
    if (WinePrefix(launch.prefix(), m_wineInf).state() != WinePrefix::State::Ready)
        return InstallerStart::WineNeedsSetup;
    bool needsCopy = false;
    const QString driveD = wineDriveD(installer.imageMount, &needsCopy);
    // The path is empty in this case too, so the flag must be tested first to tell a copy still to
    // be made from a failure.
    if (needsCopy)
        return InstallerStart::DiscNeedsCopy;
    if (driveD.isEmpty() || !launch.prepare(driveD, failedPath))
        return InstallerStart::NoDataFolder;
    // Without a folder, PFAD names a file in the folder made current: the disc's root.
    QString fromRoot = onDriveD(line);
    // The backslash is supplied by "D:\" below: "\PROGS\ABC\SETUP.EXE" becomes
    // "PROGS\ABC\SETUP.EXE" and then "D:\PROGS\ABC\SETUP.EXE".
    while (fromRoot.startsWith(u'\\'))
        fromRoot.remove(0, 1);
    QStringList arguments{QStringLiteral("D:\\") + fromRoot};
    arguments += line.arguments();
    startLogged(Runner::Wine, installer, wine, arguments, launch.environment());
    return InstallerStart::Started;
}

// `needsCopy` is written only on the way to a copy, so the caller must pass it in as false.
QString DiscPrograms::wineDriveD(ImageMount* imageMount, bool* needsCopy) const
{
    // Installers read the rest of their disc (..\DATA, the other disks' folders): an image
    // is mounted whole where the desktop can, else copied whole, once.
    if (!m_disc.isImage())
        return m_disc.location();
    // Only an ISO image is offered for mounting; other images, and an ISO whose mount point comes
    // back empty, fall through to the copy.
    if (imageMount && m_disc.medium() == Disc::Medium::IsoImage) {
        const QString mounted = imageMount->mountPoint(m_disc.imageFile());
        if (!mounted.isEmpty())
            return mounted;
    }
    const QString root = m_disc.driveLetter() + QStringLiteral(":\\");
    *needsCopy = m_disc.needsCopy(root, DiscVolume::Contents::Everything);
    return *needsCopy ? QString() : m_disc.realPath(root, DiscVolume::Contents::Everything);
}

// Cuts by the letter's length plus the colon: two characters from "E:\SETUP.EXE", one when the
// letter is empty.
QString DiscPrograms::onDriveD(const CommandLine& line) const
{
    // The program as the catalog names it ("E:\PROGS\ABC\SETUP.EXE" on the disc's own drive
    // letter); in DOSBox and Wine the disc is D:.
    return line.program().mid(m_disc.driveLetter().size() + 1);
}

void DiscPrograms::startLogged(Runner runner, const Installer& installer, const QString& program,
                               const QStringList& arguments, const QStringList& environment) const
{
    static const QHash<Runner, QString> names{{Runner::Host, QStringLiteral("installer")},
                                              {Runner::DosBox, QStringLiteral("dosbox")},
                                              {Runner::Wine, QStringLiteral("wine")}};
    const QString log =
        StartLogs(installer.logFolder).create(names.value(runner), QDateTime::currentDateTime());
    if (log.isEmpty()) {
        // Without a log the program still runs; only its output is lost.
        m_starter->startProgram(program, arguments, environment);
        return;
    }
    // The handler below runs after this call may have returned, so it holds copies: the caller's
    // Installer can be gone by then, and the shared pointer keeps the counter alive.
    std::shared_ptr<int> running = installer.runningDosBoxes;
    // Counted before the start, so that the handler's decrement finds its increment however soon
    // the session ends.
    if (runner == Runner::DosBox)
        ++*running;
    const InstallerEnded ended = installer.ended;
    m_starter->startLogged(program, arguments, environment, log,
                           [runner, running, ended, log](const ProgramStarter::Ending& ending) {
                               // The count drops before `ended` is called, so a callback that
                               // starts the next DOS installer is not refused because of this
                               // session.
                               if (runner == Runner::DosBox)
                                   --*running;
                               if (ended)
                                   ended(runner, ending, log);
                           });
}

void DiscPrograms::enterFolder(const QString& discFolder, DiscVolume::Contents contents) const
{
    const QString path = m_disc.realPath(discFolder, contents);
    // An empty real path with a nominal one means the folder has a place on this disc but does not
    // resolve inside it. When both are empty, the empty path is left to set().
    if (path.isEmpty() && !m_disc.nominalHostPath(discFolder).isEmpty()) {
        // A folder that leads out of the disc fails as a missing one would in chdir().
        const QString parent = m_disc.hostPath(parentFolder(discFolder));
        // The parent decides the error code, since errorCodeFor() is told whether only the last
        // folder is missing or the path above it too.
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
    // Trailing separators go first, or the cut would find them and return the folder itself:
    // "E:\Share\BDE\" becomes "E:\Share\BDE", then "E:\Share". For "E:\" no separator is left and
    // the result is "E:".
    while (folder.endsWith(u'\\') || folder.endsWith(u'/'))
        folder.chop(1);
    const qsizetype cut = std::max(folder.lastIndexOf(u'\\'), folder.lastIndexOf(u'/'));
    return cut < 0 ? folder.left(2) : folder.left(cut);
}
