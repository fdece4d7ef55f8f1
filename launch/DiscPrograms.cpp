#include "launch/DiscPrograms.h"

#include "launch/CommandLineStarter.h"
#include "launch/DiscPath.h"
#include "launch/HostFileStarter.h"
#include "platform/CurrentDirectory.h"
#include "platform/InOutError.h"
#include "platform/ProgramStarter.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>

DiscPrograms::DiscPrograms(const Disc& disc, ProgramStarter& starter,
                           CurrentDirectory& currentDirectory)
    : m_disc(disc)
    , m_starter(&starter)
    , m_currentDirectory(&currentDirectory)
{}

void DiscPrograms::startEngineInstaller() const
{
    const QString letter = m_disc.driveLetter();
    enterFolder(DiscPath::engineInstallerDirectory(letter), DiscVolume::Contents::Everything);
    HostFileStarter(*m_starter).start(m_disc.hostPath(DiscPath::engineInstallerPath(letter)));
}

void DiscPrograms::startInstaller(const QString& pfad) const
{
    const QString letter = m_disc.driveLetter();
    enterFolder(DiscPath::installerDirectory(letter, pfad), DiscVolume::Contents::Everything);
    // The one line that comes from the catalog: PFAD may carry arguments behind the program.
    CommandLineStarter(m_disc, *m_starter).start(DiscPath::installerPath(letter, pfad));
}

void DiscPrograms::openDescription(const QString& verz) const
{
    const QString letter = m_disc.driveLetter();
    const QString basePath = DiscPath::descriptionBasePath(letter, verz);
    enterFolder(DiscPath::textsDirectory(letter), DiscVolume::Contents::EntryOnly);
    for (const QString& extension : DiscPath::descriptionExtensions()) {
        const QString file = basePath + extension;
        if (m_disc.fileExists(file)) {
            // The desktop's opener stands in for the old viewers, one per kind of file.
            m_starter->openDocument(m_disc.hostPath(file));
            return;
        }
    }
}

void DiscPrograms::enterFolder(const QString& discFolder, DiscVolume::Contents contents) const
{
    const QString path = m_disc.realPath(discFolder, contents);
    if (path.isEmpty() && !m_disc.nominalHostPath(discFolder).isEmpty()) {
        // A folder that leads out of the disc fails as a missing one would in chdir().
        const QString parent = m_disc.hostPath(parentFolder(discFolder));
        const bool parentExists = !parent.isEmpty() && QFileInfo(parent).isDir();
        throw InOutError(CurrentDirectory::errorCodeFor(
            ENOENT,
            parentExists ? CurrentDirectory::Parent::Exists : CurrentDirectory::Parent::Missing));
    }
    m_currentDirectory->set(path);
}

QString DiscPrograms::parentFolder(const QString& discFolder)
{
    QString folder = discFolder;
    while (folder.endsWith(u'\\') || folder.endsWith(u'/'))
        folder.chop(1);
    const qsizetype cut = std::max(folder.lastIndexOf(u'\\'), folder.lastIndexOf(u'/'));
    return cut < 0 ? folder.left(2) : folder.left(cut);
}
