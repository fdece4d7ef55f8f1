#pragma once

#include <QString>

class QDialog;
class QWidget;

// What is truly one per process of the application object: the application title, the one
// end request, and the rule for modal dialogs that follows from it.
//
// The end request behaves like a queued quit message: it never cuts start-up short, the
// event loop still brings up the main window first, and any modal dialog opened while the
// request is pending closes at once without an answer. It is consumed when the loop ends.
class ApplicationShell
{
public:
    static QString title();
    static void setTitle(const QString& title);

    static void requestEnd();
    static bool isEndPending();

    // Every modal dialog runs through here; noAnswer is what a dialog closed by a pending
    // end request answers.
    static int execModal(QDialog& dialog, int noAnswer);

    // Shows the main window and runs the event loop until the end request is taken. Returns
    // the exit code, always 0. Nothing on this platform asks for a minimised or maximised
    // start, so the window always shows normally.
    static int runMainLoop(QWidget& mainWindow);
};
