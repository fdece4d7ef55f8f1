#pragma once

#include "platform/Disc.h"

class CurrentDirectory;
class ProgramStarter;

// The database engine's installer on the disc: its folder is entered first, so that the
// installer starts with the folder it expects as its working directory.
class EngineInstaller
{
public:
    EngineInstaller(const Disc& disc, ProgramStarter& starter, CurrentDirectory& currentDirectory);

    // Throws InOutError when the folder cannot be entered; nothing is started then. Whether
    // the start itself works is not examined.
    void start() const;

private:
    Disc m_disc;
    ProgramStarter* m_starter;
    CurrentDirectory* m_currentDirectory;
};
