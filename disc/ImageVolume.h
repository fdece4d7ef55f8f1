#pragma once

#include "disc/DiscVolume.h"
#include "disc/ExtractionCache.h"
#include "disc/ImageFault.h"
#include "disc/IsoFileSystem.h"

#include <QHash>
#include <QMutex>
#include <QSet>

#include <memory>
#include <optional>
#include <vector>

class CueSheet;
class FreeSpace;
class ImageSectors;

// A disc image read in place, without mounting: an .iso of 2048-byte sectors, or a raw .bin of
// 2352-byte sectors described by its .cue (either may be given). The ISO 9660 tree (levels 1-3,
// Joliet and Rock Ridge names) is read with libcdio (IsoFileSystem); file data is read through
// ImageSectors. Names match ignoring letter case and a trailing ";1" version. An entry that
// points past the end of the image, back into one of its own folders, or whose name is "." or
// ".." or holds a '/', is refused: it does not exist for anyone above. A folder whose records
// claim more than they hold (IsoDirectory) is not handed to libcdio and lists empty.
class ImageVolume : public DiscVolume
{
public:
    // True for a path whose name ends in .iso, .bin or .cue (any letter case).
    static bool isImageName(const QString& path);
    // Opens the image; fault() says why it cannot be used (the volume is then empty).
    // Extracted entries go below cacheRoot (ExtractionCache::defaultRoot() in the program).
    static std::shared_ptr<ImageVolume> open(const QString& imagePath, const QString& cacheRoot);
    // The same, with the cache's free space told by `space` (a test's full disk).
    static std::shared_ptr<ImageVolume> open(const QString& imagePath, const QString& cacheRoot,
                                             std::shared_ptr<const FreeSpace> space);
    ~ImageVolume() override;
    ImageVolume(const ImageVolume&) = delete;
    ImageVolume& operator=(const ImageVolume&) = delete;

    QString location() const override { return m_location; }
    Medium medium() const override { return m_medium; }
    // The .iso, or the cue sheet that describes a raw image (the one beside a .bin that names it).
    QString imageFile() const override { return m_imageFile; }
    QString errorString() const override { return m_fault.englishText(); }
    QString translatedErrorString() const override { return m_fault.translatedText(); }
    ImageFault fault() const { return m_fault; }
    Entry stat(const QStringList& components) const override;
    QList<Entry> list(const QStringList& folder) const override;
    std::unique_ptr<DiscFile> open(const QStringList& file) const override;
    // A file alone, a folder alone or with everything below it, extracted into the cache
    // unless it is there already. Throws ExtractionError when the entry exists but cannot be
    // copied: the cache cannot be made, the copy would not fit or fails half-way (what it
    // wrote is removed again), or the image is damaged so that its files claim more than it
    // holds.
    QString realPath(const QStringList& components, Contents contents) const override;
    bool needsCopy(const QStringList& components, Contents contents) const override;
    QString nominalPath(const QStringList& components) const override;

    // Files copied out of the image by this volume, for checking that a second use copies none.
    int extractedFiles() const;

    // Bounds of what a folder extraction takes on, against images made to exhaust the machine.
    static constexpr int depthLimit = 32;
    static constexpr int entryLimit = 100000;
    // Of one folder's records: a real disc's folder holds kilobytes, one of ten thousand long
    // Rock Ridge names about 2.5 MB.
    static constexpr qint64 folderSizeLimit = 8 * 1024 * 1024;

private:
    struct Node
    {
        Entry entry;
        QByteArray stored; // the name as libcdio gives it, for its paths
        quint32 lsn = 0;
        qint64 extentSize = 0; // of a folder too, whose entry has no size
    };

    explicit ImageVolume(const QString& location);
    // The steps of open(), each saying why the image cannot be used.
    ImageFault openImage(const QString& cacheRoot, std::shared_ptr<const FreeSpace> space);
    ImageFault openSectors(CueSheet& sheet);
    ImageFault readRootLsn();
    ImageFault takeRoot(const IsoFileSystem& fileSystem);

    // The chain of nodes from the root's child to the named entry; false when it is missing.
    bool resolve(const QStringList& components, std::vector<Node>& chain) const;
    const QList<Node>& children(const std::vector<Node>& chain) const;
    // The folder's path as libcdio takes it ("/A/B/").
    static QByteArray libraryPath(const std::vector<Node>& chain);
    // Whether libcdio may be asked for the chain's folder; see children().
    bool isReachable(const std::vector<Node>& chain) const;
    // The folder's entries that exist for everyone above, in stored order.
    QList<Node> readFolder(const QByteArray& path, const std::vector<Node>& chain) const;
    // The entry a record of the chain's folder makes, or nothing when it is refused.
    std::optional<Node> nodeOf(const IsoFileSystem::Record& record,
                               const std::vector<Node>& chain) const;
    QStringList hostNames(const std::vector<Node>& chain) const;
    std::unique_ptr<DiscFile> fileOf(const Node& node) const;
    struct PlannedFile
    {
        QStringList names;
        Node node;
        bool isFolder = false;
    };
    // Everything below the chain's folder, folders before what they hold.
    void planTree(std::vector<Node>& chain, std::vector<PlannedFile>& files, int& entries) const;
    void extractFiles(const std::vector<PlannedFile>& plan, const QStringList& folder) const;
    // Throws when `bytes` more would not fit into the cache.
    void checkRoom(qint64 bytes) const;
    // Whether the folder's records hold what they claim (IsoDirectory), read from the image.
    bool isSoundFolder(quint32 lsn, qint64 size) const;

    QString m_location;
    Medium m_medium;
    QString m_imageFile;
    ImageFault m_fault;
    std::shared_ptr<const ImageSectors> m_sectors;
    bool isOpen() const { return m_fileSystem != nullptr; }

    std::unique_ptr<IsoFileSystem> m_fileSystem;
    mutable quint32 m_rootLsn = 0;
    Node m_root;            // the root folder's extent, as the library reads it
    mutable QMutex m_mutex; // libcdio's handle and the caches
    mutable QHash<QByteArray, QList<Node>> m_folders; // by the folder's libcdio path
    // Folders (libcdio paths) with a record that the library could not read; see children().
    mutable QSet<QByteArray> m_foldersWithUnreadableRecords;
    mutable std::unique_ptr<ExtractionCache> m_cache;
};
