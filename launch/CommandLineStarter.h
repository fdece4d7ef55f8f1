#pragma once

#include "platform/Disc.h"

class ProgramStarter;

// Starts a command line in the disc's notation, not waited for, result not examined and
// never through a shell. Disc paths in it are resolved on the disc; a file that runs here (the
// execute bit and an ELF image or a "#!" script) is run directly; the description viewers
// ("notepad ", "winhelp ", "write ") and every other file (an installer for the old system,
// even where the mount marks it executable) go to the desktop's opener.
class CommandLineStarter
{
public:
    CommandLineStarter(const Disc& disc, ProgramStarter& starter);

    void start(const QString& commandLine) const;

private:
    Disc m_disc;
    ProgramStarter* m_starter;
};
