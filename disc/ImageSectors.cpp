#include "disc/ImageSectors.h"

#include "disc/HostFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Without blocking, so that a FIFO is refused rather than waited on; `flags` adds O_NOFOLLOW
// where a link may not stand in for the file.
int openPlainFile(const QString& path, int flags, qint64& size, ImageFault& fault)
{
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | flags);
    if (fd < 0) {
        fault = ImageFault(ImageFault::Reason::CannotOpen, QString::fromLocal8Bit(strerror(errno)));
        return -1;
    }
    struct stat info = {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        fault = ImageFault(ImageFault::Reason::NotPlainFile);
        ::close(fd);
        return -1;
    }
    size = static_cast<qint64>(info.st_size);
    return fd;
}

} // namespace

ImageSectors::~ImageSectors()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::shared_ptr<ImageSectors> ImageSectors::ofIso(const QString& isoPath)
{
    std::shared_ptr<ImageSectors> image(new ImageSectors);
    qint64 size = 0;
    image->m_fd = openPlainFile(isoPath, 0, size, image->m_fault);
    if (image->m_fd < 0)
        return image;
    image->m_sectorCount = size / sectorSize;
    image->checkVolumeDescriptor();
    return image;
}

std::shared_ptr<ImageSectors> ImageSectors::ofBin(const CueSheet& sheet)
{
    std::shared_ptr<ImageSectors> image(new ImageSectors);
    qint64 size = 0;
    // The sheet may name only a plain file beside it; its check is not undone by a link put
    // in the file's place since.
    image->m_fd = openPlainFile(sheet.binPath(), O_NOFOLLOW, size, image->m_fault);
    if (image->m_fd < 0)
        return image;
    image->m_raw = true;
    image->m_dataOffset = sheet.mode() == CueSheet::Mode::Mode1 ? 16 : 24;
    image->m_firstSector = sheet.firstSector();
    image->m_sectorCount =
        std::min(sheet.sectorCount(), size / CueSheet::rawSectorSize - sheet.firstSector());
    // The sync pattern and the mode byte of the volume descriptor's sector tell a raw image of
    // the sheet's mode from anything else under its name.
    char head[16] = {};
    const qint64 at = (sheet.firstSector() + 16) * CueSheet::rawSectorSize;
    static const char sync[12] = {0,      '\xff', '\xff', '\xff', '\xff', '\xff',
                                  '\xff', '\xff', '\xff', '\xff', '\xff', 0};
    const char mode = sheet.mode() == CueSheet::Mode::Mode1 ? 1 : 2;
    if (HostFile::readFully(image->m_fd, head, sizeof head, at) != sizeof head ||
        std::memcmp(head, sync, sizeof sync) != 0 || head[15] != mode) {
        image->m_fault =
            ImageFault(ImageFault::Reason::NoRawSectors,
                       mode == 1 ? QStringLiteral("MODE1/2352") : QStringLiteral("MODE2/2352"));
        return image;
    }
    image->checkVolumeDescriptor();
    return image;
}

bool ImageSectors::checkVolumeDescriptor()
{
    char descriptor[8] = {};
    if (m_sectorCount <= 16 || read(descriptor, sizeof descriptor, 16 * sectorSize) != 8 ||
        std::memcmp(descriptor,
                    "\x01"
                    "CD001",
                    6) != 0) {
        m_fault = ImageFault(ImageFault::Reason::NoIsoVolume);
        return false;
    }
    return true;
}

qint64 ImageSectors::read(char* into, qint64 size, qint64 offset) const
{
    if (offset < 0 || size < 0) {
        errno = EINVAL;
        return -1;
    }
    const qint64 end = m_sectorCount * sectorSize;
    size = std::min(size, std::max<qint64>(0, end - offset));
    if (!m_raw)
        return HostFile::readFully(m_fd, into, size, offset);

    // Runs of raw sectors are read into a small buffer and their data parts copied out.
    constexpr qint64 run = 32;
    std::vector<char> raw(static_cast<size_t>(run * CueSheet::rawSectorSize));
    qint64 done = 0;
    while (done < size) {
        const qint64 sector = (offset + done) / sectorSize;
        const qint64 within = (offset + done) % sectorSize;
        const qint64 sectors = std::min(run, sectorsFor(within + size - done));
        const ssize_t got = HostFile::readFully(m_fd, raw.data(), sectors * CueSheet::rawSectorSize,
                                                (m_firstSector + sector) * CueSheet::rawSectorSize);
        if (got < 0)
            return -1;
        const qint64 whole = got / CueSheet::rawSectorSize;
        if (whole == 0)
            break; // the file ended early: what was read is what there is
        for (qint64 i = 0; i < whole && done < size; ++i) {
            const qint64 from = i == 0 ? within : 0;
            const qint64 n = std::min(sectorSize - from, size - done);
            std::memcpy(into + done, raw.data() + i * CueSheet::rawSectorSize + m_dataOffset + from,
                        static_cast<size_t>(n));
            done += n;
        }
        if (whole < sectors)
            break;
    }
    return done;
}
