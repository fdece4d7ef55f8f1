#pragma once

#include "platform/InstanceLock.h"
#include "ui/Environment.h"
#include "ui/ProgramWindows.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The program's life after the application object and the instance lock exist: the title,
// the windows in their order, the hand-over, the event loop and the shutdown.
class EntryRoutine
{
public:
    // What the command line names: a disc, or a collection's folder.
    struct Opening
    {
        std::optional<Environment> disc;
        QString collectionFolder;
        // What a running copy is handed to open instead (StartArguments::handOver()).
        QStringList handOver;
    };

    EntryRoutine(InstanceLock& instanceLock, const QString& runtimeDirectory,
                 const Opening& opening, const ProgramWindows::Services& services);

    // Returns the process's exit code, which is always 0.
    int run();

private:
    // Opens what the command line names; `handedOver` runs once the single-instance
    // hand-over is done.
    void open(ProgramWindows& windows, const std::function<void()>& handedOver);
    // Opens what a later start handed over, unless a dialog waits for an answer.
    void openHandedOver(ProgramWindows& windows, const QStringList& arguments);

    InstanceLock* m_instanceLock;
    QString m_runtimeDirectory;
    Opening m_opening;
    ProgramWindows::Services m_services;
};
