#include "app/StartArguments.h"

#include "collection/CollectionScan.h"
#include "disc/ImageVolume.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

namespace {
// A name on the command line may hold line ends or escape sequences; the message stays one
// line and shows them as '?', as ls does.
QString oneLine(QString text)
{
    for (QChar& c : text) {
        if (c.category() == QChar::Other_Control)
            c = u'?';
    }
    return text;
}
} // namespace

StartArguments StartArguments::parse(const QStringList& arguments)
{
    StartArguments result;
    const QString program =
        arguments.isEmpty() ? QStringLiteral("veltrana") : QFileInfo(arguments.first()).fileName();
    const QString usage = QStringLiteral(" (usage: ") + program +
                          QStringLiteral(" [DISC-FOLDER | IMAGE | --collection FOLDER])");

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Browses the catalog of a program collection on a disc, a folder where it "
                       "is mounted or an image of it (.iso, .bin/.cue). Without either, the disc "
                       "is the folder that holds the program. A folder of discs (images and "
                       "disc folders, at any depth) is a collection, searched as one."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption collection(
        QStringLiteral("collection"),
        QStringLiteral("Opens the collection of discs in FOLDER: every disc image and disc folder "
                       "below it, indexed and searched at once. A folder given without this "
                       "option is taken as a collection when it holds no catalog but discs."),
        QStringLiteral("FOLDER"));
    parser.addOption(collection);
    parser.addPositionalArgument(
        QStringLiteral("DISC-FOLDER | IMAGE"),
        QStringLiteral("The folder where the disc is mounted, or an image of the disc."),
        QStringLiteral("[DISC-FOLDER | IMAGE]"));
    if (!parser.parse(arguments)) {
        result.m_errorText = oneLine(program + QStringLiteral(": ") + parser.errorText() + usage);
        return result;
    }
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        result.m_helpText = parser.helpText();
        return result;
    }

    const QStringList folders = parser.positionalArguments();
    if (parser.isSet(collection)) {
        const QStringList given = parser.values(collection);
        if (given.size() > 1 || !folders.isEmpty()) {
            result.m_errorText =
                oneLine(program + QStringLiteral(": one disc or collection at most") + usage);
            return result;
        }
        const QFileInfo info(given.first());
        if (given.first().isEmpty() || !info.isDir()) {
            result.m_errorText = oneLine(program + QStringLiteral(": ") + given.first() +
                                         QStringLiteral(": no such folder"));
            return result;
        }
        result.m_collectionFolder = QDir::cleanPath(info.absoluteFilePath());
        return result;
    }
    if (folders.size() > 1) {
        result.m_errorText = oneLine(program + QStringLiteral(": one disc folder at most") + usage);
        return result;
    }
    if (folders.isEmpty())
        return result;

    const QString& folder = folders.first();
    const QFileInfo info(folder);
    // An image file is a disc as well; whether it can be read is found out as the catalog is
    // opened, with the same dialogue as a catalog that is missing.
    if (!folder.isEmpty() && info.isFile() && ImageVolume::isImageName(folder)) {
        result.m_discImage = QDir::cleanPath(info.absoluteFilePath());
        return result;
    }
    if (folder.isEmpty() || !info.isDir()) {
        // A FIFO or a device is named for what it is: neither a folder nor an image file.
        const QString reason = folder.isEmpty() || !info.exists() ? QStringLiteral("no such folder")
                               : info.isFile()                    ? QStringLiteral("not a folder")
                                               : QStringLiteral("not a plain file");
        result.m_errorText =
            oneLine(program + QStringLiteral(": ") + folder + QStringLiteral(": ") + reason);
        return result;
    }
    // The path as the user gave it, not resolved through links: it is the one the failure
    // question shows.
    const QString absolute = QDir::cleanPath(info.absoluteFilePath());
    if (isCollection(absolute))
        result.m_collectionFolder = absolute;
    else
        result.m_discFolder = absolute;
    return result;
}

bool StartArguments::isCollection(const QString& folder)
{
    // A disc's own folder holds its catalog; a folder without one is a disc whose catalog is
    // missing, and asks what to do, unless there are discs below it.
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (CollectionScan::isCatalogName(name))
            return false;
    }
    return CollectionScan(folder).holdsDisc();
}

QStringList StartArguments::handOver() const
{
    if (!m_collectionFolder.isEmpty())
        return {QStringLiteral("--collection"), m_collectionFolder};
    if (!m_discImage.isEmpty())
        return {m_discImage};
    if (!m_discFolder.isEmpty())
        return {m_discFolder};
    return {};
}

Environment StartArguments::environment(const QString& executablePath, const QString& cacheRoot,
                                        ProgramStarter& starter,
                                        CurrentDirectory& currentDirectory) const
{
    if (!m_discImage.isEmpty())
        return Environment::ofDiscImage(m_discImage, cacheRoot, starter, currentDirectory);
    if (m_discFolder.isEmpty())
        return Environment::ofExecutable(executablePath, starter, currentDirectory);
    return Environment::ofDiscFolder(m_discFolder, starter, currentDirectory);
}
