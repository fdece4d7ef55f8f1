/*
 * Sets up a main window on a temporary disc and restores the process's current directory at the
 * end. The constructor writes the catalog before the window opens it, and hands in both extra
 * windows before anything is shown. The other members read or move that window's table and
 * controls, so they need a constructor that ran through.
 */
#include "tests/support/MainWindowFixture.h"

#include "tests/support/MainWindowStart.h"
#include "ui/widgets/CatalogList.h"
#include "ui/widgets/DataLabel.h"

#include <QDir>
#include <QTest>
#include <QWidget>

MainWindowFixture::MainWindowFixture(const QList<CatalogEntry>& entries,
                                     CurrentDirectory* otherCurrentDirectory, Showing showing)
    : startDirectory(QDir::currentPath())
{
    disc.writeCatalog(entries);
    CurrentDirectory& cd = otherCurrentDirectory ? *otherCurrentDirectory : currentDirectory;
    form = MainWindowStart::opened(disc.environment(starter, cd));
    // On failure QVERIFY returns from the constructor here, with the search dialog and the picture
    // window still unset.
    QVERIFY(!form->loadFailed());
    m_searchDialog = MainWindowStart::addSearchDialog(*form);
    m_pictureWindow = std::make_unique<PictureWindow>();
    form->setPictureWindow(m_pictureWindow.get());
    if (showing == Showing::Hidden)
        return;
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
}

MainWindowFixture::~MainWindowFixture()
{
    QDir::setCurrent(startDirectory); // programs started later inherit it
}

CatalogList* MainWindowFixture::list() const
{
    return find<CatalogList>("DBCtrlGrid1");
}

QString MainWindowFixture::shownName() const
{
    return find<DataLabel>("TextNAME2")->text();
}

void MainWindowFixture::select(int position) const
{
    // moveBy() is relative, so starting from the first record makes position zero-based: 0 stays
    // there, 2 lands on the third.
    table().first();
    table().moveBy(position);
}

QList<CatalogEntry> MainWindowFixture::numbered(int count)
{
    QList<CatalogEntry> entries;
    for (int i = 1; i <= count; ++i) {
        CatalogEntry e;
        e.name = QStringLiteral("Eintrag %1").arg(i);
        e.autor = QStringLiteral("Autor %1").arg(i);
        e.version = QStringLiteral("1.%1").arg(i);
        e.beschr = QStringLiteral("Beschreibung %1").arg(i);
        e.verz = QStringLiteral("eintrag%1").arg(i);
        // Entry 3 gets 2 % 3 + 1 = 3, and entry 4 starts again at 1.
        e.system = (i - 1) % 3 + 1;
        entries.append(e);
    }
    return entries;
}
