#pragma once

#include "disc/Disc.h"
#include "launch/StartLogs.h"

#include <QString>

class CurrentDirectory;
class ProgramStarter;

// What the main window needs of the world outside: the disc with its drive letter, the
// catalog's folder, and the two things that act on the process (starting programs and
// changing the current directory). The entry routine builds the real ones; tests hand in a
// temporary disc and stand-ins that record or fail.
struct Environment
{
    Disc disc;
    QString catalogDirectory; // ends in '/'
    ProgramStarter& programStarter;
    CurrentDirectory& currentDirectory;
    // The program's own data ($XDG_DATA_HOME/veltrana): the DOS drive C: and the Wine prefix.
    QString dataFolder = defaultDataFolder();
    // Where the output of each installer's start goes ($XDG_STATE_HOME/veltrana).
    QString logFolder = StartLogs::defaultFolder();

    static QString defaultDataFolder();

    // The disc and catalog of a program that runs from the disc: both are the executable's
    // folder, and the drive letter is the first character of its path.
    static Environment ofExecutable(const QString& executablePath, ProgramStarter& starter,
                                    CurrentDirectory& currentDirectory);

    // The disc mounted at a folder, for an installed copy: disc and catalog are that folder,
    // and the drive letter is the first character of its path.
    static Environment ofDiscFolder(const QString& folder, ProgramStarter& starter,
                                    CurrentDirectory& currentDirectory);

    // The disc in an image file (.iso, or .bin/.cue), read in place; what must be a real file
    // is extracted below cacheRoot. The catalog directory, which only messages show, is the
    // image's path with a '/'. An image that cannot be read is an empty disc: its catalog
    // fails to open as a missing one does.
    static Environment ofDiscImage(const QString& image, const QString& cacheRoot,
                                   ProgramStarter& starter, CurrentDirectory& currentDirectory);

    // A disc of a collection: an image file as above, or else a disc folder.
    static Environment ofDisc(const QString& disc, const QString& cacheRoot,
                              ProgramStarter& starter, CurrentDirectory& currentDirectory);
};
