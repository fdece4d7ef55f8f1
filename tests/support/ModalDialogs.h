#pragma once

#include <QStringList>

#include <functional>

class QTimer;
class QWidget;

// Acts on the next modal dialog as soon as it is up, from inside its own loop.
void onNextModal(std::function<void(QWidget*)> action);
// Stops the watches of onNextModal() that no dialog answered; for a test's cleanup().
void stopModalWatches();

// While it lives, answers every modal window the way a user would and notes what it saw: the
// picture window ("Bildanzeige 640x480 at 80,60", closed by a click on the picture's
// bottom-right pixel) and message boxes ("caption|text|buttons", with "|?" behind them when
// the icon is not the error icon, closed with their default button).
class ModalWatch
{
public:
    ModalWatch();
    ~ModalWatch();
    ModalWatch(const ModalWatch&) = delete;
    ModalWatch& operator=(const ModalWatch&) = delete;

    QStringList seen;

private:
    QTimer* m_timer;
};

// The texts of a message box's buttons, in order.
QStringList buttonTexts(QWidget* box);

// Ends a pending end request the way the event loop takes it.
void consumeEndRequest();
