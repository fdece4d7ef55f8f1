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
    // leaves the disc's root.
    QString hostPath(const QString& discPath) const;

    // True only for an existing entry that is not a folder.
    bool fileExists(const QString& discPath) const;

private:
    QString m_driveLetter;
    QString m_rootFolder;
};
