#include "MessageDialog.h"

#include "ApplicationShell.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

std::unique_ptr<QMessageBox> MessageDialog::createError(const QString& text, Buttons buttons)
{
    auto box = std::make_unique<QMessageBox>();
    box->setObjectName(QLatin1String(objectName));
    box->setWindowTitle(QStringLiteral("Fehler"));
    box->setIcon(QMessageBox::Critical);
    box->setTextFormat(Qt::PlainText);
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(u'\r', u'\n');
    box->setText(shown);
    if (buttons == Buttons::YesNo) {
        QPushButton* yes = box->addButton(QStringLiteral("&Ja"), QMessageBox::YesRole);
        QPushButton* no = box->addButton(QStringLiteral("&Nein"), QMessageBox::NoRole);
        yes->setObjectName(QStringLiteral("Yes"));
        no->setObjectName(QStringLiteral("No"));
        box->setDefaultButton(yes);
        box->setEscapeButton(no);
    } else {
        QPushButton* ok = box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        ok->setObjectName(QStringLiteral("OK"));
        box->setDefaultButton(ok);
        box->setEscapeButton(ok);
    }
    return box;
}

MessageDialog::Answer MessageDialog::showError(const QString& text, Buttons buttons)
{
    const std::unique_ptr<QMessageBox> box = createError(text, buttons);
    const Answer noAnswer = buttons == Buttons::YesNo ? Answer::No : Answer::Ok;
    if (ApplicationShell::isEndPending())
        return noAnswer;
    box->adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        box->move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, box->size(),
                                      screen->availableGeometry())
                      .topLeft());
    ApplicationShell::execModal(*box, -1);
    if (ApplicationShell::isEndPending())
        return noAnswer;
    const QAbstractButton* clicked = box->clickedButton();
    if (clicked && clicked->objectName() == u"Yes")
        return Answer::Yes;
    return noAnswer;
}
