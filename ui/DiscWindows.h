#pragma once

#include "ui/Environment.h"
#include "ui/MainWindow.h"

#include <QString>

#include <memory>

class PictureWindow;
class SearchDialog;

// The windows of one disc: the main window, the search dialog that "Suchen" brings up and the
// picture window, made and torn down in the order they depend on each other.
class DiscWindows
{
public:
    DiscWindows(const Environment& environment, MainWindow::CloseAction closeAction);
    ~DiscWindows();
    DiscWindows(const DiscWindows&) = delete;
    DiscWindows& operator=(const DiscWindows&) = delete;

    MainWindow& mainWindow() { return *m_mainWindow; }
    // The disc's folder or image, as the disc gives it.
    QString discLocation() const { return m_discLocation; }

    // Opens the catalog, asking what to do when it cannot be opened, and then makes the
    // dialogs, which the main window hands its work to.
    void openCatalog();

private:
    QString m_discLocation;
    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<SearchDialog> m_searchDialog;
    std::unique_ptr<PictureWindow> m_pictureWindow;
};
