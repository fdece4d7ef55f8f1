#include "ui/DiscWindows.h"

#include "ui/ExceptionBox.h"
#include "ui/PictureWindow.h"
#include "ui/SearchDialog.h"

DiscWindows::DiscWindows(const Environment& environment, MainWindow::CloseAction closeAction)
    : m_discLocation(environment.disc.location())
    , m_mainWindow(std::make_unique<MainWindow>(environment))
{
    m_mainWindow->setCloseAction(closeAction);
}

DiscWindows::~DiscWindows()
{
    // The dialog before the main window, which would otherwise delete it too; the catalog
    // table closes with the main window.
    m_searchDialog.reset();
    m_mainWindow.reset();
    m_pictureWindow.reset();
}

void DiscWindows::openCatalog()
{
    ExceptionBox::guard([this] { m_mainWindow->openCatalog(); });
    // A dialog of the main window, so it stays above it.
    m_searchDialog = std::make_unique<SearchDialog>(m_mainWindow.get());
    m_mainWindow->setSearchDialog(m_searchDialog.get());
    m_pictureWindow = std::make_unique<PictureWindow>();
    m_mainWindow->setPictureWindow(m_pictureWindow.get());
}
