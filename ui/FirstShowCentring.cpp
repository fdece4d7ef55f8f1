#include "ui/FirstShowCentring.h"

#include <QEvent>
#include <QWidget>

FirstShowCentring::FirstShowCentring(QWidget& window, ScreenCentring::Overhang overhang)
    : QObject(&window)
    , m_window(window)
    , m_overhang(overhang)
{
    m_window.installEventFilter(this);
}

bool FirstShowCentring::eventFilter(QObject* watched, QEvent* event)
{
    // A spontaneous show is the window system's (a window coming back from being minimised),
    // not the program's showing.
    if (watched == &m_window && event->type() == QEvent::Show && !event->spontaneous()) {
        m_window.removeEventFilter(this);
        ScreenCentring::centre(m_window, m_overhang);
    }
    return QObject::eventFilter(watched, event);
}
