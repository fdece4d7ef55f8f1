#pragma once

#include "ui/ScreenCentring.h"

#include <QObject>

class QWidget;

// Centres a window on the primary screen the first time it is shown, before its own show
// handling runs; from then on the window system keeps the place where the user left it (and a
// placed dialog is not centred over its parent again). Made as a child of the window.
class FirstShowCentring : public QObject
{
    Q_OBJECT

public:
    FirstShowCentring(QWidget& window, ScreenCentring::Overhang overhang);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_window;
    ScreenCentring::Overhang m_overhang;
};
