#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Where a window lies when centred on a screen: the screen's origin plus (screen - window) / 2
// on each axis, divided as the old system divided, truncating toward zero (a difference of
// -101 gives -50). The screen is the primary screen, whole: on a desktop of several monitors
// the primary one need not start at 0,0, and its work area is not what the old rule measured.
class ScreenCentring
{
public:
    enum class Overhang {
        BothEdges,  // a window larger than the screen runs past both edges
        FarEdgeOnly // it is kept from the left and top edges: it runs past the right and bottom
    };

    static QPoint topLeft(const QSize& window, const QRect& screen, Overhang overhang);
    // The primary screen's geometry; an empty rectangle at 0,0 when there is none.
    static QRect primaryScreen();
    // Moves the window to its centred place on the primary screen.
    static void centre(QWidget& window, Overhang overhang);
};
