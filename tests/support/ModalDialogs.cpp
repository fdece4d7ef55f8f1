#include "tests/support/ModalDialogs.h"

#include "ui/ApplicationShell.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

void onNextModal(std::function<void(QWidget*)> action)
{
    auto* timer = new QTimer(qApp);
    timer->setObjectName(QStringLiteral("modalWatch")); // removed after each test
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action = std::move(action)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        action(modal);
    });
    timer->start(5);
}

void stopModalWatches()
{
    const auto watches = qApp->findChildren<QTimer*>(QStringLiteral("modalWatch"));
    qDeleteAll(watches);
}

QStringList buttonTexts(QWidget* box)
{
    QStringList texts;
    const auto buttons = static_cast<QMessageBox*>(box)->buttons();
    for (const QAbstractButton* b : buttons)
        texts << b->text();
    return texts;
}

void consumeEndRequest()
{
    if (!ApplicationShell::isEndPending())
        return;
    QWidget w;
    ApplicationShell::runMainLoop(w);
}
