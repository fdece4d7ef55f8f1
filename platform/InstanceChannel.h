#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

// The per-user channel through which a starting instance finds a running instance's window
// by its title (ignoring case) and asks it to come forward. It lives in the user's private
// runtime folder and is owner-only; a malformed message is dropped without an answer.
class InstanceChannel : public QObject
{
    Q_OBJECT

public:
    enum class Lookup { Found, NotFound };

    explicit InstanceChannel(const QString& title, QObject* parent = nullptr);
    ~InstanceChannel() override;

    // Starts answering lookups for the title. False when there is no runtime folder or a live
    // instance already answers for the same title.
    bool listen(const QString& directory);
    bool isListening() const;

    // Asks the instance that answers for the title to come forward.
    static Lookup requestActivation(const QString& title, const QString& directory,
                                    int timeoutMs = 3000);

    static QString socketPath(const QString& directory, const QString& title);
    static constexpr qsizetype maxMessageSize = 256;

Q_SIGNALS:
    void activationRequested();

private:
    void accept();
    void readFrom(QLocalSocket* socket);

    QString m_title;
    QLocalServer* m_server;
};
