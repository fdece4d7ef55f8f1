/*
 * Works out a window's centred position from the screen and window sizes and moves the window
 * there.
 */
#include "ui/ScreenCentring.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

QPoint ScreenCentring::topLeft(const QSize& window, const QRect& screen, Overhang overhang)
{
    // C++ integer division truncates toward zero, which is the rule wanted here.
    int left = (screen.width() - window.width()) / 2;
    int top = (screen.height() - window.height()) / 2;
    // A window 1200 high on a screen 1080 high gives top -60, which becomes 0 here.
    if (overhang == Overhang::FarEdgeOnly) {
        left = std::max(left, 0);
        top = std::max(top, 0);
    }
    // Added after the clamp, so the limit is this screen's own edge, not desktop 0.
    return screen.topLeft() + QPoint(left, top);
}

QRect ScreenCentring::primaryScreen()
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->geometry() : QRect();
}

void ScreenCentring::centre(QWidget& window, Overhang overhang)
{
    window.move(topLeft(window.size(), primaryScreen(), overhang));
}
