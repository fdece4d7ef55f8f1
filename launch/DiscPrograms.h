#pragma once

#include "platform/Disc.h"

#include <QString>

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

    // Both throw InOutError when the installer's folder cannot be entered; nothing is started
    // then. A folder that leads out of the disc fails as a missing one.
    void startEngineInstaller() const;
    void startInstaller(const QString& pfad) const;

    // Makes the texts folder current (throws InOutError when it cannot be entered) and hands
    // the first description file that exists (a plain text, a help file or a word-processor
    // document) to the desktop's opener. When none does, nothing happens.
    void openDescription(const QString& verz) const;

private:
    // An installer's folder is taken with everything below it (on an image, all of it is
    // extracted); the texts folder alone.
    void enterFolder(const QString& discFolder, DiscVolume::Contents contents) const;
    static QString parentFolder(const QString& discFolder);

    Disc m_disc;
    ProgramStarter* m_starter;
    CurrentDirectory* m_currentDirectory;
};
