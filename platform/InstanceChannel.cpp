#include "platform/InstanceChannel.h"

#include "platform/InstanceFileName.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
const QByteArray requestVerb = QByteArrayLiteral("activate ");
const QByteArray openVerb = QByteArrayLiteral("open ");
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

// A socket address for a path; none when the path does not fit into one.
struct SocketAddress
{
    sockaddr_un address{};
    socklen_t size = 0;

    const sockaddr* data() const { return reinterpret_cast<const sockaddr*>(&address); }
};

std::optional<SocketAddress> addressOf(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty() || name.size() > maxAddressSize || name.contains('\0'))
        return std::nullopt;
    SocketAddress result;
    result.address.sun_family = AF_UNIX;
    std::memcpy(result.address.sun_path, name.constData(), size_t(name.size()));
    result.size = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(name.size()) + 1);
    return result;
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The folder is the user's own already; this keeps the rule should its mode ever be wrong.
bool fromThisUser(int socket)
{
    ucred peer{};
    socklen_t size = sizeof(peer);
    return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           peer.uid == ::geteuid();
}

// Until the socket is ready for the events or the deadline passes; false when it passed.
// A peer that hung up or failed wakes it too, and the next call on the socket tells which.
bool waitFor(int socket, short events, const QDeadlineTimer& deadline)
{
    for (;;) {
        pollfd entry{socket, events, 0};
        const int ready = ::poll(
            &entry, 1, static_cast<int>(std::clamp<qint64>(deadline.remainingTime(), 0, INT_MAX)));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

enum class Reply { Found, Refused, Silent };

enum class Connection { Made, Refused, Failed };

// A blocking connect waits while the server's queue is full, for as long as the socket's send
// timeout allows, and an interrupted one leaves a local socket unconnected, to be tried again.
Connection connectTo(int socket, const SocketAddress& address, const QDeadlineTimer& deadline)
{
    for (;;) {
        const qint64 remaining = deadline.remainingTime();
        if (remaining <= 0)
            return Connection::Failed;
        // Never zero, which would mean no timeout at all.
        const timeval wait{static_cast<time_t>(remaining / 1000),
                           static_cast<suseconds_t>(remaining % 1000 * 1000)};
        if (::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof(wait)) != 0)
            return Connection::Failed;
        if (::connect(socket, address.data(), address.size) == 0)
            return Connection::Made;
        switch (errno) {
        case EINTR:
        case EAGAIN: // the queue stayed full; the deadline decides
            continue;
        case ECONNREFUSED: // nobody listens, or a plain file in a socket's place
        case ENOENT:
            return Connection::Refused;
        default:
            return Connection::Failed;
        }
    }
}

bool sendAll(int socket, const QByteArray& bytes, const QDeadlineTimer& deadline)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        // A server that has gone makes this fail with EPIPE instead of raising SIGPIPE.
        const ssize_t count = ::send(socket, bytes.constData() + sent, size_t(bytes.size() - sent),
                                     MSG_NOSIGNAL | MSG_DONTWAIT);
        if (count > 0)
            sent += count;
        else if (count < 0 && errno == EINTR)
            continue;
        else if (count == 0 || errno != EAGAIN || !waitFor(socket, POLLOUT, deadline))
            return false;
    }
    return true;
}

// Text that a client sent, when it is well-formed UTF-8.
std::optional<QString> fromUtf8(const QByteArray& bytes)
{
    QString text = QString::fromUtf8(bytes);
    if (text.toUtf8() != bytes)
        return std::nullopt;
    return text;
}

// Only the one spelling that the client makes is taken, so that every request has exactly one
// meaning: no missing padding, no line breaks, no characters outside the alphabet.
std::optional<QString> decodedField(const QByteArray& field)
{
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(field, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.toBase64() != field)
        return std::nullopt;
    return fromUtf8(decoded.decoded);
}

QByteArray requestLine(const QString& title, const QStringList& arguments)
{
    // Older versions answer only this form, and coming forward is all they can do.
    if (arguments.isEmpty())
        return requestVerb + title.toUtf8() + '\n';
    QByteArray line = openVerb + title.toUtf8().toBase64();
    for (const QString& argument : arguments)
        line += ' ' + argument.toUtf8().toBase64();
    return line + '\n';
}

struct Request
{
    QString title;
    QStringList arguments;
};

// A request line without its line feed; none when it is malformed.
std::optional<Request> parseRequest(const QByteArray& line)
{
    if (line.startsWith(requestVerb)) {
        const std::optional<QString> title = fromUtf8(line.sliced(requestVerb.size()));
        if (!title)
            return std::nullopt;
        return Request{*title, {}};
    }
    if (!line.startsWith(openVerb))
        return std::nullopt;
    const QList<QByteArray> fields = line.sliced(openVerb.size()).split(' ');
    if (fields.size() > 1 + InstanceChannel::maxArguments)
        return std::nullopt;
    const std::optional<QString> title = decodedField(fields.first());
    if (!title)
        return std::nullopt;
    Request request{*title, {}};
    for (qsizetype i = 1; i < fields.size(); ++i) {
        const std::optional<QString> argument = decodedField(fields.at(i));
        if (!argument)
            return std::nullopt;
        request.arguments << *argument;
    }
    return request;
}

