#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class DiscFile;

// What the program reads of a disc, whether it is a mounted folder or an image file: a tree of
// folders and files reached by path components from the root. Components are matched ignoring
// letter case (and on an image a trailing ";1" version), as the old system matched them, and
// nothing a volume hands out ever lies outside it: not through a link on a folder, not through
// an entry of an image that points past its end, into a loop or up out of the tree.
class DiscVolume
{
public:
    enum class Kind { Missing, File, Folder };
    // What a real path for an entry holds: the entry alone (a file, or an empty folder to
    // enter), or a folder with everything below it (an installer's folder).
    enum class Contents { EntryOnly, Everything };
    // What the volume is read from. Only what takes the whole disc at once needs to know:
    // DOSBox mounts a folder and an image each in its own way, the desktop mounts an .iso.
    enum class Medium { Folder, IsoImage, RawImage };

    struct Entry
    {
        QString name; // as stored, a version ";1" and a trailing '.' left out
        Kind kind = Kind::Missing;
        qint64 size = 0;
    };

    virtual ~DiscVolume() = default;

    // The mounted folder or the image file, as given: messages name it.
    virtual QString location() const = 0;
    virtual Medium medium() const = 0;
    // The file that names the whole image to another program: the .iso, or a raw image's cue
    // sheet (a .bin alone does not say how its sectors are laid out). Empty for a folder.
    virtual QString imageFile() const = 0;
    // Why the volume cannot be read, in English for the command line; empty when it can.
    virtual QString errorString() const = 0;
    // The same in the user's language, for the program's message.
    virtual QString translatedErrorString() const = 0;

    // The entry that the components name; its kind is Missing when there is none.
    virtual Entry stat(const QStringList& components) const = 0;
    // The folder's entries in stored order; empty for a missing folder or a file.
    virtual QList<Entry> list(const QStringList& folder) const = 0;
    // The file opened for reading at any offset, or nullptr when it is missing or unreadable.
    virtual std::unique_ptr<DiscFile> open(const QStringList& file) const = 0;
    // A path on this machine that holds the entry, for programs that need one; empty when it
    // cannot be had (an image's missing entry, a folder's entry reached through a link that
    // leaves the folder). A folder's missing entry is the path where it would be, so that
    // entering or opening it fails as it would on the disc. An image's entries are extracted
    // on demand; when an entry that exists cannot be, ExtractionError says why.
    virtual QString realPath(const QStringList& components, Contents contents) const = 0;
    // Whether realPath() would first have to copy the entry (on an image, until it has been
    // copied once), so that a caller can show that it takes a while.
    virtual bool needsCopy(const QStringList& components, Contents contents) const;
    // Where the entry would lie on this machine, whether or not it exists: for messages only.
    virtual QString nominalPath(const QStringList& components) const = 0;

    // Reads the whole file into `into`; false when it is missing, unreadable or larger than
    // maxBytes.
    bool readFile(const QStringList& file, qint64 maxBytes, QByteArray& into) const;
};
