#include "app/EntryRoutine.h"
#include "app/InterfaceLanguage.h"
#include "app/StartArguments.h"
#include "app/VeltranaApplication.h"
#include "collection/CatalogEntries.h"
#include "collection/IndexLocation.h"
#include "disc/ExtractionCache.h"
#include "platform/CurrentDirectory.h"
#include "platform/DetachedProgramStarter.h"
#include "platform/ExecutablePath.h"
#include "platform/FontConfigurationLoad.h"
#include "platform/InstanceLock.h"
#include "ui/ApplicationShell.h"
#include "ui/Environment.h"
#include "ui/ExceptionBox.h"

#include <cstdio>

int main(int argc, char* argv[])
{
    // Read while the application connects to the display, rather than at the window's first
    // text measurement; by then it is done, or nearly.
    FontConfigurationLoad fontConfiguration;
    VeltranaApplication app(argc, argv);
    fontConfiguration.wait();

    // Checked before the instance lock, so that a mistyped folder is reported even while
    // another instance runs, and no window ever opens for it.
    const StartArguments arguments = StartArguments::parse(QCoreApplication::arguments());
    if (!arguments.errorText().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(arguments.errorText()));
        return StartArguments::usageExitCode;
    }
    if (arguments.isHelpRequested()) {
        std::fputs(qPrintable(arguments.helpText()), stdout);
        return 0;
    }
    // Only now: the command line, Qt's parser messages included, stays English for the
    // scripts that read it, while the windows speak the user's language.
    InterfaceLanguage::installForSystemLocale(app);

    // The application object's default title comes from the executable's file name; the
    // instance lock is named by it, so copies under other names run side by side.
    const QString executable = ExecutablePath::current();
    ApplicationShell::setTitle(ExecutablePath::defaultTitle(executable));
    const QString runtimeDirectory = InstanceLock::runtimeDirectory();
    InstanceLock lock(ApplicationShell::title(), runtimeDirectory);

    // The catalog, the screenshots, the texts and the installers are all found on the disc:
    // the folder given, or else the executable's own.
    DetachedProgramStarter starter;
    CurrentDirectory currentDirectory;
    const QString cacheRoot = ExtractionCache::defaultRoot();
    EntryRoutine::Opening opening;
    opening.collectionFolder = arguments.collectionFolder();
    opening.handOver = arguments.handOver();
    if (opening.collectionFolder.isEmpty())
        opening.disc.emplace(
            arguments.environment(executable, cacheRoot, starter, currentDirectory));
    const ProgramWindows::Services services{
        [&](const QString& disc) {
            return Environment::ofDisc(disc, cacheRoot, starter, currentDirectory);
        },
        [cacheRoot](const QString& disc) { return CatalogEntries::read(disc, cacheRoot); },
        IndexLocation::ofUser()};

    ExceptionBox::guard([&] { EntryRoutine(lock, runtimeDirectory, opening, services).run(); });
    return 0;
}
