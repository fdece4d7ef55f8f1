#include "ui/Environment.h"

Environment Environment::ofExecutable(const QString& executablePath, ProgramStarter& starter,
                                      CurrentDirectory& currentDirectory)
{
    return Environment{Disc::ofExecutable(executablePath),
                       executablePath.left(executablePath.lastIndexOf(u'/') + 1), starter,
                       currentDirectory};
}
