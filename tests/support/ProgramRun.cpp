/*
 * Runs a child process to its end and gathers its exit state and both output streams; closing the
 * write channel lets a child that reads to end of file finish.
 */
#include "tests/support/ProgramRun.h"

#include <gtest/gtest.h>

ProgramRun runProgram(const QString& program, const QStringList& args, const QByteArray& input,
                      const std::function<void()>& childSetup)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    if (childSetup)
        process.setChildProcessModifier(childSetup);
    process.start(program, args);
    process.write(input);
    process.closeWriteChannel();
    // After a timeout the child is killed when process goes out of scope.
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    return {process.exitCode(), process.exitStatus(), process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
}
