#pragma once

#include "ui/Environment.h"
#include "ui/MainWindow.h"

#include <memory>

class SearchDialog;

// The main window as start-up makes it before showing it, for the tests and the benchmarks
// alike: built on the environment with its catalog opened, and the search dialog made as a
// dialog of it and handed in.
class MainWindowStart
{
public:
    // openCatalog has run; loadFailed() tells whether the catalog opened.
    static std::unique_ptr<MainWindow> opened(const Environment& environment);
    // The window owns the dialog.
    static SearchDialog* addSearchDialog(MainWindow& window);
};
