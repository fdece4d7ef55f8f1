/*
 * Builds an entry's disc paths with DiscPath and passes them to lookUp(), which pairs the disc's
 * answer with a name to show.
 */
#include "launch/EntryFiles.h"

#include "launch/CommandLine.h"
#include "launch/DiscPath.h"

EntryFiles::EntryFiles(const Disc& disc, const QString& verz, const QString& pfad)
    : m_disc(disc)
    , m_verz(verz)
    , m_pfad(pfad)
{}

EntryFiles::File EntryFiles::screenshot() const
{
    return lookUp(DiscPath::screenshot(m_disc.driveLetter(), m_verz));
}

EntryFiles::File EntryFiles::description() const
{
    const QString basePath = DiscPath::descriptionBasePath(m_disc.driveLetter(), m_verz);
    for (const QString& extension : DiscPath::descriptionExtensions()) {
        const File file = lookUp(basePath + extension);
        if (file.exists)
            return file;
    }
    // Here lookUp() serves only for the name; a file called like VERZ without an extension still
    // counts as missing.
    return {false, lookUp(basePath).named};
}

EntryFiles::File EntryFiles::installer() const
{
    // Splitting drops arguments such as "/Q", so only the program's own path is looked up.
    return lookUp(CommandLine(DiscPath::installerPath(m_disc.driveLetter(), m_pfad)).program());
}

EntryFiles::File EntryFiles::lookUp(const QString& discPath) const
{
    // A path on another drive has no place here; it is named as the catalog writes it.
    const QString nominal = m_disc.nominalHostPath(discPath);
    return {m_disc.fileExists(discPath), nominal.isEmpty() ? discPath : nominal};
}
