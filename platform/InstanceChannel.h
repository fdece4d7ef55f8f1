#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

// The per-user channel through which a starting instance finds a running instance's window
// by its title (ignoring case) and asks it to come forward. Every running instance answers on
// a socket of its own in the user's private runtime folder, so copies under other file names
// stay reachable whichever of them ends first. The sockets are owner-only; a malformed message
// is dropped without an answer.
class InstanceChannel : public QObject
{
    Q_OBJECT

public:
    enum class Lookup { Found, NotFound };

    explicit InstanceChannel(const QString& title, QObject* parent = nullptr);
    ~InstanceChannel() override;

    // Starts answering lookups for the title. False when there is no runtime folder or the
    // socket cannot be made.
    bool listen(const QString& directory);
    bool isListening() const;
    // Where this channel answers; empty while it does not listen.
    QString serverPath() const;

    // Asks one running instance that answers for the title to come forward, trying the newest
    // first. An instance takes its lock before it listens, so while none answers the lookup is
    // tried again until the time is up. Each instance is asked at most once.
    static Lookup requestActivation(const QString& title, const QString& directory,
                                    int timeoutMs = 3000);

    // The sockets of the instances that may answer for the title, newest first.
    static QStringList candidates(const QString& directory, const QString& title);
    // The socket a process's channel uses; serial tells several channels of one process apart.
    static QString socketPath(const QString& directory, const QString& title, qint64 pid,
                              int serial);
    static constexpr qsizetype maxMessageSize = 256;

Q_SIGNALS:
    void activationRequested();

private:
    void accept();
    void readFrom(QLocalSocket* socket);

    QString m_title;
    QLocalServer* m_server;
};
