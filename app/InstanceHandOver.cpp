#include "app/InstanceHandOver.h"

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

void InstanceHandOver::bringForward(QWidget* mainWindow)
{
    // A modal dialog sits on the main window: the window is restored so that the dialog is
    // seen, and the dialog, which takes the input, comes to the front.
    QWidget* modal = QApplication::activeModalWidget();
    QWidget* front = modal ? modal : mainWindow;
    for (QWidget* window : {mainWindow, modal}) {
        if (window && window->isMinimized()) {
            window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
            window->show();
        }
    }
    if (!front)
        return;
    front->raise();
    front->activateWindow();
    // Where the desktop refuses to hand over the focus, the window at least asks for attention.
    QApplication::alert(front);
}
