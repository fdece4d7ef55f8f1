#include "platform/InstanceChannel.h"

#include "platform/InstanceFileName.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
const QByteArray requestVerb = QByteArrayLiteral("activate ");
const QByteArray foundAnswer = QByteArrayLiteral("found\n");
const QString socketKind = QStringLiteral("veltrana-window-");
const QString socketSuffix = QStringLiteral(".sock");
constexpr qint64 retryPauseMs = 50;

std::atomic<int> nextSerial{0};

// Titles are compared ignoring case, so the sockets are named by the lower-case title.
QString socketPrefix(const QString& title)
{
    return socketKind + InstanceFileName::of(title.toLower()) + u'-';
}

// The process id in a socket's name, 0 when the name is not one of a channel's sockets.
qint64 ownerPid(const QString& fileName)
{
    if (!fileName.startsWith(socketKind) || !fileName.endsWith(socketSuffix))
        return 0;
    // kind (two parts), title prefix, title hash, process id, serial
    const QStringList parts = fileName.chopped(socketSuffix.size()).split(u'-');
    if (parts.size() != 6)
        return 0;
    bool pidOk = false;
    bool serialOk = false;
    const qint64 pid = parts.at(4).toLongLong(&pidOk);
    parts.at(5).toInt(&serialOk);
    return pidOk && serialOk && pid > 0 ? pid : 0;
}

// A socket nobody listens on any more, left by an instance that was killed. Only files of
// this user whose process is gone are removed; a live process's socket is never touched.
void removeIfDead(const QFileInfo& info)
{
    const qint64 pid = ownerPid(info.fileName());
    if (pid == 0 || info.ownerId() != ::geteuid())
        return;
    if (::kill(static_cast<pid_t>(pid), 0) == -1 && errno == ESRCH)
        QFile::remove(info.absoluteFilePath());
}

// A socket's address holds at most 107 bytes, which a long runtime folder leaves no room for.
// A longer path is reached through a handle of the folder instead, as "/proc/self/fd/N/name",
// whose length does not depend on the folder's. The handle stays on the folder that was
// opened, whatever is renamed or linked later, and it is this process's alone.
constexpr qsizetype maxAddressSize = sizeof(sockaddr_un::sun_path) - 1;

int openFolderHandle(const QString& directory)
{
    return ::open(QFile::encodeName(directory).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

void closeFolderHandle(int handle)
{
    if (handle >= 0)
        ::close(handle);
}

// What to bind or connect to for a socket path of the folder the handle is open on.
QString socketAddress(const QString& path, int folderHandle)
{
    if (QFile::encodeName(path).size() <= maxAddressSize || folderHandle < 0)
        return path;
    return QStringLiteral("/proc/self/fd/%1/").arg(folderHandle) + QFileInfo(path).fileName();
}

// The socket's identity, so that a file made in its place is told from it; 0 when none.
quint64 socketInode(const QString& path)
{
    struct stat info
    {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISSOCK(info.st_mode))
        return 0;
    return info.st_ino;
}

// The folder is the user's own already; this keeps the rule should its mode ever be wrong.
bool fromThisUser(const QLocalSocket& socket)
{
    ucred peer{};
    socklen_t size = sizeof(peer);
    return ::getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer,
                        &size) == 0 &&
           peer.uid == ::geteuid();
}

enum class Reply { Found, Refused, Silent };

Reply ask(const QString& address, const QString& title, const QDeadlineTimer& deadline,
          std::chrono::milliseconds answerTimeout)
{
    const auto wait = [&deadline, answerTimeout] {
        return static_cast<int>(
            std::clamp<qint64>(deadline.remainingTime(), 0, answerTimeout.count()));
    };
    QLocalSocket socket;
    socket.connectToServer(address);
    if (!socket.waitForConnected(wait())) {
        const QLocalSocket::LocalSocketError error = socket.error();
        return error == QLocalSocket::ConnectionRefusedError ||
                       error == QLocalSocket::ServerNotFoundError
                   ? Reply::Refused
                   : Reply::Silent;
    }
    socket.write(requestVerb + title.toUtf8() + '\n');
    if (!socket.waitForBytesWritten(wait()))
        return Reply::Silent;
    QByteArray answer;
    while (answer.size() < foundAnswer.size() && socket.waitForReadyRead(wait()))
        answer += socket.read(foundAnswer.size() - answer.size());
    return answer == foundAnswer ? Reply::Found : Reply::Silent;
}
} // namespace

InstanceChannel::InstanceChannel(const QString& title, QObject* parent)
    : QObject(parent)
    , m_title(title)
    , m_server(new QLocalServer(this))
    , m_watch(new QTimer(this))
    , m_serial(nextSerial++)
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &InstanceChannel::accept);
    m_watch->setInterval(std::chrono::seconds(1));
    connect(m_watch, &QTimer::timeout, this, &InstanceChannel::watch);
}

InstanceChannel::~InstanceChannel()
{
    // The server removes its socket through the folder handle, so before the handle goes.
    m_server->close();
    closeFolderHandle(m_folderHandle);
}

QString InstanceChannel::socketPath(const QString& directory, const QString& title, qint64 pid,
                                    int serial)
{
    return directory + u'/' + socketPrefix(title) + QString::number(pid) + u'-' +
           QString::number(serial) + socketSuffix;
}

