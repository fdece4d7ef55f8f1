#pragma once

#include <QString>

// The disc the program runs from. Paths on it are written as the catalog writes them: the
// drive letter, a colon and a path from the drive's root with backslashes ("E:\Share\BDE").
// Here the disc is the folder that holds the executable, and the drive letter is the first
// character of the executable's path.
class Disc
{
public:
    Disc(const QString& driveLetter, const QString& rootFolder);
    static Disc ofExecutable(const QString& executablePath);

    QString driveLetter() const { return m_driveLetter; }
    QString rootFolder() const { return m_rootFolder; }

    // The host path for a disc path, or an empty string when the path is not on this disc.
    // Both '\' and '/' separate components. A component that does not exist as written is
    // matched ignoring letter case, so discs mounted with upper-case names work; ".." never
    // leaves the disc's root. Symbolic links on the disc are followed only while they stay
    // on it: a path whose real location (or a dangling link's) lies outside the disc's real
    // root is not on this disc, so it reads as missing to everyone who reaches it.
    QString hostPath(const QString& discPath) const;

    // The host path a disc path names, whether or not it exists or leads out of the disc: for
    // messages only, which name a file where the user would look for it. Never opened.
    QString nominalHostPath(const QString& discPath) const;

    // True only for an existing entry, on this disc, that is not a folder.
    bool fileExists(const QString& discPath) const;

private:
    bool staysOnDisc(const QString& hostPath) const;

    QString m_driveLetter;
    QString m_rootFolder;
};
