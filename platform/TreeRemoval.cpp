#include "platform/TreeRemoval.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool removeBelow(int parent, const char* name, int depth);

// Empties the folder open at `fd` (which this function owns) entry by entry, each relative to
// the descriptor, so a folder swapped for a link meanwhile is never followed.
bool emptyFolder(int fd, int depth)
{
    DIR* dir = fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    bool ok = true;
    // Entries are removed while the folder is read; readdir may then skip or repeat some, so
    // the folder is read again until a pass finds nothing left to remove.
    for (bool removedAny = true; removedAny && ok;) {
        removedAny = false;
        rewinddir(dir);
        errno = 0;
        while (const dirent* entry = readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
                continue;
            if (!removeBelow(dirfd(dir), entry->d_name, depth + 1)) {
                ok = false;
                break;
            }
            removedAny = true;
        }
        if (errno != 0)
            ok = false;
    }
    closedir(dir);
    return ok;
}

bool removeBelow(int parent, const char* name, int depth)
{
    struct stat info = {};
    if (fstatat(parent, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(info.st_mode))
        return unlinkat(parent, name, 0) == 0 || errno == ENOENT;
    if (depth > TreeRemoval::depthLimit || info.st_uid != getuid())
        return false;
    const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A folder made read-only (as extracted folders may be) cannot lose its entries.
    if ((info.st_mode & S_IRWXU) != S_IRWXU && fchmod(fd, S_IRWXU) != 0) {
        ::close(fd);
        return false;
    }
    return emptyFolder(fd, depth) && (unlinkat(parent, name, AT_REMOVEDIR) == 0 || errno == ENOENT);
}

} // namespace

bool TreeRemoval::remove(const QString& path)
{
    if (path.isEmpty())
        return false;
    // The last component is removed relative to its folder, which is itself reached through
    // whatever links the caller's path holds: only what lies at the end is never followed.
    const QByteArray native = QFile::encodeName(path);
    QByteArray trimmed = native;
    while (trimmed.size() > 1 && trimmed.endsWith('/'))
        trimmed.chop(1);
    const qsizetype slash = trimmed.lastIndexOf('/');
    const QByteArray folder = slash < 0    ? QByteArray(".")
                              : slash == 0 ? QByteArray("/")
                                           : trimmed.left(slash);
    const QByteArray name = trimmed.mid(slash + 1);
    if (name.isEmpty() || name == "." || name == "..")
        return false;
    const int parent = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return errno == ENOENT;
    const bool removed = removeBelow(parent, name.constData(), 0);
    ::close(parent);
    return removed;
}
