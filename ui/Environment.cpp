/*
 * Builds the Environment for a disc that is the program's own folder, another folder or an image
 * file; ofDisc chooses between the last two. Each result holds references to the starter and the
 * current directory, so both must outlive it, while the data and log folders come from their
 * default initializers.
 */
#include "ui/Environment.h"

#include "disc/ImageVolume.h"

#include <QFileInfo>
#include <QStandardPaths>

Environment Environment::ofExecutable(const QString& executablePath, ProgramStarter& starter,
                                      CurrentDirectory& currentDirectory)
{
    // The + 1 keeps the slash: /cd/start gives /cd/. Without any slash, -1 + 1 takes no characters
    // and the directory is empty.
    return Environment{Disc::ofExecutable(executablePath),
                       executablePath.left(executablePath.lastIndexOf(u'/') + 1), starter,
                       currentDirectory};
}

Environment Environment::ofDiscFolder(const QString& folder, ProgramStarter& starter,
                                      CurrentDirectory& currentDirectory)
{
    const QString directory = folder.endsWith(u'/') ? folder : folder + u'/';
    return Environment{Disc(folder.left(1), folder), directory, starter, currentDirectory};
}

QString Environment::defaultDataFolder()
{
    // $XDG_DATA_HOME, or ~/.local/share without it.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/veltrana");
}

Environment Environment::ofDiscImage(const QString& image, const QString& cacheRoot,
                                     ProgramStarter& starter, CurrentDirectory& currentDirectory)
{
    return Environment{Disc(image.left(1), ImageVolume::open(image, cacheRoot)), image + u'/',
                       starter, currentDirectory};
}

Environment Environment::ofDisc(const QString& disc, const QString& cacheRoot,
                                ProgramStarter& starter, CurrentDirectory& currentDirectory)
{
    // An image name alone is not enough: a folder named like an image is still opened as a folder.
    if (ImageVolume::isImageName(disc) && QFileInfo(disc).isFile())
        return ofDiscImage(disc, cacheRoot, starter, currentDirectory);
    return ofDiscFolder(disc, starter, currentDirectory);
}
