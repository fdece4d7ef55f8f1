/*
 * Moves a window without resizing it; with no screen at all it stays put.
 */
#include "ui/WorkAreaCentring.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

void centreOnWorkArea(QWidget& window)
{
    const QScreen* target = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (target) {
        // In a 1920 x 1040 area at 0, 0 a 375 x 99 window lands at 773, 471.
        window.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window.size(),
                                               target->availableGeometry()));
    }
}
