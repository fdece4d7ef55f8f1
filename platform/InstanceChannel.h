#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>

class QSocketNotifier;
class QTimer;

// The per-user channel through which a starting instance finds a running instance's window
// by its title (ignoring case) and asks it to come forward, handing over what it was started
// with, so that the running instance opens that instead. Every running instance answers on
// a socket of its own in the user's private runtime folder, so copies under other file names
// stay reachable whichever of them ends first. The sockets are owner-only and a peer of
// another user is dropped; a malformed message is dropped without an answer.
//
// A request is one line, answered with "found\n". A plain "come forward" is the line
// "activate TITLE", which older versions understand too. With arguments it is
// "open TITLE ARGUMENT...", each field the Base64 of its UTF-8 and the fields separated by single
// spaces, so that no file name, whatever it holds, can be mistaken for the line's structure;
// an empty argument is an empty field.
//
// A client holds one of a few places only as long as it takes to send a request: a client
// that stays silent is dropped after a short time, and when all places are taken, the oldest
// client makes way for the newest. Should the socket go away (its file removed, or the server
// stopped by an error), the channel makes it again. However long the folder's path, the
// sockets are reached through a handle of the folder where their path would not fit into a
// socket address.
class InstanceChannel : public QObject
{
    Q_OBJECT

public:
    enum class Lookup {
        Found,
        NotFound,
        // The request would be too long or carry too many arguments, so it was not sent.
        TooLarge,
    };

    explicit InstanceChannel(const QString& title, QObject* parent = nullptr);
    ~InstanceChannel() override;

    // Starts answering lookups for the title, after clearing away the sockets that ended
    // instances left in the folder. False when there is no runtime folder or the socket
    // cannot be made.
    bool listen(const QString& directory);
    bool isListening() const;
    // Where this channel answers; empty while it does not listen.
    QString serverPath() const;

    // How long a client may stay silent before it is dropped.
    std::chrono::milliseconds idleTimeout() const { return m_idleTimeout; }
    void setIdleTimeout(std::chrono::milliseconds timeout) { m_idleTimeout = timeout; }
    // How many clients are served at once.
    int maxClients() const { return m_maxClients; }
    void setMaxClients(int count) { m_maxClients = count; }
    // How often the channel checks that its socket is still there.
    std::chrono::milliseconds watchInterval() const;
    void setWatchInterval(std::chrono::milliseconds interval);
    // The clients connected at this moment.
    int clientCount() const;

    // Asks one running instance that answers for the title to come forward and to open the
    // arguments, trying the newest first; without arguments it only comes forward. An instance
    // takes its lock before it listens, so while none answers the lookup is tried again until
    // the time is up. Each instance is asked at most once, and waited for at most
    // answerTimeout. The arguments are handed over as they are: the caller makes paths
    // absolute, since the running instance has a working folder of its own.
    static Lookup
    requestActivation(const QString& title, const QString& directory, const QStringList& arguments,
                      std::chrono::milliseconds timeout = std::chrono::seconds(3),
                      std::chrono::milliseconds answerTimeout = std::chrono::seconds(1));

    // The sockets of the instances that may answer for the title, newest first.
    static QStringList candidates(const QString& directory, const QString& title);
    // The socket a process's channel uses; serial tells several channels of one process apart.
    // Its length does not grow with the title's.
    static QString socketPath(const QString& directory, const QString& title, qint64 pid,
                              int serial);
    // A request, its line feed included, is shorter than this; it leaves room for
    // maxArguments paths of PATH_MAX bytes.
    static constexpr qsizetype maxMessageSize = 64 * 1024;
    static constexpr qsizetype maxArguments = 8;

Q_SIGNALS:
    // The arguments are empty for a plain "come forward".
    void activationRequested(const QStringList& arguments);

private:
    class Client;

    bool listenAgain();
    void stopListening();
    void watch();
    void accept();
    void readFrom(Client* client);
    void drop(Client* client);

    QString m_title;
    QString m_directory;
    QString m_path;          // the socket's file
    QString m_error;         // why the socket could not be made
    int m_folderHandle = -1; // the directory's, for a path too long for a socket address
    int m_socket = -1;       // the listening one
    QSocketNotifier* m_listener;
    QTimer* m_watch;
    QList<Client*> m_clients; // oldest first
    int m_serial;
    quint64 m_socketInode = 0;
    std::chrono::milliseconds m_idleTimeout = std::chrono::seconds(1);
    int m_maxClients = 16;
};
