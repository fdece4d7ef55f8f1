/*
 * Performs start-up in two steps: one builds the window and loads its catalog, the other gives it
 * a child dialog.
 */
#include "tests/support/MainWindowStart.h"

#include "ui/SearchDialog.h"

std::unique_ptr<MainWindow> MainWindowStart::opened(const Environment& environment)
{
    auto window = std::make_unique<MainWindow>(environment);
    window->openCatalog();
    return window;
}

SearchDialog* MainWindowStart::addSearchDialog(MainWindow& window)
{
    auto* dialog = new SearchDialog(&window);
    window.setSearchDialog(dialog);
    return dialog;
}
