#pragma once

#include "launch/WinePrefix.h"

#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QStringList>

// Makes or updates the Wine prefix by running wineboot in it, without blocking. A creation
// that fails or is cancelled leaves no prefix behind, so that the next one starts clean; an
// update that does keeps the prefix and what is installed in it.
class WineBoot : public QObject
{
    Q_OBJECT

public:
    enum class Result { Succeeded, Failed, Cancelled };
    Q_ENUM(Result)

    // `wineboot` and `wineserver` are the programs' paths; they run in the inherited
    // environment with WINEPREFIX set to the prefix.
    WineBoot(const QString& wineboot, const QString& wineserver, const WinePrefix& prefix,
             QObject* parent = nullptr);
    ~WineBoot() override;

    void start();
    // Ends wineboot and the Wine server of the prefix; finished(Cancelled) follows.
    void cancel();

    qint64 elapsedMilliseconds() const { return m_timer.isValid() ? m_timer.elapsed() : 0; }
    // The last lines wineboot printed, for a report of its failure.
    QString lastLines() const;
    static constexpr int keptLines = 12;

Q_SIGNALS:
    void finished(WineBoot::Result result);

private:
    void collectOutput();
    void end(Result result);
    void stopServer();

    QString m_wineserver;
    WinePrefix m_prefix;
    bool m_creating = false;
    bool m_cancelled = false;
    QProcess m_process;
    QElapsedTimer m_timer;
    QByteArray m_output; // the tail of wineboot's output
};
