#include "launch/DiscPrograms.h"

#include "launch/CommandLineStarter.h"
#include "launch/DiscPath.h"
#include "platform/CurrentDirectory.h"

DiscPrograms::DiscPrograms(const Disc& disc, ProgramStarter& starter,
                           CurrentDirectory& currentDirectory)
    : m_disc(disc)
    , m_starter(&starter)
    , m_currentDirectory(&currentDirectory)
{}

void DiscPrograms::startEngineInstaller() const
{
    const QString letter = m_disc.driveLetter();
    enterFolder(DiscPath::engineInstallerDirectory(letter));
    start(DiscPath::engineInstallerCommand(letter));
}

void DiscPrograms::startInstaller(const QString& pfad) const
{
    const QString letter = m_disc.driveLetter();
    enterFolder(DiscPath::installerDirectory(letter, pfad));
    start(DiscPath::installerPath(letter, pfad));
}

void DiscPrograms::openDescription(const QString& verz) const
{
    const QString letter = m_disc.driveLetter();
    const QString basePath = DiscPath::descriptionBasePath(letter, verz);
    enterFolder(DiscPath::textsDirectory(letter));
    for (const DiscPath::Viewer& viewer : DiscPath::viewers()) {
        if (m_disc.fileExists(basePath + viewer.extension)) {
            start(DiscPath::viewerCommand(viewer, basePath));
            return;
        }
    }
}

void DiscPrograms::enterFolder(const QString& discFolder) const
{
    m_currentDirectory->set(m_disc.hostPath(discFolder));
}

void DiscPrograms::start(const QString& commandLine) const
{
    CommandLineStarter(m_disc, *m_starter).start(commandLine);
}
