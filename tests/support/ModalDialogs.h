#pragma once

#include <QStringList>

#include <functional>

class QWidget;

// Acts on the next modal dialog as soon as it is up, from inside its own loop.
void onNextModal(std::function<void(QWidget*)> action);
// Stops the watches of onNextModal() that no dialog answered; for a test's cleanup().
void stopModalWatches();

// The texts of a message box's buttons, in order.
QStringList buttonTexts(QWidget* box);

// Ends a pending end request the way the event loop takes it.
void consumeEndRequest();
