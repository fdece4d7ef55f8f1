/*
 * Owns the windows of one disc and one collection and decides which replaces which, which comes to
 * the front and whose closing ends the program. A collection opens its index first, then its
 * window, then a background run whose signals feed that window. A hit chosen there goes to
 * openHit, which reuses the shown disc or opens another through openDisc and then looks for the
 * entry. In openDisc and openCollection the new disc or index is opened before the old one is
 * given up, so a failure leaves what was shown.
 */
#include "ui/ProgramWindows.h"

#include "collection/BackgroundIndexing.h"
#include "collection/CollectionIndex.h"
#include "collection/IndexError.h"
#include "ui/ApplicationShell.h"
#include "ui/CollectionWindow.h"
#include "ui/DiscWindows.h"
#include "ui/ExceptionBox.h"
#include "ui/MessageDialog.h"

#include <QFileInfo>
#include <QStringList>

ProgramWindows::ProgramWindows(const Services& services, QObject* parent)
    : QObject(parent)
    , m_services(services)
{}

ProgramWindows::~ProgramWindows()
{
    closeCollection();
    m_disc.reset();
}

MainWindow* ProgramWindows::mainWindow() const
{
    return m_disc ? &m_disc->mainWindow() : nullptr;
}

void ProgramWindows::bringUp(QWidget& window)
{
    window.show();
    window.raise();
    window.activateWindow();
    // A QPointer, so it turns null by itself when the window is destroyed and frontWindow falls
    // through to its other choices.
    m_broughtUp = &window;
}

QWidget* ProgramWindows::frontWindow() const
{
    // What the user was given last stays in front: a collection handed over while a disc's
    // window is shown must not go behind it when the running copy comes forward.
    if (QWidget* last = m_broughtUp.data(); last && last->isVisible())
        return last;
    MainWindow* disc = mainWindow();
    // A hidden disc window is still returned when there is no collection; with one, the
    // collection's window is preferred. Without either the result is null.
    if (disc && (disc->isVisible() || !m_collectionWindow))
        return disc;
    return m_collectionWindow.get();
}

MainWindow::CloseAction ProgramWindows::discCloseAction() const
{
    // Read once when a disc's windows are built; openCollection switches a disc that is already
    // there.
    return m_collectionWindow ? MainWindow::CloseAction::CloseWindow
                              : MainWindow::CloseAction::EndProgram;
}

DiscWindows& ProgramWindows::makeDiscWindows(const Environment& environment)
{
    adopt(std::make_unique<DiscWindows>(environment, discCloseAction()));
    return *m_disc;
}

void ProgramWindows::adopt(std::unique_ptr<DiscWindows> disc)
{
    // The assignment destroys the windows of the disc before, so references to them end here.
    m_disc = std::move(disc);
    MainWindow* window = &m_disc->mainWindow();
    connect(window, &MainWindow::closed, this, [this, window] { discClosed(window); });
}

bool ProgramWindows::openDisc(const Environment& environment)
{
    auto next = std::make_unique<DiscWindows>(environment, discCloseAction());
    next->openCatalog();
    if (next->mainWindow().loadFailed())
        return false;
    adopt(std::move(next));
    bringUp(m_disc->mainWindow());
    return true;
}

void ProgramWindows::discClosed(MainWindow* window)
{
    // Not while the window's own close is on the stack.
    QMetaObject::invokeMethod(
        this,
        [this, window] {
            // By the time this runs the disc may have been replaced or its window shown again. The
            // captured pointer is compared before it is used, so a window already destroyed is not
            // touched.
            if (m_disc && &m_disc->mainWindow() == window && !window->isVisible())
                m_disc.reset();
        },
        Qt::QueuedConnection);
}

