#include "app/InstanceHandOver.h"

#include "platform/InstanceChannel.h"
#include "ui/ApplicationShell.h"
#include "ui/MessageDialog.h"

#include <QApplication>
#include <QWidget>

#include <cstdio>

void InstanceHandOver::run(InstanceLock& lock, const QString& title,
                           const QString& runtimeDirectory, const QStringList& handOver)
{
    if (lock.state() != InstanceLock::State::OtherInstance)
        return;
    InstanceChannel::Lookup lookup =
        InstanceChannel::requestActivation(title, runtimeDirectory, handOver);
    if (lookup == InstanceChannel::Lookup::TooLarge) {
        // Paths beyond what a request carries: the running copy at least comes forward.
        std::fputs("The path is too long to hand to the running copy.\n", stderr);
        lookup = InstanceChannel::requestActivation(title, runtimeDirectory, {});
    }
    if (lookup == InstanceChannel::Lookup::Found) {
        ApplicationShell::requestEnd();
        return;
    }
    // Nobody answered for seconds, which is what taking the lock over needs.
    if (lock.takeOverAbandoned() == InstanceLock::State::Held)
        return;
    // Said before the end request, which would close the box at once.
    const QString text = blockedText(lock);
    std::fprintf(stderr, "%s\n", qPrintable(QString(text).replace(u'\r', u' ')));
    MessageDialog::showError(text, MessageDialog::Buttons::Ok);
    ApplicationShell::requestEnd();
}

QString InstanceHandOver::blockedText(const InstanceLock& lock)
{
    const InstanceLock::Holder holder = lock.holder();
    switch (holder.kind) {
    case InstanceLock::Holder::Kind::ThisMachine:
        return QCoreApplication::translate(
                   "InstanceHandOver", "Eine andere Instanz (Prozess %1) hält die Sperrdatei %2, "
                                       "antwortet aber nicht. Erst wenn sie beendet ist, kann das "
                                       "Programm starten.")
            .arg(holder.pid)
            .arg(lock.fileName());
    case InstanceLock::Holder::Kind::OtherMachine:
        return QCoreApplication::translate(
                   "InstanceHandOver", "Die Sperrdatei %1 gehört zu einer Instanz auf dem Rechner "
                                       "„%2“. Läuft sie dort nicht mehr, muss die Datei "
                                       "gelöscht werden.")
            .arg(lock.fileName(), holder.host);
    case InstanceLock::Holder::Kind::Unnamed:
        break;
    }
    return QCoreApplication::translate(
               "InstanceHandOver",
               "Die Sperrdatei %1 ist belegt, aber keine Instanz antwortet. Läuft "
               "keine mehr, muss die Datei gelöscht werden.")
        .arg(lock.fileName());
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
