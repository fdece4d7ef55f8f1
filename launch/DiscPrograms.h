#pragma once

#include "disc/Disc.h"
#include "launch/ExecutableHeader.h"
#include "launch/WineInstallation.h"
#include "platform/ProgramStarter.h"

#include <QString>

#include <functional>
#include <memory>

class CommandLine;
class ImageMount;
class CurrentDirectory;
class ProgramStarter;

// The programs started from the disc: the database engine's installer, an entry's installer
// (named by its PFAD value) and the desktop's opener for an entry's description text (named by
// its VERZ value). Each enters a folder of the disc first, which the started program inherits as
// its working directory and which stays current afterwards. An installer's output goes to a log
// of its own and its end is reported; the other starts are not examined.
class DiscPrograms
{
public:
    DiscPrograms(const Disc& disc, ProgramStarter& starter, CurrentDirectory& currentDirectory);

    // What ran an installer: the host itself, DOSBox or Wine.
    enum class Runner { Host, DosBox, Wine };
    // Called when a started installer has ended, with its log.
    using InstallerEnded = std::function<void(Runner runner, const ProgramStarter::Ending& ending,
                                              const QString& logFile)>;

    // The system an installer was written for, as the catalog's SYSTEM names it; Other for
    // any system but these three.
    enum class System { Other, Dos, Windows31, Windows95 };

    // An entry's installer as the catalog names it, for the system it was written for.
    struct Installer
    {
        QString pfad;
        System system = System::Other;
        QString name;       // NAME: heads the DOS session
        QString dataFolder; // the program's own data folder ($XDG_DATA_HOME/veltrana)
        QString logFolder;  // where each start's output goes ($XDG_STATE_HOME/veltrana)
        // DOSBox sessions of this program that still run: two on one drive C: lose files.
        std::shared_ptr<int> runningDosBoxes = std::make_shared<int>(0);
        InstallerEnded ended;
        // Mounts an .iso for Wine's drive D: where the desktop can; nullptr to copy it.
        ImageMount* imageMount = nullptr;
    };
    enum class InstallerStart {
        Started,
        NoProgram,
        DosBoxMissing,
        WineMissing,
        NoDataFolder,
        DosBoxStillRunning,      // nothing started: a session of ours still uses drive C:
        ThirtyTwoBitWineMissing, // a 16- or 32-bit Windows program, only 64-bit Wine here
        WineNeedsSetup,          // the prefix must be made or updated first (WineBoot)
        DiscNeedsCopy,           // Wine's drive D: must first be copied out of the image
    };

    // Both throw InOutError when the installer's folder cannot be entered, and ExtractionError
    // when on an image it exists but cannot be copied out; nothing is started then. A folder
    // that leads out of the disc fails as a missing one.
    void startEngineInstaller() const;
    // Starts the entry's installer by its system and its header: a program that runs here
    // starts directly; a DOS installer (or a DOS program on a Windows entry) runs in DOSBox, a
    // Windows one in Wine (each found on PATH), with the whole disc as drive D: and the
    // installer's folder current there; anything else goes to the desktop's opener. Says what
    // happened, and what must happen first (WineNeedsSetup, DiscNeedsCopy) before a second
    // call can start it; with NoDataFolder, `failedPath` names the folder or file of the data
    // folder that could not be made.
    InstallerStart startInstaller(const Installer& installer, QString* failedPath) const;

    // Makes the texts folder current (throws InOutError when it cannot be entered) and returns
    // the host path of the first description file that exists, or an empty string; throws
    // ExtractionError when that file is on an image and cannot be copied out.
    QString findDescription(const QString& verz) const;

    // The Wine this machine has (64-bit alone, or both halves) and its setup file, whose
    // stamp tells an outdated prefix; the installed ones unless a test sets others.
    void setWine(const WineInstallation& installation, const QString& wineInf);

private:
    InstallerStart startDosInstaller(const Installer& installer, const CommandLine& line,
                                     QString* failedPath) const;
    InstallerStart startWindowsInstaller(const Installer& installer, const CommandLine& line,
                                         ExecutableHeader::Format format,
                                         QString* failedPath) const;
    // Wine's drive D: for the disc: its folder, the image mounted, or the copy of the whole
    // image; empty with `needsCopy` set when that copy must be made first.
    QString wineDriveD(ImageMount* imageMount, bool* needsCopy) const;
    // The installer's path on drive D: from the drive's root ("\PROGS\ABC\SETUP.EXE").
    QString onDriveD(const CommandLine& line) const;
    void startLogged(Runner runner, const Installer& installer, const QString& program,
                     const QStringList& arguments, const QStringList& environment) const;
    // An installer's folder is taken with everything below it (on an image, all of it is
    // extracted); the texts folder alone.
    void enterFolder(const QString& discFolder, DiscVolume::Contents contents) const;
    static QString parentFolder(const QString& discFolder);

    Disc m_disc;
    WineInstallation m_wineInstallation;
    QString m_wineInf;
    ProgramStarter* m_starter;
    CurrentDirectory* m_currentDirectory;
};
