#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Starts other programs without waiting for them and without a shell; whether a start worked
// is not reported, except that the desktop's opener says when no program handles a file's
// type. Tests put a recording stand-in in its place.
class ProgramStarter
{
public:
    // Called later, on the thread that opened the file, once the opener has found no program
    // for the file's type.
    using NoHandlerReport = std::function<void()>;

    virtual ~ProgramStarter() = default;

    // Runs an executable file with the current directory and the environment inherited;
    // `environment` ("NAME=value" each) is added to the inherited one.
    virtual void startProgram(const QString& program, const QStringList& arguments,
                              const QStringList& environment) = 0;
    // Hands a file to the desktop's opener (the file is one argument, never parsed).
    // `noHandler` may be empty.
    virtual void openDocument(const QString& file, const NoHandlerReport& noHandler) = 0;
    // The executable a program name finds on PATH, or an empty string when none does.
    virtual QString programPath(const QString& name) const = 0;
};
