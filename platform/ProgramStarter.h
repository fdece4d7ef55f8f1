#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Starts other programs without waiting for them and without a shell. A program started with
// a log has its output kept in that file and its end reported; the desktop's opener reports
// when it fails. Tests put a recording stand-in in its place.
class ProgramStarter
{
public:
    // How a program started with a log ended.
    struct Ending
    {
        enum class How { Exited, Crashed, FailedToStart };
        How how = How::Exited;
        int exitCode = 0;
        qint64 runningMilliseconds = 0;

        bool isFailure() const { return how != How::Exited || exitCode != 0; }
    };
    // Called later, on the thread that started the program, once it has ended.
    using EndReport = std::function<void(const Ending&)>;
    // Called later, on the thread that opened the file, once the opener has ended with a
    // non-zero status (`exitCode`), or with -1 when there is no opener at all.
    using OpenerFailure = std::function<void(int exitCode)>;

    virtual ~ProgramStarter() = default;

    // Runs an executable file with the current directory and the environment inherited;
    // `environment` ("NAME=value" each) is added to the inherited one.
    virtual void startProgram(const QString& program, const QStringList& arguments,
                              const QStringList& environment) = 0;
    // The same, with the program's output and error output written to `logFile` (made anew,
    // readable by the user alone) after a line naming the program, and its end appended
    // there and reported to `ended` (which may be empty).
    virtual void startLogged(const QString& program, const QStringList& arguments,
                             const QStringList& environment, const QString& logFile,
                             const EndReport& ended) = 0;
    // Hands a file to the desktop's opener (the file is one argument, never parsed).
    // `failed` may be empty.
    virtual void openDocument(const QString& file, const OpenerFailure& failed) = 0;
    // The executable a program name finds on PATH, or an empty string when none does.
    virtual QString programPath(const QString& name) const = 0;
};
