#include "ui/ExceptionBox.h"

#include "ui/ApplicationShell.h"
#include "ui/MessageDialog.h"

#include <QMessageBox>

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
        return QStringLiteral("Unbekannter Fehler");
    }
}

void ExceptionBox::report(std::exception_ptr exception)
{
    static bool showing = false;
    if (showing)
        return;
    showing = true;
    QMessageBox box;
    box.setObjectName(QLatin1String(objectName));
    box.setWindowTitle(ApplicationShell::title());
    box.setIcon(QMessageBox::Critical);
    box.setTextFormat(Qt::PlainText);
    box.setText(messageText(messageOf(std::move(exception))));
    MessageDialog::addOkButton(box);
    ApplicationShell::execModal(box, QMessageBox::Ok);
    showing = false;
}
