#include "platform/InstanceChannel.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace {
const QByteArray requestVerb = QByteArrayLiteral("activate ");
const QByteArray foundAnswer = QByteArrayLiteral("found\n");
constexpr int clientTimeoutMs = 2000; // a client that says nothing in time is dropped
constexpr int answerTimeoutMs = 1000; // then the next instance is asked
constexpr int retryPauseMs = 50;

std::atomic<int> nextSerial{0};

// Titles are compared ignoring case, so the sockets are named by the lower-case title; hex
// keeps any character of a title out of the file name.
QString socketPrefix(const QString& title)
{
    return QStringLiteral("veltrana-window-") +
           QString::fromLatin1(title.toLower().toUtf8().toHex()) + u'-';
}

// The process id in a socket's name, 0 when the name carries none.
qint64 ownerPid(const QString& fileName, const QString& prefix)
{
    const QString rest = fileName.mid(prefix.size());
    bool ok = false;
    const qint64 pid = rest.left(rest.indexOf(u'-')).toLongLong(&ok);
    return ok && pid > 0 ? pid : 0;
}

// A socket nobody listens on any more, left by an instance that was killed. Only files of
// this user whose process is gone are removed; a live process's socket is never touched.
void removeIfDead(const QString& path, const QString& prefix)
{
    const QFileInfo info(path);
    const qint64 pid = ownerPid(info.fileName(), prefix);
    if (pid == 0 || info.ownerId() != ::getuid())
        return;
    if (::kill(static_cast<pid_t>(pid), 0) == -1 && errno == ESRCH)
        QFile::remove(path);
}

enum class Reply { Found, Refused, Silent };

Reply ask(const QString& path, const QString& title, const QDeadlineTimer& deadline)
{
    const auto wait = [&deadline] {
        return static_cast<int>(std::clamp<qint64>(deadline.remainingTime(), 0, answerTimeoutMs));
    };
    QLocalSocket socket;
    socket.connectToServer(path);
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
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &InstanceChannel::accept);
}

InstanceChannel::~InstanceChannel() = default;

QString InstanceChannel::socketPath(const QString& directory, const QString& title, qint64 pid,
                                    int serial)
{
    return directory + u'/' + socketPrefix(title) + QString::number(pid) + u'-' +
           QString::number(serial) + QStringLiteral(".sock");
}

QStringList InstanceChannel::candidates(const QString& directory, const QString& title)
{
    if (directory.isEmpty())
        return {};
    const QString prefix = socketPrefix(title);
    // Sockets count as system entries; a plain file left in a socket's place is tried too,
    // refuses, and is cleared away like any dead socket.
    const QFileInfoList entries = QDir(directory).entryInfoList(
        {prefix + QStringLiteral("*.sock")}, QDir::System | QDir::Files | QDir::Hidden, QDir::Time);
    QStringList paths;
    for (const QFileInfo& entry : entries) {
        if (ownerPid(entry.fileName(), prefix) != 0)
            paths << entry.absoluteFilePath();
    }
    return paths;
}

bool InstanceChannel::listen(const QString& directory)
{
    if (directory.isEmpty())
        return false;
    const QString path =
        socketPath(directory, m_title, QCoreApplication::applicationPid(), nextSerial++);
    // The name carries this process's id, so whatever is left there belongs to a process
    // that has ended.
    QLocalServer::removeServer(path);
    return m_server->listen(path);
}

QString InstanceChannel::serverPath() const
{
    return m_server->isListening() ? m_server->fullServerName() : QString();
}

bool InstanceChannel::isListening() const
{
    return m_server->isListening();
}

void InstanceChannel::accept()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        QTimer::singleShot(clientTimeoutMs, socket, [socket] { socket->abort(); });
    }
}

void InstanceChannel::readFrom(QLocalSocket* socket)
{
    if (socket->bytesAvailable() > maxMessageSize ||
        (!socket->canReadLine() && socket->bytesAvailable() >= maxMessageSize)) {
        socket->abort();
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
        socket->abort();
        return;
    }
    socket->write(foundAnswer);
    socket->flush();
    socket->disconnectFromServer();
    Q_EMIT activationRequested();
}

InstanceChannel::Lookup InstanceChannel::requestActivation(const QString& title,
                                                           const QString& directory, int timeoutMs)
{
    if (directory.isEmpty())
        return Lookup::NotFound;
    const QDeadlineTimer deadline(timeoutMs);
    const QString prefix = socketPrefix(title);
    QStringList asked; // a busy instance gets no duplicate requests
    while (!deadline.hasExpired()) {
        const QStringList paths = candidates(directory, title);
        for (const QString& path : paths) {
            if (asked.contains(path))
                continue;
            if (deadline.hasExpired())
                return Lookup::NotFound;
            switch (ask(path, title, deadline)) {
            case Reply::Found:
                return Lookup::Found;
            case Reply::Refused:
                removeIfDead(path, prefix);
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
