#pragma once

#include "platform/ProgramStarter.h"

// Starts programs as detached processes (no zombies, no shell); a program with a log and the
// desktop's opener are children whose end is watched without blocking. A logged program that
// still runs when this process ends runs on.
class DetachedProgramStarter : public ProgramStarter
{
public:
    void startProgram(const QString& program, const QStringList& arguments,
                      const QStringList& environment) override;
    void startLogged(const QString& program, const QStringList& arguments,
                     const QStringList& environment, const QString& logFile,
                     const EndReport& ended) override;
    void openDocument(const QString& file, const OpenerFailure& failed) override;
    QString programPath(const QString& name) const override;
};
