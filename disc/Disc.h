#pragma once

#include "disc/DiscVolume.h"

#include <QString>

#include <memory>

class DiscFile;

// The disc the program runs from. Paths on it are written as the catalog writes them: the
// drive letter, a colon and a path from the drive's root with backslashes ("E:\Share\BDE").
// The disc is a volume: a folder (by default the one that holds the executable, the drive
// letter the first character of its path) or an image file. Reading it is the same on both;
// only what hands the whole disc to another program asks which one it is (medium()).
class Disc
{
public:
    // The disc mounted at a folder.
    Disc(const QString& driveLetter, const QString& folder);
    Disc(const QString& driveLetter, std::shared_ptr<const DiscVolume> volume);
    static Disc ofExecutable(const QString& executablePath);

    using Medium = DiscVolume::Medium;

    QString driveLetter() const { return m_driveLetter; }
    // The folder or the image file the disc is read from, as it was given: messages name it,
    // and on a folder every host path begins with it.
    QString location() const { return m_volume->location(); }
    Medium medium() const { return m_volume->medium(); }
    bool isImage() const { return medium() != Medium::Folder; }
    // The file that names the whole image to another program (DiscVolume::imageFile()); empty
    // for a folder.
    QString imageFile() const { return m_volume->imageFile(); }
    const DiscVolume& volume() const { return *m_volume; }

    // The host path for a disc path, or an empty string when the path is not on this disc.
    // Both '\' and '/' separate components. A component that does not exist as written is
    // matched ignoring letter case, so discs mounted with upper-case names work; ".." never
    // leaves the disc's root. Nothing outside the volume is ever reached (see DiscVolume); on
    // an image the entry alone is extracted (a folder without its contents), and
    // ExtractionError is thrown when an entry that exists cannot be.
    QString hostPath(const QString& discPath) const;
    // The same, for a folder with everything below it when `contents` asks for it.
    QString realPath(const QString& discPath, DiscVolume::Contents contents) const;

    // Whether realPath() would first copy the entry out of an image.
    bool needsCopy(const QString& discPath, DiscVolume::Contents contents) const;

    // The host path a disc path names, whether or not it exists or leads out of the disc: for
    // messages only, which name a file where the user would look for it. Never opened.
    QString nominalHostPath(const QString& discPath) const;

    // True only for an existing entry, on this disc, that is not a folder.
    bool fileExists(const QString& discPath) const;
    // The file opened for reading, or nullptr when it is not an existing file on this disc.
    std::unique_ptr<DiscFile> openFile(const QString& discPath) const;
    // The file's bytes; false when it is missing, unreadable or larger than maxBytes.
    bool readFile(const QString& discPath, qint64 maxBytes, QByteArray& into) const;

private:
    // The components of a path on this disc from its root, "." and ".." applied; false when
    // the path names another drive.
    bool components(const QString& discPath, QStringList& into) const;

    QString m_driveLetter;
    std::shared_ptr<const DiscVolume> m_volume;
};
