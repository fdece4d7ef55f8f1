/*
 * Reads whole files through a volume's own open(), and supplies the needsCopy() answer for volumes
 * that copy nothing.
 */
#include "disc/DiscVolume.h"

#include "disc/DiscFile.h"

bool DiscVolume::readFile(const QStringList& file, qint64 maxBytes, QByteArray& into) const
{
    const std::unique_ptr<DiscFile> opened = open(file);
    if (!opened || opened->size() > maxBytes)
        return false;
    QByteArray bytes(opened->size(), Qt::Uninitialized);
    qint64 got = 0;
    // read() may deliver less than asked for; a 0 before the expected size counts as failure.
    while (got < bytes.size()) {
        const qint64 n = opened->read(bytes.data() + got, bytes.size() - got, got);
        if (n <= 0)
            return false;
        got += n;
    }
    // Assigned only after a full read, so a failure leaves the caller's bytes unchanged.
    into = bytes;
    return true;
}

bool DiscVolume::needsCopy(const QStringList&, Contents) const
{
    return false;
}
