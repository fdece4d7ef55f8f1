#include "ui/ExceptionBox.h"

#include "ui/ApplicationShell.h"
#include "ui/MessageDialog.h"

#include <QCoreApplication>
#include <QMessageBox>

#include <deque>

QString ExceptionBox::messageText(const QString& message)
{
    if (!message.isEmpty() && message.back() > u'.')
        return message + u'.';
    return message;
}

QString ExceptionBox::messageOf(std::exception_ptr exception)
{
    try {
        std::rethrow_exception(std::move(exception));
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QCoreApplication::translate("ExceptionBox", "Unbekannter Fehler");
    }
}

void ExceptionBox::report(std::exception_ptr exception)
{
    // One box at a time, so one error's box never hides another's: an exception raised while
    // a box is open, from a handler that its loop runs, waits until the box is closed.
    static std::deque<QString> waiting;
    static bool showing = false;
    waiting.push_back(messageText(messageOf(std::move(exception))));
    if (showing)
        return;
    showing = true;
    struct Done
    {
        ~Done() { showing = false; }
    } done;
    while (!waiting.empty()) {
        const QString text = waiting.front();
        waiting.pop_front();
        show(text);
    }
}

void ExceptionBox::show(const QString& text)
{
    QMessageBox box;
    box.setObjectName(QLatin1String(objectName));
    box.setWindowTitle(ApplicationShell::title());
    box.setIcon(QMessageBox::Critical);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    MessageDialog::addOkButton(box);
    ApplicationShell::execModal(box, QMessageBox::Ok);
}
