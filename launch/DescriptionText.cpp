/*
 * Opens a description with the first viewer whose file type exists on the disc, passing that
 * viewer's command to CommandLineStarter.
 */
#include "launch/DescriptionText.h"

#include "launch/CommandLineStarter.h"
#include "launch/DiscPath.h"
#include "platform/CurrentDirectory.h"

DescriptionText::DescriptionText(const Disc& disc, ProgramStarter& starter,
                                 CurrentDirectory& currentDirectory)
    : m_disc(disc)
    , m_starter(&starter)
    , m_currentDirectory(&currentDirectory)
{}

void DescriptionText::open(const QString& verz) const
{
    const QString letter = m_disc.driveLetter();
    const QString basePath = DiscPath::descriptionBasePath(letter, verz);
    // Set before the search, so it stays changed even when no file is found.
    m_currentDirectory->set(m_disc.hostPath(DiscPath::textsDirectory(letter)));
    // List order decides when a description exists with several extensions.
    for (const DiscPath::Viewer& viewer : DiscPath::viewers()) {
        if (m_disc.fileExists(basePath + viewer.extension)) {
            CommandLineStarter(m_disc, *m_starter).start(DiscPath::viewerCommand(viewer, basePath));
            return;
        }
    }
}
