#include "platform/RegularFileReader.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes the descriptor on every way out.
class Descriptor
{
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

RegularFileReader::RegularFileReader(qint64 maximumSize)
    : m_maximumSize(maximumSize)
{}

RegularFileReader::Contents RegularFileReader::read(const QString& path) const
{
    const QByteArray name = QFile::encodeName(path);
    // Looked at before opening, so that no device is opened at all (opening some has effects);
    // checked again on the open descriptor, since the name may change in between.
    struct stat before = {};
    if (::stat(name.constData(), &before) != 0)
        return {};
    if (!S_ISREG(before.st_mode))
        return {Status::NotRegularFile, {}};

    // O_NONBLOCK: should the name have become a FIFO meanwhile, the open returns at once.
    const Descriptor fd(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0)
        return {};
    struct stat opened = {};
    if (::fstat(fd.get(), &opened) != 0)
        return {};
    if (!S_ISREG(opened.st_mode))
        return {Status::NotRegularFile, {}};
    if (opened.st_size > m_maximumSize)
        return {Status::TooLarge, {}};
    // A regular file after all: reads may wait for the medium as usual (some network and user
    // file systems would otherwise answer "try again").
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return {};

    // The file may grow while it is read: one byte past the maximum is enough to tell.
    QByteArray data(static_cast<qsizetype>(opened.st_size), Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        if (filled == data.size()) {
            if (data.size() > m_maximumSize)
                return {Status::TooLarge, {}};
            data.resize(std::min<qsizetype>(data.size() + 65536, m_maximumSize + 1));
        }
        const ssize_t count = ::read(fd.get(), data.data() + filled, size_t(data.size() - filled));
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return {};
        }
        if (count == 0)
            break;
        filled += count;
    }
    if (filled > m_maximumSize)
        return {Status::TooLarge, {}};
    data.truncate(filled);
    return {Status::Read, data};
}
