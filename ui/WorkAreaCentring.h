#pragma once

class QWidget;

// Centres a window on its screen's work area (the primary screen when it has none yet), as the
// main window and the search dialog are placed when they are first shown.
void centreOnWorkArea(QWidget& window);
