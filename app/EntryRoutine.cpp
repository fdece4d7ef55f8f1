#include "EntryRoutine.h"

#include "InstanceHandOver.h"
#include "platform/InstanceChannel.h"
#include "ui/ApplicationShell.h"
#include "ui/Bildanz.h"
#include "ui/ExceptionBox.h"
#include "ui/Unit1.h"
#include "ui/such.h"

#include <memory>

EntryRoutine::EntryRoutine(InstanceLock::State instanceState, const QString& runtimeDirectory)
    : m_instanceState(instanceState)
    , m_runtimeDirectory(runtimeDirectory)
{}

int EntryRoutine::run()
{
    ApplicationShell::setTitle(QStringLiteral("Veltrana"));

    // Every instance that holds its lock answers lookups from its start on, so a second one
    // started at once finds it, and copies under other names stay reachable when one ends.
    InstanceChannel channel(ApplicationShell::title());
    if (m_instanceState != InstanceLock::State::OtherInstance)
        channel.listen(m_runtimeDirectory);
    QObject::connect(&channel, &InstanceChannel::activationRequested, &channel,
                     [] { InstanceHandOver::bringForward(ApplicationShell::mainWindow()); });

    auto form1 = std::make_unique<TForm1>();
    ApplicationShell::setMainWindow(form1.get());
    // The hand-over runs once the window's layout exists and before FormCreate.
    InstanceHandOver::run(m_instanceState, ApplicationShell::title(), m_runtimeDirectory);
    ExceptionBox::guard([&form1] { form1->FormCreate(); });
    auto suchen = std::make_unique<TSuchen>();
    auto bildanzeige = std::make_unique<TBildanzeige>();

    // No start show state is handed to a program here, so the window shows normally.
    ApplicationShell::runMainLoop(*form1, ApplicationShell::ShowState::Normal);

    ApplicationShell::setMainWindow(nullptr);
    form1.reset(); // the catalog table closes with the main window
    suchen.reset();
    bildanzeige.reset();
    return 0;
}