QStringList InstanceChannel::candidates(const QString& directory, const QString& title)
{
    if (directory.isEmpty())
        return {};
    // Sockets count as system entries; a plain file left in a socket's place is tried too,
    // refuses, and is cleared away like any dead socket.
    const QFileInfoList entries =
        QDir(directory).entryInfoList({socketPrefix(title) + u'*' + socketSuffix},
                                      QDir::System | QDir::Files | QDir::Hidden, QDir::Time);
    QStringList paths;
    for (const QFileInfo& entry : entries) {
        if (ownerPid(entry.fileName()) != 0)
            paths << entry.absoluteFilePath();
    }
    return paths;
}

bool InstanceChannel::listen(const QString& directory)
{
    m_directory = directory;
    if (directory.isEmpty())
        return false;
    m_server->close(); // through the old handle, before it goes
    closeFolderHandle(m_folderHandle);
    m_folderHandle = openFolderHandle(directory);
    // Every killed instance leaves its socket behind, whatever its title.
    const QFileInfoList entries = QDir(directory).entryInfoList(
        {socketKind + u'*' + socketSuffix}, QDir::System | QDir::Files | QDir::Hidden);
    for (const QFileInfo& entry : entries)
        removeIfDead(entry);
    const bool listening = listenAgain();
    if (!listening)
        qWarning("Later starts cannot bring this window forward: %ls.",
                 qUtf16Printable(m_server->errorString()));
    m_watch->start();
    return listening;
}

bool InstanceChannel::listenAgain()
{
    m_server->close();
    m_path = socketPath(m_directory, m_title, QCoreApplication::applicationPid(), m_serial);
    const QString address = socketAddress(m_path, m_folderHandle);
    // The name carries this process's id, so whatever is left there belongs to this channel
    // or to a process that has ended.
    QLocalServer::removeServer(address);
    if (!m_server->listen(address))
        return false;
    m_socketInode = socketInode(m_path);
    return true;
}

void InstanceChannel::watch()
{
    // The server stops for good when accepting fails, and a removed file cannot be reached.
    if (m_server->isListening() && m_socketInode != 0 && socketInode(m_path) == m_socketInode)
        return;
    listenAgain();
}

std::chrono::milliseconds InstanceChannel::watchInterval() const
{
    return m_watch->intervalAsDuration();
}

void InstanceChannel::setWatchInterval(std::chrono::milliseconds interval)
{
    m_watch->setInterval(interval);
}

QString InstanceChannel::serverPath() const
{
    return m_server->isListening() ? m_path : QString();
}

bool InstanceChannel::isListening() const
{
    return m_server->isListening();
}

int InstanceChannel::clientCount() const
{
    return static_cast<int>(std::count_if(m_clients.begin(), m_clients.end(),
                                          [](const QPointer<QLocalSocket>& c) { return c; }));
}

void InstanceChannel::accept()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (!fromThisUser(*socket)) {
            drop(socket);
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        QTimer::singleShot(m_idleTimeout, socket, [this, socket] { drop(socket); });
        m_clients.removeAll(nullptr);
        m_clients.append(socket);
        while (m_clients.size() > std::max(m_maxClients, 1))
            drop(m_clients.first());
    }
}

void InstanceChannel::drop(QLocalSocket* socket)
{
    m_clients.removeAll(socket);
    socket->abort();
    socket->deleteLater();
}

void InstanceChannel::readFrom(QLocalSocket* socket)
{
    if (socket->bytesAvailable() > maxMessageSize ||
        (!socket->canReadLine() && socket->bytesAvailable() >= maxMessageSize)) {
        drop(socket);
        return;
    }
    if (!socket->canReadLine())
        return;
    QByteArray line = socket->readLine(maxMessageSize);
    line.chop(1); // the line feed
    bool valid = line.startsWith(requestVerb) && socket->bytesAvailable() == 0;
    if (valid) {
        const QByteArray titleBytes = line.mid(requestVerb.size());
        const QString title = QString::fromUtf8(titleBytes);
        valid = title.toUtf8() == titleBytes && // well-formed UTF-8
                title.compare(m_title, Qt::CaseInsensitive) == 0;
    }
    if (!valid) {
        drop(socket);
        return;
    }
    m_clients.removeAll(socket); // answered: it no longer holds a place
    socket->write(foundAnswer);
    socket->flush();
    socket->disconnectFromServer();
    Q_EMIT activationRequested();
}

InstanceChannel::Lookup InstanceChannel::requestActivation(const QString& title,
                                                           const QString& directory,
                                                           std::chrono::milliseconds timeout,
                                                           std::chrono::milliseconds answerTimeout)
{
    if (directory.isEmpty())
        return Lookup::NotFound;
    const QDeadlineTimer deadline(timeout);
    const int folderHandle = openFolderHandle(directory);
    const auto closeHandle = qScopeGuard([folderHandle] { closeFolderHandle(folderHandle); });
    QStringList asked; // a busy instance gets no duplicate requests
    while (!deadline.hasExpired()) {
        const QStringList paths = candidates(directory, title);
        for (const QString& path : paths) {
            if (asked.contains(path))
                continue;
            if (deadline.hasExpired())
                return Lookup::NotFound;
            switch (ask(socketAddress(path, folderHandle), title, deadline, answerTimeout)) {
            case Reply::Found:
                return Lookup::Found;
            case Reply::Refused:
                removeIfDead(QFileInfo(path));
                break;
            case Reply::Silent:
                asked << path;
                break;
            }
        }
        QThread::msleep(static_cast<unsigned long>(
            std::clamp<qint64>(deadline.remainingTime(), 0, retryPauseMs)));
    }
    return Lookup::NotFound;
}
