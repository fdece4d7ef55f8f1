#pragma once

#include "platform/ProgramStarter.h"

// Starts programs as detached processes (no zombies, no shell); documents go to xdg-open.
class DetachedProgramStarter : public ProgramStarter
{
public:
    void startProgram(const QString& program, const QStringList& arguments) override;
    void openDocument(const QString& file) override;
};
