#include "ui/MessageDialog.h"

#include "ui/ApplicationShell.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace {
// The box settles its size only while it is being shown (word wrap, a long unbreakable path),
// and may settle it again once its layout runs, so it is centred whenever its size changes
// while it is up. The user cannot resize a message box, so nothing of theirs is undone.
class CentredMessageBox : public QMessageBox
{
protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        centre();
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QMessageBox::resizeEvent(event);
        if (isVisible())
            centre();
    }

private:
    void centre()
    {
        const QScreen* shownOn = screen();
        if (!shownOn)
            return;
        // The frame is centred where the window system already knows it; elsewhere it equals
        // the box's own rectangle until the window is mapped.
        move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, frameGeometry().size(),
                                 shownOn->availableGeometry())
                 .topLeft());
    }
};
} // namespace

std::unique_ptr<QMessageBox> MessageDialog::createError(const QString& text, Buttons buttons)
{
    std::unique_ptr<QMessageBox> box = std::make_unique<CentredMessageBox>();
    box->setObjectName(QLatin1String(objectName));
    box->setWindowTitle(QCoreApplication::translate("MessageDialog", "Fehler"));
    box->setIcon(QMessageBox::Critical);
    box->setTextFormat(Qt::PlainText);
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(u'\r', u'\n');
    box->setText(shown);
    if (buttons == Buttons::YesNo) {
        QPushButton* yes = box->addButton(QCoreApplication::translate("MessageDialog", "&Ja"),
                                          QMessageBox::YesRole);
        QPushButton* no = box->addButton(QCoreApplication::translate("MessageDialog", "&Nein"),
                                         QMessageBox::NoRole);
        yes->setObjectName(QStringLiteral("Yes"));
        no->setObjectName(QStringLiteral("No"));
        box->setDefaultButton(yes);
        box->setEscapeButton(no);
    } else {
        addOkButton(*box);
    }
    return box;
}

void MessageDialog::addOkButton(QMessageBox& box)
{
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OK"));
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
}

MessageDialog::Answer MessageDialog::showError(const QString& text, Buttons buttons)
{
    const std::unique_ptr<QMessageBox> box = createError(text, buttons);
    const Answer noAnswer = buttons == Buttons::YesNo ? Answer::No : Answer::Ok;
    if (ApplicationShell::isEndPending())
        return noAnswer;
    ApplicationShell::execModal(*box, -1);
    if (ApplicationShell::isEndPending())
        return noAnswer;
    const QAbstractButton* clicked = box->clickedButton();
    if (clicked && clicked->objectName() == u"Yes")
        return Answer::Yes;
    return noAnswer;
}
