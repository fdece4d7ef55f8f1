/*
 * Fills a FileIdentity from a single stat() or lstat() call, so all its fields describe the same
 * moment.
 */
#include "platform/FileIdentity.h"

#include <QFile>

#include <sys/stat.h>

std::optional<FileIdentity> FileIdentity::of(const QString& path, Links links)
{
    struct stat status
    {};
    const QByteArray name = QFile::encodeName(path);
    // With Keep a link is described itself, even a dangling one; with Follow a dangling link gives
    // nothing.
    const int result = links == Links::Follow ? ::stat(name.constData(), &status)
                                              : ::lstat(name.constData(), &status);
    if (result != 0)
        return std::nullopt;
    FileIdentity identity;
    if (S_ISREG(status.st_mode))
        identity.kind = Kind::RegularFile;
    else if (S_ISDIR(status.st_mode))
        identity.kind = Kind::Folder;
    else if (S_ISLNK(status.st_mode))
        identity.kind = Kind::SymbolicLink;
    identity.size = status.st_size;
    // Widened to 64 bits before multiplying; 2 s and 5 ns give 2000000005.
    identity.modifiedNanoseconds =
        std::int64_t{status.st_mtim.tv_sec} * 1000000000 + status.st_mtim.tv_nsec;
    // Inode numbers are unique only within one device, so comparing files takes both.
    identity.device = status.st_dev;
    identity.inode = status.st_ino;
    return identity;
}
