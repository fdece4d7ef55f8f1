#include "launch/DiscPrograms.h"

#include "launch/CommandLineStarter.h"
#include "launch/DiscPath.h"
#include "launch/HostFileStarter.h"
#include "platform/CurrentDirectory.h"
#include "platform/ProgramStarter.h"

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
    HostFileStarter(*m_starter).start(m_disc.hostPath(DiscPath::engineInstallerPath(letter)));
}

void DiscPrograms::startInstaller(const QString& pfad) const
{
    const QString letter = m_disc.driveLetter();
    enterFolder(DiscPath::installerDirectory(letter, pfad));
    // The one line that comes from the catalog: PFAD may carry arguments behind the program.
    CommandLineStarter(m_disc, *m_starter).start(DiscPath::installerPath(letter, pfad));
}

void DiscPrograms::openDescription(const QString& verz) const
{
    const QString letter = m_disc.driveLetter();
    const QString basePath = DiscPath::descriptionBasePath(letter, verz);
    enterFolder(DiscPath::textsDirectory(letter));
    for (const QString& extension : DiscPath::descriptionExtensions()) {
        const QString file = basePath + extension;
        if (m_disc.fileExists(file)) {
            // The desktop's opener stands in for the old viewers, one per kind of file.
            m_starter->openDocument(m_disc.hostPath(file));
            return;
        }
    }
}

void DiscPrograms::enterFolder(const QString& discFolder) const
{
    m_currentDirectory->set(m_disc.hostPath(discFolder));
}