bool ProgramWindows::openCollection(const QString& folder)
{
    // The folder is compared as text; the same one is only brought forward, with no new indexing
    // run.
    if (m_collectionWindow && folder == m_collectionFolder) {
        bringUp(*m_collectionWindow);
        return true;
    }
    std::unique_ptr<CollectionIndex> index;
    try {
        index = std::make_unique<CollectionIndex>(m_services.indexes.indexOf(folder));
    } catch (const IndexError& error) {
        MessageDialog::showError(tr("Der Index der Sammlung %1 lässt sich nicht öffnen: %2")
                                     .arg(folder, QString::fromUtf8(error.what())),
                                 MessageDialog::Buttons::Ok);
        return false;
    }
    closeCollection();
    m_collectionFolder = folder;
    m_index = std::move(index);
    m_collectionWindow = std::make_unique<CollectionWindow>(*m_index, folder);
    CollectionWindow* window = m_collectionWindow.get();
    connect(window, &CollectionWindow::hitChosen, this,
            [this](const SearchHit& hit) { ExceptionBox::guard([&] { openHit(hit); }); });
    connect(window, &CollectionWindow::reindexRequested, this, &ProgramWindows::reindex);
    connect(window, &CollectionWindow::closed, this, [] { ApplicationShell::requestEnd(); });
    if (!m_index->notice().isEmpty())
        window->showIndexingEnded(m_index->notice());
    // From now on the collection's window is the program's: a disc's closes by itself.
    if (m_disc)
        m_disc->mainWindow().setCloseAction(MainWindow::CloseAction::CloseWindow);

    // The run gets the index's path, not the object the window reads. Its signals are connected
    // before reindex starts it, so the first reports reach the window.
    m_indexing = std::make_unique<BackgroundIndexing>(m_index->path(), m_services.readDisc);
    connect(m_indexing.get(), &BackgroundIndexing::progressed, window,
            [window](const CollectionIndexer::Progress& progress) {
                window->showIndexingProgress(progress.done, progress.found);
            });
    connect(m_indexing.get(), &BackgroundIndexing::finished, this,
            &ProgramWindows::showIndexingEnded);
    connect(m_indexing.get(), &BackgroundIndexing::foundBusy, window, [window] {
        window->showIndexingEnded(tr("Die Sammlung wird gerade anderswo eingelesen."));
    });
    connect(m_indexing.get(), &BackgroundIndexing::failed, window, [window](const QString& reason) {
        window->showIndexingEnded(tr("Einlesen fehlgeschlagen"), reason);
    });
    reindex();
    bringUp(*window);
    return true;
}

void ProgramWindows::closeCollection()
{
    // The run first, then the window that reads the index, then the index.
    m_indexing.reset();
    m_collectionWindow.reset();
    m_index.reset();
    m_collectionFolder.clear();
}

void ProgramWindows::reindex()
{
    // A request during a run is dropped, not queued.
    if (!m_indexing || m_indexing->isRunning())
        return;
    m_collectionWindow->showIndexingProgress(0, 0);
    m_indexing->start(m_collectionFolder);
}

void ProgramWindows::showIndexingEnded(const CollectionIndexer::Summary& summary)
{
    // With 12 indexed, 2 added, 1 changed, 0 removed and 3 refused the line reads "12 CDs: 2 neu,
    // 1 geändert, 0 entfernt, 3 nicht lesbar".
    QString outcome = tr("%1 CDs: %2 neu, %3 geändert, %4 entfernt")
                          .arg(summary.indexed)
                          .arg(summary.added)
                          .arg(summary.changed)
                          .arg(summary.removed);
    QStringList details;
    if (!summary.refused.empty()) {
        outcome += tr(", %1 nicht lesbar").arg(summary.refused.size());
        for (const CollectionIndexer::Refused& refused : summary.refused)
            details << refused.path + QStringLiteral(": ") + refused.reason;
    }
    // These add to the details but not to the counts in the outcome.
    for (const CollectionScan::PassedOver& passed : summary.passedOver)
        details << passed.path + QStringLiteral(": ") + passed.reason;
    m_collectionWindow->showIndexingEnded(outcome, details.join(u'\n'));
    // With all three counts at zero the window is not refreshed, even if discs were refused.
    if (summary.added + summary.changed + summary.removed > 0)
        m_collectionWindow->refresh();
}

void ProgramWindows::openHit(const SearchHit& hit)
{
    // The disc already open is kept when its location matches the hit's; a failed openDisc ends
    // here without hitOpened.
    if (!m_disc || m_disc->discLocation() != hit.discPath) {
        if (!openDisc(m_services.environmentOf(hit.discPath)))
            return;
    }
    MainWindow& window = m_disc->mainWindow();
    bringUp(window);
    const bool found = window.showEntry(hit.entry.record, hit.entry.name);
    if (!found) {
        // The disc has changed since it was read: what the index says is brought up to date.
        MessageDialog::showError(
            tr("„%1“ steht nicht mehr im Katalog dieser CD. Die Sammlung wird neu eingelesen.")
                .arg(hit.entry.name),
            MessageDialog::Buttons::Ok);
        // Has no effect if a run is already under way or no collection is open.
        reindex();
    }
    Q_EMIT hitOpened(found);
}
