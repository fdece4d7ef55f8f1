#include "ui/ScreenCentring.h"

#include <algorithm>

QPoint ScreenCentring::topLeft(const QSize& window, const QSize& screen, Overhang overhang)
{
    // C++ integer division truncates toward zero, which is the rule wanted here.
    int left = (screen.width() - window.width()) / 2;
    int top = (screen.height() - window.height()) / 2;
    if (overhang == Overhang::FarEdgeOnly) {
        left = std::max(left, 0);
        top = std::max(top, 0);
    }
    return {left, top};
}
