#pragma once

#include "platform/Disc.h"

#include <QString>

class CommandLine;
class CurrentDirectory;
class ProgramStarter;

// The programs started from the disc: the database engine's installer, an entry's installer
// (named by its PFAD value) and the desktop's opener for an entry's description text (named by
// its VERZ value). Each enters a folder of the disc first, which the started program inherits as
// its working directory and which stays current afterwards. Whether a start works is not examined.
class DiscPrograms
{
public:
    DiscPrograms(const Disc& disc, ProgramStarter& starter, CurrentDirectory& currentDirectory);

    // An entry's installer as the catalog names it, for the system it was written for.
    struct Installer
    {
        QString pfad;
        int system = 0;     // SYSTEM: 1 DOS, 2 Windows 3.1, 3 Windows 95/98, others
        QString name;       // NAME: heads the DOS session
        QString dataFolder; // the program's own data folder ($XDG_DATA_HOME/veltrana)
    };
    enum class InstallerStart { Started, NoProgram, DosBoxMissing, WineMissing, NoDataFolder };

    // Both throw InOutError when the installer's folder cannot be entered, and ExtractionError
    // when on an image it exists but cannot be copied out; nothing is started then. A folder
    // that leads out of the disc fails as a missing one.
    void startEngineInstaller() const;
    // Starts the entry's installer by its system: a program that runs here starts
    // directly; a DOS installer runs in DOSBox, a Windows one in Wine (each found on PATH),
    // with the disc as drive D: and the installer's folder current there; anything else goes
    // to the desktop's opener. Says what happened; with NoDataFolder, `failedPath` names the
    // folder or file of the data folder that could not be made.
    InstallerStart startInstaller(const Installer& installer, QString* failedPath) const;

    // Makes the texts folder current (throws InOutError when it cannot be entered) and returns
    // the host path of the first description file that exists, or an empty string; throws
    // ExtractionError when that file is on an image and cannot be copied out.
    QString findDescription(const QString& verz) const;

private:
    InstallerStart startOldSystemInstaller(const Installer& installer, const CommandLine& line,
                                           QString* failedPath) const;
    // An installer's folder is taken with everything below it (on an image, all of it is
    // extracted); the texts folder alone.
    void enterFolder(const QString& discFolder, DiscVolume::Contents contents) const;
    // The cue sheet beside a raw .bin image (DOSBox mounts raw images by their sheet); any
    // other image as it is.
    static QString cueSheetOf(const QString& image);
    static QString parentFolder(const QString& discFolder);

    Disc m_disc;
    ProgramStarter* m_starter;
    CurrentDirectory* m_currentDirectory;
};
