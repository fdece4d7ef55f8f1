#pragma once

#include "platform/Disc.h"

class ProgramStarter;

// Starts a command line in the disc's notation, not waited for, result not examined and
// never through a shell. Disc paths in it are resolved on the disc; an executable file is
// run directly; the description viewers ("notepad ", "winhelp ", "write ") and files that
// cannot be run here (an installer for the old system) go to the desktop's opener.
class CommandLineStarter
{
public:
    CommandLineStarter(const Disc& disc, ProgramStarter& starter);

    void start(const QString& commandLine) const;

private:
    Disc m_disc;
    ProgramStarter* m_starter;
};
