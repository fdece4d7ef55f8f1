/*
 * Turns an unmodified Return or Enter press on an enabled push button that is neither default nor
 * auto-default into a click, and passes other events on.
 */
#include "ui/PushButtonEnterKey.h"

#include <QKeyEvent>
#include <QPushButton>

PushButtonEnterKey::PushButtonEnterKey(QObject* parent)
    : QObject(parent)
{}

bool PushButtonEnterKey::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* button = qobject_cast<QPushButton*>(watched);
    if (!button || !button->isEnabled() || button->autoDefault() || button->isDefault())
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Keypad Enter carries KeypadModifier, so it is masked out before the test for no modifiers.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
        modifiers != Qt::NoModifier)
        return QObject::eventFilter(watched, event);
    // A held key clicks once, as a button pressed down by Space does.
    if (!key->isAutoRepeat())
        button->click();
    // Repeats are swallowed too, so they reach nothing else.
    return true;
}
