#pragma once

#include "disc/Disc.h"

class ProgramStarter;

// Starts a command line in the disc's notation (an entry's installer as the catalog names it):
// the program is resolved on the disc and started by HostFileStarter with the line's
// arguments. Nothing is reported when it names no file.
class CommandLineStarter
{
public:
    CommandLineStarter(const Disc& disc, ProgramStarter& starter);

    void start(const QString& commandLine) const;

private:
    Disc m_disc;
    ProgramStarter* m_starter;
};
