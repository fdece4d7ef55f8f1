#include "app/EntryRoutine.h"

#include "app/InstanceHandOver.h"
#include "app/StartArguments.h"
#include "platform/InstanceChannel.h"
#include "ui/ApplicationShell.h"
#include "ui/DiscWindows.h"
#include "ui/ExceptionBox.h"

#include <QApplication>

EntryRoutine::EntryRoutine(InstanceLock& instanceLock, const QString& runtimeDirectory,
                           const Opening& opening, const ProgramWindows::Services& services)
    : m_instanceLock(&instanceLock)
    , m_runtimeDirectory(runtimeDirectory)
    , m_opening(opening)
    , m_services(services)
{}

int EntryRoutine::run()
{
    ApplicationShell::setTitle(QStringLiteral("Veltrana"));

    // Every instance that holds its lock answers lookups from its start on, so a second one
    // started at once finds it, and copies under other names stay reachable when one ends.
    ProgramWindows windows(m_services);
    InstanceChannel channel(ApplicationShell::title());
    const bool otherHolds = m_instanceLock->state() == InstanceLock::State::OtherInstance;
    if (!otherHolds)
        channel.listen(m_runtimeDirectory);
    QObject::connect(&channel, &InstanceChannel::activationRequested, &channel,
                     [this, &windows](const QStringList& arguments) {
                         ExceptionBox::guard([&] { openHandedOver(windows, arguments); });
                         InstanceHandOver::bringForward(windows.frontWindow());
                     });

    open(windows, [&] {
        // A lock taken over from a holder that is gone makes this the first instance, which
        // answers before a question about its catalog waits for the user.
        if (otherHolds && m_instanceLock->state() == InstanceLock::State::Held)
            channel.listen(m_runtimeDirectory);
    });

    if (QWidget* front = windows.frontWindow())
        ApplicationShell::runMainLoop(*front);
    return 0;
}

void EntryRoutine::open(ProgramWindows& windows, const std::function<void()>& handedOver)
{
    const QString title = ApplicationShell::title();
    if (m_opening.collectionFolder.isEmpty()) {
        // The hand-over runs once the window's layout exists and before the catalog opens.
        DiscWindows& disc = windows.makeDiscWindows(*m_opening.disc);
        InstanceHandOver::run(*m_instanceLock, title, m_runtimeDirectory, m_opening.handOver);
        handedOver();
        disc.openCatalog();
        return;
    }
    InstanceHandOver::run(*m_instanceLock, title, m_runtimeDirectory, m_opening.handOver);
    handedOver();
    // Handed over to the running copy: this one reads no index.
    if (!ApplicationShell::isEndPending())
        windows.openCollection(m_opening.collectionFolder);
}

void EntryRoutine::openHandedOver(ProgramWindows& windows, const QStringList& arguments)
{
    // A plain second start only asks to come forward. A dialog waiting for an answer keeps
    // the windows it belongs to; the user can start again once it is answered.
    if (arguments.isEmpty() || QApplication::activeModalWidget())
        return;
    const StartArguments given =
        StartArguments::parse(QStringList{QStringLiteral("veltrana")} + arguments);
    if (!given.errorText().isEmpty() || given.isHelpRequested()) {
        qWarning("A later start handed over what cannot be opened: %ls",
                 qUtf16Printable(given.errorText()));
        return;
    }
    const QString disc = given.discImage().isEmpty() ? given.discFolder() : given.discImage();
    if (!given.collectionFolder().isEmpty())
        windows.openCollection(given.collectionFolder());
    else if (!disc.isEmpty())
        windows.openDisc(m_services.environmentOf(disc));
}
