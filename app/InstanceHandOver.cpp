#include "InstanceHandOver.h"

#include "platform/InstanceChannel.h"
#include "ui/ApplicationShell.h"

#include <QApplication>
#include <QWidget>

void InstanceHandOver::run(InstanceLock::State state, const QString& title,
                           const QString& runtimeDirectory)
{
    if (state != InstanceLock::State::OtherInstance)
        return;
    InstanceChannel::requestActivation(title, runtimeDirectory);
    // Whether a window was found or not, this instance ends.
    ApplicationShell::requestEnd();
}

void InstanceHandOver::bringForward(QWidget* window)
{
    if (!window)
        return;
    if (window->isMinimized()) {
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->show();
    }
    window->raise();
    window->activateWindow();
    // Where the desktop refuses to hand over the focus, the window at least asks for attention.
    QApplication::alert(window);
}
