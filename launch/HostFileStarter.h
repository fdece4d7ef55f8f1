#pragma once

#include <QStringList>

class ProgramStarter;

// Starts a file of the host, not waited for, result not examined and never through a shell: a
// file that runs here (the execute bit and an ELF image or a "#!" script) is run directly with
// the arguments; every other file (an installer for the old system, even where the mount marks
// it executable) goes to the desktop's opener, which takes no arguments.
class HostFileStarter
{
public:
    explicit HostFileStarter(ProgramStarter& starter);

    // Does nothing when the path names no file.
    void start(const QString& hostFile, const QStringList& arguments = {}) const;

    // True for a file that runs on this system: executable, and an ELF image or a "#!" script.
    static bool runsHere(const QString& hostFile);

private:
    ProgramStarter* m_starter;
};
