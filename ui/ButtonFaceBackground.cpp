#include "ui/ButtonFaceBackground.h"

#include <QApplication>
#include <QEvent>
#include <QPalette>
#include <QWidget>

ButtonFaceBackground::ButtonFaceBackground(QWidget& window)
    : QObject(&window)
    , m_window(window)
{
    copyButtonFace();
    m_window.setAutoFillBackground(true);
    m_window.installEventFilter(this);
}

bool ButtonFaceBackground::eventFilter(QObject* watched, QEvent* event)
{
    // Seen before the window's own handling of the change. Setting the same palette again
    // changes nothing, so this does not repeat itself.
    if (watched == &m_window && event->type() == QEvent::PaletteChange)
        copyButtonFace();
    return QObject::eventFilter(watched, event);
}

void ButtonFaceBackground::copyButtonFace()
{
    QPalette windowPalette;
    windowPalette.setColor(QPalette::Window,
                           QApplication::palette(&m_window).color(QPalette::Button));
    m_window.setPalette(windowPalette);
}
