#pragma once

#include <QString>
#include <QStringList>

// Starts other programs without waiting for them and without a shell; whether a start worked
// is not reported. Tests put a recording stand-in in its place.
class ProgramStarter
{
public:
    virtual ~ProgramStarter() = default;

    // Runs an executable file with the current directory inherited.
    virtual void startProgram(const QString& program, const QStringList& arguments) = 0;
    // Hands a file to the desktop's opener (the file is one argument, never parsed).
    virtual void openDocument(const QString& file) = 0;
};
