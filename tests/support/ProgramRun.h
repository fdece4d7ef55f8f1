#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>

// A program of the project (or a tool it drives) run to its end as a test runs it: standard
// input written and closed, the offscreen platform for anything that would open a window.
struct ProgramRun
{
    int exitCode = -1;
    QProcess::ExitStatus exitStatus = QProcess::NormalExit;
    std::string out;
    std::string err;
};

// Fails the test (and returns what there is) when the program does not end within a minute.
// `childSetup` runs in the child before the program starts (a resource limit, say).
ProgramRun runProgram(const QString& program, const QStringList& args, const QByteArray& input = {},
                      const std::function<void()>& childSetup = {});
