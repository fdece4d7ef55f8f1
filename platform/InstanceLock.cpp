#include "platform/InstanceLock.h"

#include "platform/InstanceFileName.h"
#include "platform/RuntimeFolder.h"

#include <QFile>
#include <QLockFile>
#include <QSysInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The lock file holds a few short lines; more is not a lock file's.
constexpr qsizetype maxLockFileSize = 4096;
constexpr qsizetype maxHostLength = 64;

// An open file descriptor, closed when it goes.
class FileHandle
{
public:
    explicit FileHandle(int fd)
        : m_fd(fd)
    {}
    ~FileHandle()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

QByteArray readHead(int fd)
{
    QByteArray content(maxLockFileSize, '\0');
    const ssize_t size = ::pread(fd, content.data(), static_cast<size_t>(content.size()), 0);
    content.truncate(size > 0 ? size : 0);
    return content;
}

InstanceLock::Holder parse(const QByteArray& content)
{
    // QLockFile writes the process id, the application name, the host name, the machine's
    // unique id and the boot's, one a line.
    InstanceLock::Holder holder;
    const QList<QByteArray> lines = content.split('\n');
    bool ok = false;
    const qint64 pid = lines.value(0).toLongLong(&ok);
    if (!ok || pid <= 0)
        return holder;
    holder.pid = pid;
    const QByteArray host = lines.value(2);
    const QByteArray machineId = lines.value(3);
    // As QLockFile judges it: by the machine's id where the file has one, else by the name.
    const bool thisMachine = !machineId.isEmpty()
                                 ? machineId == QSysInfo::machineUniqueId()
                                 : host.isEmpty() || host == QSysInfo::machineHostName().toUtf8();
    if (thisMachine) {
        holder.kind = InstanceLock::Holder::Kind::ThisMachine;
        return holder;
    }
    holder.kind = InstanceLock::Holder::Kind::OtherMachine;
    const QString name = QString::fromUtf8(host);
    for (const QChar c : name) {
        if (holder.host.size() == maxHostLength)
            break;
        holder.host += c.isPrint() ? c : u'?';
    }
    return holder;
}

// Opens the lock file without following a link and without waiting on anything that is no
// regular file; -1 when there is none.
int openLockFile(const QByteArray& path, quint64* inode)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat info
    {};
    if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        *inode = info.st_ino;
        return fd;
    }
    if (fd >= 0)
        ::close(fd);
    return -1;
}

// Whether the lock file is a regular file or not there. QLockFile opens what it finds to read
// it, and a FIFO there would keep it waiting for a writer for ever; nothing else is a lock
// file either, a link to one included. Only the user can put anything into the private
// runtime folder, so what may change after the look is the user's own doing.
bool isRegularOrMissing(const QString& path)
{
    struct stat info
    {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return errno == ENOENT;
    return S_ISREG(info.st_mode);
}

} // namespace

InstanceLock::InstanceLock(const QString& name, const QString& directory)
{
    if (directory.isEmpty()) {
        qWarning("Only one instance should run, but there is no private folder for its lock: "
                 "this one runs whether or not another does.");
        return;
    }
    m_lock = std::make_unique<QLockFile>(filePath(directory, name));
    // Staleness is judged by the holder being alive, never by the lock's age.
    m_lock->setStaleLockTime(0);
    // tryLock() itself takes over a file whose holder has died, and only then. Here the file
    // is never removed on any other ground: between another process making it and locking
    // it, it looks unheld, and taking it then would leave two holders. takeOverAbandoned()
    // may, once the holder has been silent for seconds.
    const bool lockable = isRegularOrMissing(m_lock->fileName());
    if (lockable && m_lock->tryLock(0)) {
        m_state = State::Held;
        return;
    }
    if (lockable && m_lock->error() == QLockFile::LockFailedError) {
        m_state = State::OtherInstance;
        lookAtHolder();
        return;
    }
    qWarning("Only one instance should run, but the lock file %ls cannot be made: this one "
             "runs whether or not another does.",
             qUtf16Printable(m_lock->fileName()));
    m_lock.reset();
}

InstanceLock::~InstanceLock() = default;

QString InstanceLock::fileName() const
{
    return m_lock ? m_lock->fileName() : QString();
}

void InstanceLock::lookAtHolder()
{
    quint64 inode = 0;
    const FileHandle file(openLockFile(QFile::encodeName(fileName()), &inode));
    m_holder = file.fd() < 0 ? Holder() : parse(readHead(file.fd()));
    if (m_firstInode == 0 && m_holder.kind == Holder::Kind::Unnamed)
        m_firstInode = inode;
}

InstanceLock::State InstanceLock::takeOverAbandoned()
{
    if (m_state != State::OtherInstance || !isRegularOrMissing(fileName()))
        return m_state;
    // A holder that has died since the first look, judged as at the start.
    if (m_lock->tryLock(0)) {
        m_state = State::Held;
        m_holder = {};
        return m_state;
    }
    const quint64 firstInode = m_firstInode;
    lookAtHolder();
    if (firstInode == 0 || m_holder.kind != Holder::Kind::Unnamed)
        return m_state;

    // Removed as QLockFile removes a stale file: only the holder of the removal lock beside
    // it may, so that no two processes each remove one file, the second another's new one.
    QLockFile removal(fileName() + QStringLiteral(".rmlock"));
    if (!removal.tryLock(0))
        return m_state;
    const QByteArray path = QFile::encodeName(fileName());
    {
        quint64 inode = 0;
        const FileHandle file(openLockFile(path, &inode));
        struct stat named
        {};
        // The same file as at the first look, unheld: every holder keeps an exclusive flock on
        // its file from the moment after it made it (the moment before is seconds past), and
        // this one holds it now, so nobody can start holding it until it is gone.
        if (file.fd() < 0 || inode != firstInode || ::flock(file.fd(), LOCK_EX | LOCK_NB) != 0 ||
            parse(readHead(file.fd())).kind != Holder::Kind::Unnamed ||
            ::lstat(path.constData(), &named) != 0 || named.st_ino != firstInode ||
            ::unlink(path.constData()) != 0)
            return m_state;
    }
    removal.unlock();
    qWarning("The lock file %ls named no process and nobody held it: taken over.",
             qUtf16Printable(fileName()));
    if (isRegularOrMissing(fileName()) && m_lock->tryLock(0)) {
        m_state = State::Held;
        m_holder = {};
    } else {
        lookAtHolder(); // another start made it first
    }
    return m_state;
}

QString InstanceLock::runtimeDirectory()
{
    const RuntimeFolder folder = RuntimeFolder::find();
    if (!folder.isValid())
        qWarning("No private runtime folder: %ls.", qUtf16Printable(folder.problem()));
    return folder.path();
}

QString InstanceLock::filePath(const QString& directory, const QString& name)
{
    return directory + QStringLiteral("/veltrana-instance-") + InstanceFileName::of(name) +
           QStringLiteral(".lock");
}
