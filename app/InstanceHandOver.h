#pragma once

#include "platform/InstanceLock.h"

#include <QString>

class QWidget;

// The single-instance rule at start-up. A second instance asks the running instance's window
// (found by the application title, ignoring case) to come forward and then issues the end
// request; its start-up still runs to the end. The first instance answers such requests.
class InstanceHandOver
{
public:
    // Runs the hand-over when another instance holds the lock; otherwise does nothing.
    static void run(InstanceLock::State state, const QString& title,
                    const QString& runtimeDirectory);

    // Restores the main window when it is minimised and brings the open modal dialog, or the
    // main window when there is none, to the front.
    static void bringForward(QWidget* mainWindow);
};
