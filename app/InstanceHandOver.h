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

    // Restores the window when it is minimised, else raises it.
    static void bringForward(QWidget* window);
};
