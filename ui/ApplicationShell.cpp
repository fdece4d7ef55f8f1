#include "ApplicationShell.h"

#include "platform/DetachedProgramStarter.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QWidget>

namespace {
struct ShellState
{
    QString title;
    bool endPending = false;
    QPointer<QWidget> mainWindow;
    QString executablePath;
    ProgramStarter* starter = nullptr;
};

ShellState& state()
{
    static ShellState s;
    return s;
}

ProgramStarter& detachedStarter()
{
    static DetachedProgramStarter starter;
    return starter;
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

int ApplicationShell::runMainLoop(QWidget& mainWindow, ShowState showState)
{
    switch (showState) {
    case ShowState::Minimized:
        mainWindow.showMinimized();
        break;
    case ShowState::Maximized:
        mainWindow.showMaximized();
        break;
    case ShowState::Normal:
        mainWindow.show();
        break;
    }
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

QWidget* ApplicationShell::mainWindow()
{
    return state().mainWindow;
}

void ApplicationShell::setMainWindow(QWidget* window)
{
    state().mainWindow = window;
}

QString ApplicationShell::executablePath()
{
    return state().executablePath;
}

void ApplicationShell::setExecutablePath(const QString& path)
{
    state().executablePath = path;
}

ProgramStarter& ApplicationShell::programStarter()
{
    return state().starter ? *state().starter : detachedStarter();
}

void ApplicationShell::setProgramStarter(ProgramStarter* starter)
{
    state().starter = starter;
}
