#pragma once

#include <QString>

class ProgramStarter;
class QDialog;
class QWidget;

// The application object's part that windows use: the application title, the one end
// request, the rule for modal dialogs, and where the program and its disc are.
//
// The end request behaves like a queued quit message: it never cuts start-up short, the
// event loop still brings up the main window first, and any modal dialog opened while the
// request is pending closes at once without an answer. It is consumed when the loop ends.
class ApplicationShell
{
public:
    enum class ShowState { Normal, Minimized, Maximized };

    static QString title();
    static void setTitle(const QString& title);

    static void requestEnd();
    static bool isEndPending();

    // Every modal dialog runs through here; noAnswer is what a dialog closed by a pending
    // end request answers.
    static int execModal(QDialog& dialog, int noAnswer);

    // Brings up the main window in the start show state and runs the event loop until the
    // end request is taken. Returns the exit code, always 0.
    static int runMainLoop(QWidget& mainWindow, ShowState state);

    static QWidget* mainWindow();
    static void setMainWindow(QWidget* window);

    // The running executable's real path; the disc and the catalog are found from it.
    static QString executablePath();
    static void setExecutablePath(const QString& path);

    // Starts other programs; tests put a recording stand-in here (nullptr restores the real one).
    static ProgramStarter& programStarter();
    static void setProgramStarter(ProgramStarter* starter);
};
