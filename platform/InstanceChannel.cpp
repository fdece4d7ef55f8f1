#include "InstanceChannel.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

namespace {
const QByteArray requestVerb = QByteArrayLiteral("activate ");
const QByteArray foundAnswer = QByteArrayLiteral("found\n");
constexpr int clientTimeoutMs = 2000; // a client that says nothing in time is dropped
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

QString InstanceChannel::socketPath(const QString& directory, const QString& title)
{
    // Titles are compared ignoring case, so the channel is named by the lower-case title;
    // hex keeps any character of a title out of the file name.
    return directory + QStringLiteral("/veltrana-window-") +
           QString::fromLatin1(title.toLower().toUtf8().toHex()) + QStringLiteral(".sock");
}

bool InstanceChannel::listen(const QString& directory)
{
    if (directory.isEmpty())
        return false;
    const QString path = socketPath(directory, m_title);
    // Another instance (started under another file name) may answer already: its channel is
    // left alone. The owner-only server is created beside the path and renamed over it, so
    // listening would silently take the name over.
    QLocalSocket probe;
    probe.connectToServer(path);
    if (probe.waitForConnected(500))
        return false;
    // Whatever is left at the path belongs to a process that has ended.
    QLocalServer::removeServer(path);
    return m_server->listen(path);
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
    QLocalSocket socket;
    socket.connectToServer(socketPath(directory, title));
    if (!socket.waitForConnected(timeoutMs))
        return Lookup::NotFound;
    socket.write(requestVerb + title.toUtf8() + '\n');
    if (!socket.waitForBytesWritten(timeoutMs))
        return Lookup::NotFound;
    // Sent once: a busy instance gets no duplicate requests.
    QByteArray answer;
    while (answer.size() < foundAnswer.size() && socket.waitForReadyRead(timeoutMs))
        answer += socket.read(foundAnswer.size() - answer.size());
    return answer == foundAnswer ? Lookup::Found : Lookup::NotFound;
}
