#include "ui/ApplicationShell.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

namespace {
struct ShellState
{
    QString title;
    bool endPending = false;
};

ShellState& state()
{
    static ShellState s;
    return s;
}
} // namespace

QString ApplicationShell::title()
{
    return state().title;
}

void ApplicationShell::setTitle(const QString& title)
{
    state().title = title;
}

void ApplicationShell::requestEnd()
{
    state().endPending = true;
    // Ends every running loop, nested modal ones included; before the main loop runs it is
    // remembered by the pending flag alone.
    QCoreApplication::exit(0);
}

bool ApplicationShell::isEndPending()
{
    return state().endPending;
}

int ApplicationShell::execModal(QDialog& dialog, int noAnswer)
{
    if (state().endPending)
        return noAnswer;
    const int answer = dialog.exec();
    if (state().endPending) {
        dialog.hide(); // a loop ended by the request leaves its dialog on screen
        return noAnswer;
    }
    return answer;
}

int ApplicationShell::runMainLoop(QWidget& mainWindow)
{
    mainWindow.show();
    // A request made before the loop started is taken as the loop's first message.
    QMetaObject::invokeMethod(
        qApp,
        [] {
            if (state().endPending)
                QCoreApplication::exit(0);
        },
        Qt::QueuedConnection);
    QApplication::exec();
    state().endPending = false;
    return 0;
}
