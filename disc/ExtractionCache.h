#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class DiscFile;
class FreeSpace;

// The private folder that holds what was extracted from one disc image, so that programs that
// need a real path (a text viewer, an installer) get one: $XDG_CACHE_HOME/veltrana/images/KEY,
// mode 0700, KEY naming the image by device, inode, size and modification time, so that a second
// use finds what the first extracted and a changed image gets a new folder. Extracted files are
// read-only. Folders of images that are gone or changed are removed when a cache is prepared,
// without following a link: a link found there is removed itself. Nothing is ever written
// beside the image.
class ExtractionCache
{
public:
    // `root` is the folder of all images' folders (defaultRoot() in the program); `space`
    // tells how much its file system has free.
    ExtractionCache(const QString& root, const QString& imagePath,
                    std::shared_ptr<const FreeSpace> space);
    ~ExtractionCache();
    ExtractionCache(const ExtractionCache&) = delete;
    ExtractionCache& operator=(const ExtractionCache&) = delete;
    static QString defaultRoot();
    // The key of the file's current state; empty when it cannot be examined.
    static QString identityKey(const QString& path);

    // Makes the folders (0700, checked to be the user's and no link) and removes stale ones;
    // false, with nothing extracted from then on, when that cannot be done.
    bool prepare();
    bool isPrepared() const { return m_prepared; }
    // The folder of all images' folders, for messages.
    QString root() const { return m_root; }
    // Bytes that may still be written into the cache; -1 when unknown.
    qint64 availableBytes() const;

    // The host path of an entry below the image's root, its names as stored.
    QString pathOf(const QStringList& names) const;
    // Makes the folder and those above it.
    bool makeFolder(const QStringList& names) const;
    // True when the file is already there with its size; otherwise copies it through a
    // temporary file, read-only, and counts it.
    bool holdsFile(const QStringList& names, qint64 size) const;
    bool writeFile(const QStringList& names, DiscFile& file);
    // Makes `names` a second name of the file already copied as `copied` (entries of an image
    // that share one extent hold the same bytes); false when the link cannot be made.
    bool linkFile(const QStringList& names, const QStringList& copied) const;
    // Removes what was copied below the folder (all of it for an empty list), so that a copy
    // that failed half-way leaves nothing behind.
    bool discard(const QStringList& folder) const;
    // Whether a folder with everything below it was extracted before.
    bool isComplete(const QStringList& folder) const;
    void markComplete(const QStringList& folder) const;

    // Files this cache object copied out of the image.
    int extractedFiles() const { return m_extractedFiles; }

private:
    QString m_root;
    QString m_imagePath;
    QString m_key;
    QString m_folder; // m_root/m_key
    std::shared_ptr<const FreeSpace> m_space;
    bool m_prepared = false;
    int m_extractedFiles = 0;
};
