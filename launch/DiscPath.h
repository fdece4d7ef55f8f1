#pragma once

#include <QString>
#include <QStringList>

// Paths on the disc, built from the disc drive letter (a text of at most one character)
// exactly as the catalog and the disc layout expect: letter, colon, a path from the root.
class DiscPath
{
public:
    // The engine installer's folder and file ("E:\Share\BDE\", "E:\Share\BDE\Setup.exe").
    static QString engineInstallerDirectory(const QString& driveLetter);
    static QString engineInstallerPath(const QString& driveLetter);

    // Screenshots: "E:\share\Screens\" + VERZ + ".gif".
    static QString screenshot(const QString& driveLetter, const QString& verz);

    // Description texts: the folder ("E:\share\Texte") and the base path without extension.
    static QString textsDirectory(const QString& driveLetter);
    static QString descriptionBasePath(const QString& driveLetter, const QString& verz);

    // An entry's installer: PFAD placed right behind the colon; its folder is PFAD up to and
    // including the last backslash or colon (empty when it holds neither).
    static QString installerDirectory(const QString& driveLetter, const QString& pfad);
    static QString installerPath(const QString& driveLetter, const QString& pfad);

    // The extensions of a description file, in the order they are tried: a plain text, a
    // help file, a word-processor document.
    static const QStringList& descriptionExtensions();
};
