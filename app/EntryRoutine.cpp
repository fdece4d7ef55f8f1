#include "app/EntryRoutine.h"

#include "app/InstanceHandOver.h"
#include "platform/InstanceChannel.h"
#include "ui/ApplicationShell.h"
#include "ui/ExceptionBox.h"
#include "ui/MainWindow.h"
#include "ui/PictureWindow.h"
#include "ui/SearchDialog.h"

#include <memory>

EntryRoutine::EntryRoutine(InstanceLock& instanceLock, const QString& runtimeDirectory,
                           const Environment& environment)
    : m_instanceLock(&instanceLock)
    , m_runtimeDirectory(runtimeDirectory)
    , m_environment(environment)
{}

int EntryRoutine::run()
{
    ApplicationShell::setTitle(QStringLiteral("Veltrana"));

    // Every instance that holds its lock answers lookups from its start on, so a second one
    // started at once finds it, and copies under other names stay reachable when one ends.
    std::unique_ptr<MainWindow> form1;
    InstanceChannel channel(ApplicationShell::title());
    const bool otherHolds = m_instanceLock->state() == InstanceLock::State::OtherInstance;
    if (!otherHolds)
        channel.listen(m_runtimeDirectory);
    QObject::connect(&channel, &InstanceChannel::activationRequested, &channel,
                     [&form1] { InstanceHandOver::bringForward(form1.get()); });

    form1 = std::make_unique<MainWindow>(m_environment);
    // The hand-over runs once the window's layout exists and before openCatalog.
    InstanceHandOver::run(*m_instanceLock, ApplicationShell::title(), m_runtimeDirectory);
    // A lock taken over from a holder that is gone makes this the first instance.
    if (otherHolds && m_instanceLock->state() == InstanceLock::State::Held)
        channel.listen(m_runtimeDirectory);
    ExceptionBox::guard([&form1] { form1->openCatalog(); });
    // A dialog of the main window, so it stays above it; "Suchen" brings it up.
    auto suchen = std::make_unique<SearchDialog>(form1.get());
    form1->setSearchDialog(suchen.get());
    auto bildanzeige = std::make_unique<PictureWindow>();
    form1->setPictureWindow(bildanzeige.get());

    ApplicationShell::runMainLoop(*form1);

    suchen.reset(); // before the main window, which would otherwise delete its dialog too
    form1.reset();  // the catalog table closes with the main window
    bildanzeige.reset();
    return 0;
}
