#pragma once

#include "disc/CueSheet.h"
#include "disc/ImageFault.h"

#include <QString>

#include <memory>

// The 2048-byte data sectors of a disc image, read with pread at any place and from several
// threads at once: an .iso holds them one after the other; a raw .bin holds 2352-byte sectors
// whose data follows a sync pattern and a header (and in MODE2 form 1 a subheader), so a run of
// data is gathered sector by sector without holding more than a few of them.
class ImageSectors
{
public:
    static constexpr qint64 sectorSize = 2048;
    // The whole sectors that `bytes` take up.
    static constexpr qint64 sectorsFor(qint64 bytes)
    {
        return (bytes + sectorSize - 1) / sectorSize;
    }

    // fault() says why the file cannot be read as an image.
    static std::shared_ptr<ImageSectors> ofIso(const QString& isoPath);
    static std::shared_ptr<ImageSectors> ofBin(const CueSheet& sheet);
    ~ImageSectors();
    ImageSectors(const ImageSectors&) = delete;
    ImageSectors& operator=(const ImageSectors&) = delete;

    ImageFault fault() const { return m_fault; }
    qint64 sectorCount() const { return m_sectorCount; }
    // Whether an extent of `bytes` from sector `lsn` on lies within the image.
    bool holds(qint64 lsn, qint64 bytes) const
    {
        return lsn >= 0 && lsn + sectorsFor(bytes) <= m_sectorCount;
    }
    // The descriptor of the .iso, where a file's data is one run of bytes at sector * 2048;
    // -1 for a raw image.
    int plainDescriptor() const { return m_raw ? -1 : m_fd; }
    // The descriptor of the image file, .iso or .bin, as it was opened and checked.
    int descriptor() const { return m_fd; }
    // Reads up to `size` data bytes at data offset `offset` (sector * 2048 + byte); returns how
    // many it read (0 at the end of the track), or -1 with errno set.
    qint64 read(char* into, qint64 size, qint64 offset) const;

private:
    ImageSectors() = default;
    bool checkVolumeDescriptor();

    ImageFault m_fault;
    int m_fd = -1;
    bool m_raw = false;
    qint64 m_dataOffset = 0;  // of the data within a raw sector
    qint64 m_firstSector = 0; // of the track within the .bin
    qint64 m_sectorCount = 0;
};
