#pragma once

#include <QPoint>
#include <QSize>

// Where a window lies when centred on a screen: (screen - window) / 2 on each axis, divided as
// the old system divided, truncating toward zero (a difference of -101 gives -50).
class ScreenCentring
{
public:
    enum class Overhang {
        BothEdges,  // negative places kept: a window larger than the screen runs past both edges
        FarEdgeOnly // negative places become 0: it runs past the right and bottom edges only
    };

    static QPoint topLeft(const QSize& window, const QSize& screen, Overhang overhang);
};
