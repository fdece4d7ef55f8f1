#pragma once

#include "platform/InstanceLock.h"
#include "ui/Environment.h"

#include <QString>

// The program's life after the application object and the instance lock exist: the title,
// the windows in their order, the hand-over, the event loop and the shutdown.
class EntryRoutine
{
public:
    EntryRoutine(InstanceLock& instanceLock, const QString& runtimeDirectory,
                 const Environment& environment);

    // Returns the process's exit code, which is always 0.
    int run();

private:
    InstanceLock* m_instanceLock;
    QString m_runtimeDirectory;
    Environment m_environment;
};
