#pragma once

#include <QByteArray>
#include <QList>

#include <memory>
#include <optional>

class CueSheet;
class PrivateCueSheet;
struct _iso9660_s;
struct _CdIo;

// libcdio's ISO 9660 reader over an image that the volume has opened and checked itself; nothing
// else calls the library. libcdio opens files by name, so it never gets the user's: an .iso is
// given as /proc/self/fd/N of the descriptor opened and checked, a raw image as a PrivateCueSheet
// that leads to it (a FIFO put in the image's place would hang the library, a link would lead
// elsewhere). The library's handles live exactly as long as this object.
class IsoFileSystem
{
public:
    // A folder record as the library reads it.
    struct Record
    {
        QByteArray name; // as stored, a version ";1" included
        qint64 lsn = 0;  // negative in a damaged record
        qint64 size = 0;
        bool isFolder = false;
    };

    // The file system of an .iso or of a raw image's data track, read through the open
    // descriptor; nullptr when the library cannot read it.
    static std::unique_ptr<IsoFileSystem> ofIso(int descriptor);
    static std::unique_ptr<IsoFileSystem> ofRaw(const CueSheet& sheet, int descriptor);
    ~IsoFileSystem();
    IsoFileSystem(const IsoFileSystem&) = delete;
    IsoFileSystem& operator=(const IsoFileSystem&) = delete;

    // The root folder's record from the volume descriptor the library chose (the Joliet one, if
    // any); nothing when it cannot be read.
    std::optional<Record> root() const;
    // The records of the folder at a library path ("/", "/A/B/") in stored order, "." and ".."
    // among them. A record that the raw image driver could not read (a Joliet name that is no
    // UTF-16) keeps an empty place. Empty for a folder the library cannot read.
    QList<std::optional<Record>> list(const QByteArray& path) const;

private:
    IsoFileSystem();

    struct IsoClose
    {
        void operator()(_iso9660_s* iso) const;
    };
    struct CdioDestroy
    {
        void operator()(_CdIo* cdio) const;
    };

    // What the raw image driver reads its data through, which it may first open when it first
    // reads: declared before the handle, so that it outlives it.
    std::unique_ptr<PrivateCueSheet> m_sheet;
    std::unique_ptr<_iso9660_s, IsoClose> m_iso; // an .iso
    std::unique_ptr<_CdIo, CdioDestroy> m_cdio;  // a raw image
};