Reply ask(const QString& address, const QByteArray& request, const QDeadlineTimer& deadline,
          std::chrono::milliseconds answerTimeout)
{
    const QDeadlineTimer answerDeadline = std::min(deadline, QDeadlineTimer(answerTimeout));
    const std::optional<SocketAddress> where = addressOf(address);
    if (!where)
        return Reply::Refused; // nothing can listen there
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return Reply::Silent;
    const auto closeSocket = qScopeGuard([socket] { ::close(socket); });
    switch (connectTo(socket, *where, answerDeadline)) {
    case Connection::Made:
        break;
    case Connection::Refused:
        return Reply::Refused;
    case Connection::Failed:
        return Reply::Silent;
    }
    if (!sendAll(socket, request, answerDeadline))
        return Reply::Silent;
    QByteArray answer;
    char buffer[16];
    while (answer.size() < foundAnswer.size()) {
        const ssize_t count =
            ::recv(socket, buffer, size_t(foundAnswer.size() - answer.size()), MSG_DONTWAIT);
        if (count > 0)
            answer.append(buffer, count);
        else if (count < 0 && errno == EINTR)
            continue;
        else if (count == 0 || errno != EAGAIN || !waitFor(socket, POLLIN, answerDeadline))
            break;
    }
    return answer == foundAnswer ? Reply::Found : Reply::Silent;
}
} // namespace

// A connected client: its socket and what it has sent so far.
class InstanceChannel::Client : public QObject
{
public:
    Client(int socket, QObject* parent)
        : QObject(parent)
        , m_socket(socket)
        , m_notifier(socket, QSocketNotifier::Read, this)
    {}
    ~Client() override { close(); }

    int socket() const { return m_socket; }
    bool isOpen() const { return m_socket >= 0; }
    QSocketNotifier* notifier() { return &m_notifier; }
    QByteArray& received() { return m_received; }

    void close()
    {
        // Before the descriptor goes, so that the event loop never polls a closed one.
        m_notifier.setEnabled(false);
        if (m_socket >= 0)
            ::close(m_socket);
        m_socket = -1;
    }

private:
    int m_socket;
    QSocketNotifier m_notifier;
    QByteArray m_received;
};

InstanceChannel::InstanceChannel(const QString& title, QObject* parent)
    : QObject(parent)
    , m_title(title)
    , m_listener(new QSocketNotifier(QSocketNotifier::Read, this))
    , m_watch(new QTimer(this))
    , m_serial(nextSerial++)
{
    connect(m_listener, &QSocketNotifier::activated, this, &InstanceChannel::accept);
    m_watch->setInterval(std::chrono::seconds(1));
    connect(m_watch, &QTimer::timeout, this, &InstanceChannel::watch);
}

InstanceChannel::~InstanceChannel()
{
    // The socket's file is removed through the folder handle, so before the handle goes.
    stopListening();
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
    stopListening(); // through the old handle, before it goes
    closeFolderHandle(m_folderHandle);
    m_folderHandle = openFolderHandle(directory);
    // Every killed instance leaves its socket behind, whatever its title.
    const QFileInfoList entries = QDir(directory).entryInfoList(
        {socketKind + u'*' + socketSuffix}, QDir::System | QDir::Files | QDir::Hidden);
    for (const QFileInfo& entry : entries)
        removeIfDead(entry);
    const bool listening = listenAgain();
    if (!listening)
        qWarning("Later starts cannot bring this window forward: %ls.", qUtf16Printable(m_error));
    m_watch->start();
    return listening;
}

bool InstanceChannel::listenAgain()
{
    stopListening();
    m_path = socketPath(m_directory, m_title, QCoreApplication::applicationPid(), m_serial);
    const QString address = socketAddress(m_path, m_folderHandle);
    const std::optional<SocketAddress> where = addressOf(address);
    if (!where) {
        m_error = QStringLiteral("%1: %2").arg(m_path, systemError(ENAMETOOLONG));
        return false;
    }
    const QByteArray name = QFile::encodeName(address);
    // The name carries this process's id, so whatever is left there belongs to this channel
    // or to a process that has ended.
    ::unlink(name.constData());
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket < 0) {
        const int error = errno;
        m_error = QStringLiteral("%1: %2").arg(m_path, systemError(error));
        return false;
    }
    const auto fail = [this, socket] {
        const int error = errno;
        m_error = QStringLiteral("%1: %2").arg(m_path, systemError(error));
        ::close(socket);
        return false;
    };
    // Linux gives the file that bind() makes the mode of the socket itself, so the file is
    // owner-only from its first moment on, not only after a chmod().
    if (::fchmod(socket, S_IRUSR | S_IWUSR) != 0 || ::bind(socket, where->data(), where->size) != 0)
        return fail();
    struct stat info
    {};
    if (::listen(socket, SOMAXCONN) != 0 || ::lstat(name.constData(), &info) != 0 ||
        ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0 &&
         ::chmod(name.constData(), S_IRUSR | S_IWUSR) != 0)) {
        fail();
        ::unlink(name.constData());
        return false;
    }
    m_socket = socket;
    m_socketInode = S_ISSOCK(info.st_mode) ? info.st_ino : 0;
    m_listener->setSocket(socket);
    m_listener->setEnabled(true);
    m_error.clear();
    return true;
}

