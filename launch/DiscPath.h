#pragma once

#include <QList>
#include <QString>

// Paths on the disc, built from the disc drive letter (a text of at most one character)
// exactly as the catalog and the disc layout expect: letter, colon, a path from the root.
class DiscPath
{
public:
    // The engine installer's folder and command line ("E:\Share\BDE\", "E:\Share\BDE\Setup.exe").
    static QString engineInstallerDirectory(const QString& driveLetter);
    static QString engineInstallerCommand(const QString& driveLetter);

    // Screenshots: "E:\share\Screens\" + VERZ + ".gif".
    static QString screenshot(const QString& driveLetter, const QString& verz);

    // Description texts: the folder ("E:\share\Texte") and the base path without extension.
    static QString textsDirectory(const QString& driveLetter);
    static QString descriptionBasePath(const QString& driveLetter, const QString& verz);

    // An entry's installer: PFAD placed right behind the colon; its folder is PFAD up to and
    // including the last backslash or colon (empty when it holds neither).
    static QString installerDirectory(const QString& driveLetter, const QString& pfad);
    static QString installerPath(const QString& driveLetter, const QString& pfad);

    struct Viewer
    {
        QString extension; // ".txt"
        QString program;   // "notepad"
    };
    // The description viewers in the order they are tried; a command line whose program is
    // one of them opens the named file with the desktop's viewer.
    static const QList<Viewer>& viewers();
    static bool isViewer(const QString& program); // regardless of case
    // The viewer's command line: prefix, base path, extension, no quotes.
    static QString viewerCommand(const Viewer& viewer, const QString& descriptionBasePath);
};
