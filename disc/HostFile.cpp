/*
 * Reads a window of an open file at explicit positions. open() and part() each give the object a
 * descriptor of its own, which the destructor closes; read() clips a request to the window, shifts
 * it by the base and leaves the looping to readFully().
 */
#include "disc/HostFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

HostFile::HostFile(int fd, qint64 base, qint64 length)
    : m_fd(fd)
    , m_base(base)
    , m_length(length)
{}

HostFile::~HostFile()
{
    ::close(m_fd);
}

std::unique_ptr<HostFile> HostFile::open(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return nullptr;
    struct stat info = {};
    // The open descriptor is examined, not the path, so the file checked is the file read.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<HostFile>(new HostFile(fd, 0, static_cast<qint64>(info.st_size)));
}

std::unique_ptr<HostFile> HostFile::part(int fd, qint64 base, qint64 length)
{
    const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return nullptr;
    return std::unique_ptr<HostFile>(new HostFile(copy, base, length));
}

qint64 HostFile::read(char* into, qint64 size, qint64 offset) const
{
    if (offset < 0 || size < 0) {
        errno = EINVAL;
        return -1;
    }
    // With a length of 5000, a read of 2048 at 4096 is cut to 904; from 5000 on it yields 0.
    const qint64 wanted = std::min(size, std::max<qint64>(0, m_length - offset));
    return readFully(m_fd, into, wanted, m_base + offset);
}

qint64 HostFile::readFully(int fd, char* into, qint64 size, qint64 offset)
{
    qint64 got = 0;
    while (got < size) {
        const ssize_t n = pread(fd, into + got, static_cast<size_t>(size - got), offset + got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += n;
    }
    return got;
}