void InstanceChannel::stopListening()
{
    if (m_socket < 0)
        return;
    m_listener->setEnabled(false);
    ::close(m_socket);
    m_socket = -1;
    ::unlink(QFile::encodeName(socketAddress(m_path, m_folderHandle)).constData());
}

void InstanceChannel::watch()
{
    // Accepting stops the server when it fails, and a removed file cannot be reached.
    if (m_socket >= 0 && m_socketInode != 0 && socketInode(m_path) == m_socketInode)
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
    return isListening() ? m_path : QString();
}

bool InstanceChannel::isListening() const
{
    return m_socket >= 0;
}

int InstanceChannel::clientCount() const
{
    return static_cast<int>(m_clients.size());
}

void InstanceChannel::accept()
{
    while (m_socket >= 0) {
        const int socket = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (socket < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno == EAGAIN)
                return;
            // Out of descriptors or memory: the server stops, which gives up the clients
            // still queued, and the watch makes it again once there is room.
            stopListening();
            return;
        }
        if (!fromThisUser(socket)) {
            ::close(socket);
            continue;
        }
        auto* client = new Client(socket, this);
        connect(client->notifier(), &QSocketNotifier::activated, client,
                [this, client] { readFrom(client); });
        QTimer::singleShot(m_idleTimeout, client, [this, client] { drop(client); });
        m_clients.append(client);
        while (m_clients.size() > std::max(m_maxClients, 1))
            drop(m_clients.first());
    }
}

void InstanceChannel::drop(Client* client)
{
    m_clients.removeAll(client);
    client->close();
    client->deleteLater(); // it may be the one whose notifier is being served
}

void InstanceChannel::readFrom(Client* client)
{
    if (!client->isOpen())
        return;
    QByteArray& received = client->received();
    // What came before holds no line feed, or the client would be gone.
    const qsizetype searchFrom = received.size();
    // What is beyond the largest message is left unread: it is dropped anyway.
    bool ended = false;
    while (received.size() < maxMessageSize) {
        char buffer[4096];
        const ssize_t count =
            ::recv(client->socket(), buffer,
                   size_t(std::min(qsizetype(sizeof(buffer)), maxMessageSize - received.size())),
                   MSG_DONTWAIT);
        if (count > 0) {
            received.append(buffer, count);
        } else if (count < 0 && errno == EINTR) {
            continue;
        } else {
            ended = count == 0 || errno != EAGAIN;
            break;
        }
    }
    // A request, its line feed included, is shorter than maxMessageSize bytes.
    const qsizetype lineEnd = received.indexOf('\n', searchFrom);
    if (received.size() >= maxMessageSize || (lineEnd < 0 && ended)) {
        drop(client);
        return;
    }
    if (lineEnd < 0)
        return;
    const std::optional<Request> request =
        lineEnd == received.size() - 1 ? parseRequest(received.first(lineEnd)) : std::nullopt;
    if (!request || request->title.compare(m_title, Qt::CaseInsensitive) != 0) {
        drop(client);
        return;
    }
    // Nothing went out on the socket before, so the answer fits into its buffer at once. A
    // client that has gone already makes the send fail, and the request still counts.
    ssize_t sent;
    do {
        sent = ::send(client->socket(), foundAnswer.constData(), size_t(foundAnswer.size()),
                      MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (sent < 0 && errno == EINTR);
    drop(client);
    Q_EMIT activationRequested(request->arguments);
}

InstanceChannel::Lookup InstanceChannel::requestActivation(const QString& title,
                                                           const QString& directory,
                                                           const QStringList& arguments,
                                                           std::chrono::milliseconds timeout,
                                                           std::chrono::milliseconds answerTimeout)
{
    // Every instance would drop it, and the time until the lookup gave up would be wasted.
    const QByteArray request = requestLine(title, arguments);
    if (arguments.size() > maxArguments || request.size() >= maxMessageSize)
        return Lookup::TooLarge;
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
            switch (ask(socketAddress(path, folderHandle), request, deadline, answerTimeout)) {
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
