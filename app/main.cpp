#include "app/EntryRoutine.h"
#include "app/VeltranaApplication.h"
#include "platform/CurrentDirectory.h"
#include "platform/DetachedProgramStarter.h"
#include "platform/ExecutablePath.h"
#include "platform/InstanceLock.h"
#include "ui/ApplicationShell.h"
#include "ui/Environment.h"
#include "ui/ExceptionBox.h"

int main(int argc, char* argv[])
{
    VeltranaApplication app(argc, argv);

    // The application object's default title comes from the executable's file name; the
    // instance lock is named by it, so copies under other names run side by side.
    const QString executable = ExecutablePath::current();
    ApplicationShell::setTitle(ExecutablePath::defaultTitle(executable));
    const QString runtimeDirectory = InstanceLock::runtimeDirectory();
    const InstanceLock lock(ApplicationShell::title(), runtimeDirectory);

    // The program runs from its disc: the catalog, the screenshots, the texts and the
    // installers are all found from the executable's folder.
    DetachedProgramStarter starter;
    CurrentDirectory currentDirectory;
    const Environment environment =
        Environment::ofExecutable(executable, starter, currentDirectory);

    ExceptionBox::guard([&] { EntryRoutine(lock.state(), runtimeDirectory, environment).run(); });
    return 0;
}
