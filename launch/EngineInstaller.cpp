/*
 * Resolves the engine installer's folder and command from one drive letter and hands the command
 * to CommandLineStarter.
 */
#include "launch/EngineInstaller.h"

#include "launch/CommandLineStarter.h"
#include "launch/DiscPath.h"
#include "platform/CurrentDirectory.h"

EngineInstaller::EngineInstaller(const Disc& disc, ProgramStarter& starter,
                                 CurrentDirectory& currentDirectory)
    : m_disc(disc)
    , m_starter(&starter)
    , m_currentDirectory(&currentDirectory)
{}

void EngineInstaller::start() const
{
    const QString letter = m_disc.driveLetter();
    // This must stay ahead of the start: an exception from here is what keeps the installer from
    // running.
    m_currentDirectory->set(m_disc.hostPath(DiscPath::engineInstallerDirectory(letter)));
    CommandLineStarter(m_disc, *m_starter).start(DiscPath::engineInstallerCommand(letter));
}
