#pragma once

#include "platform/ProgramStarter.h"

// Starts programs as detached processes (no zombies, no shell); documents go to xdg-open,
// whose end is watched (without blocking) only to learn whether a program handles the type.
class DetachedProgramStarter : public ProgramStarter
{
public:
    void startProgram(const QString& program, const QStringList& arguments,
                      const QStringList& environment) override;
    void openDocument(const QString& file, const NoHandlerReport& noHandler) override;
    QString programPath(const QString& name) const override;
};
