/*
 * Answers modal dialogs from a repeating timer, because the test's own code is blocked while a
 * dialog runs its nested event loop. The one-shot onNextModal() and the lasting ModalWatch both go
 * through watchModals(), whose callback decides whether polling goes on. The timers are children
 * of the application and share one object name, by which cleanup finds them.
 */
#include "tests/support/ModalDialogs.h"

#include "ui/ApplicationShell.h"
#include "ui/PictureWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

enum class Watching { Stop, GoOn };

// Looks for a shown modal widget every few milliseconds, from inside whatever loop is
// running, and hands it to `answer` until that says to stop.
QTimer* watchModals(std::function<Watching(QWidget*)> answer)
{
    auto* timer = new QTimer(qApp);
    timer->setObjectName(QStringLiteral("modalWatch")); // removed after each test
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer = std::move(answer)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (answer(modal) == Watching::Stop) {
            timer->stop();
            // Deleted later, since the lambda running here is owned by a connection of this very
            // timer.
            timer->deleteLater();
        }
    });
    timer->start(5);
    return timer;
}

} // namespace

void onNextModal(std::function<void(QWidget*)> action)
{
    watchModals([action = std::move(action)](QWidget* modal) {
        action(modal);
        return Watching::Stop;
    });
}

void stopModalWatches()
{
    // This also takes the timer of a ModalWatch that is still alive; its destructor allows for
    // that.
    const auto watches = qApp->findChildren<QTimer*>(QStringLiteral("modalWatch"));
    qDeleteAll(watches);
}

ModalWatch::ModalWatch()
{
    m_timer = watchModals([this](QWidget* modal) {
        if (auto* picture = qobject_cast<PictureWindow*>(modal)) {
            const QRect g = picture->geometry();
            seen << QStringLiteral("Bildanzeige %1x%2 at %3,%4")
                        .arg(g.width())
                        .arg(g.height())
                        .arg(g.x())
                        .arg(g.y());
            auto* image = picture->findChild<QWidget*>(QStringLiteral("Bildfenster"));
            // Pixels count from 0, so a 640x480 window is clicked at 639,479.
            QTest::mouseClick(image, Qt::LeftButton, {}, QPoint(g.width() - 1, g.height() - 1));
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            seen << box->windowTitle() + u'|' + box->text() + u'|' + buttonTexts(box).join(u',') +
                        (box->icon() == QMessageBox::Critical ? QString() : QStringLiteral("|?"));
            box->defaultButton()->click();
        }
        return Watching::GoOn;
    });
}

ModalWatch::~ModalWatch()
{
    // A test's cleanup may have removed the watch already.
    const auto watches = qApp->findChildren<QTimer*>(QStringLiteral("modalWatch"));
    // m_timer may dangle by now, so only its address is compared with the live timers before it is
    // deleted.
    if (watches.contains(m_timer))
        delete m_timer;
}

QStringList buttonTexts(QWidget* box)
{
    QStringList texts;
    // The cast is unchecked: box must really be a QMessageBox.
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
