#pragma once

#include "platform/InstanceLock.h"

#include <QString>
#include <QStringList>

class QWidget;

// The single-instance rule at start-up. A second instance asks the running instance's window
// (found by the application title, ignoring case) to come forward, hands it the disc or
// collection it was started on, and then issues the end request; its start-up still runs to
// the end. The first instance answers such requests.
// When nobody answers, the lock is taken over if its holder is provably gone; otherwise the
// start ends after saying, on stderr and in a message box, which lock file keeps it out.
class InstanceHandOver
{
public:
    // Runs the hand-over when another instance holds the lock; otherwise does nothing. The
    // lock's state afterwards says whether this process is now the first instance.
    static void run(InstanceLock& lock, const QString& title, const QString& runtimeDirectory,
                    const QStringList& handOver = {});

    // What keeps this start out, in German, for the user: the lock file and its holder.
    static QString blockedText(const InstanceLock& lock);

    // Restores the main window when it is minimised and brings the open modal dialog, or the
    // main window when there is none, to the front.
    static void bringForward(QWidget* mainWindow);
};
