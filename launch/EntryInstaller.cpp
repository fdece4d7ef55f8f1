/*
 * Makes the folder part of PFAD current, then passes the whole of PFAD behind the drive letter to
 * CommandLineStarter.
 */
#include "launch/EntryInstaller.h"

#include "launch/CommandLineStarter.h"
#include "launch/DiscPath.h"
#include "platform/CurrentDirectory.h"

EntryInstaller::EntryInstaller(const Disc& disc, ProgramStarter& starter,
                               CurrentDirectory& currentDirectory)
    : m_disc(disc)
    , m_starter(&starter)
    , m_currentDirectory(&currentDirectory)
{}

void EntryInstaller::start(const QString& pfad) const
{
    const QString letter = m_disc.driveLetter();
    // Entered before the start, so an exception here leaves the installer unstarted.
    m_currentDirectory->set(m_disc.hostPath(DiscPath::installerDirectory(letter, pfad)));
    CommandLineStarter(m_disc, *m_starter).start(DiscPath::installerPath(letter, pfad));
}
