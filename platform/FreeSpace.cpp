/*
 * Asks statvfs() for the blocks open to unprivileged users and converts them to bytes.
 */
#include "platform/FreeSpace.h"

#include <QFile>

#include <sys/statvfs.h>

qint64 FreeSpace::availableBytes(const QString& folder) const
{
    struct statvfs info = {};
    if (statvfs(QFile::encodeName(folder).constData(), &info) != 0)
        return -1;
    // f_bavail counts units of f_frsize: 1000 of 4096 bytes give 4096000.
    return static_cast<qint64>(info.f_bavail) * static_cast<qint64>(info.f_frsize);
}
