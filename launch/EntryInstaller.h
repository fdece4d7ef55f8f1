#pragma once

#include "platform/Disc.h"

class CurrentDirectory;
class ProgramStarter;

// An entry's installer on the disc, named by its PFAD value: its folder is entered first, so
// that the installer starts with the folder it expects as its working directory.
class EntryInstaller
{
public:
    EntryInstaller(const Disc& disc, ProgramStarter& starter, CurrentDirectory& currentDirectory);

    // Throws InOutError when the folder cannot be entered; nothing is started then. Whether
    // the start itself works is not examined, and the folder stays current.
    void start(const QString& pfad) const;

private:
    Disc m_disc;
    ProgramStarter* m_starter;
    CurrentDirectory* m_currentDirectory;
};
