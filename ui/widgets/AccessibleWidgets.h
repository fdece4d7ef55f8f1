#pragma once

#include <QString>

class QAccessibleInterface;
class QObject;

// What a screen reader learns of the main window's own widgets through Qt's accessibility
// bridge: the tab control is a page-tab list with one page tab for each tab, the list a list
// whose rows read name, author and version, a data label static text with its value. A change
// of the selected tab or the current row is announced, and the one that has the focus as
// focused. The picture control is an image, a window made straight from QWidget a frame, and the
// application lists its open popup menus after its windows.
namespace AccessibleWidgets {

// Registers the interfaces with Qt and follows the focus into the tabs and the rows; calling it
// again changes nothing. Call it once the application object exists.
void install();

// The interface for `object` when it is one of these widgets, else nullptr.
QAccessibleInterface* create(const QString& className, QObject* object);

} // namespace AccessibleWidgets
