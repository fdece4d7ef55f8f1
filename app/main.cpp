#include "EntryRoutine.h"
#include "VeltranaApplication.h"
#include "platform/ExecutablePath.h"
#include "platform/InstanceLock.h"
#include "ui/ApplicationShell.h"
#include "ui/ExceptionBox.h"

int main(int argc, char* argv[])
{
    VeltranaApplication app(argc, argv);

    // The application object's default title comes from the executable's file name; the
    // instance lock is named by it, so copies under other names run side by side.
    const QString executable = ExecutablePath::current();
    ApplicationShell::setExecutablePath(executable);
    ApplicationShell::setTitle(ExecutablePath::defaultTitle(executable));
    const QString runtimeDirectory = InstanceLock::runtimeDirectory();
    const InstanceLock lock(ApplicationShell::title(), runtimeDirectory);

    ExceptionBox::guard([&] { EntryRoutine(lock.state(), runtimeDirectory).run(); });
    return 0;
}
