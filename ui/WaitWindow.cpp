/*
 * Shows a modal busy window whose half-second timer rewrites the elapsed time, which needs a
 * running event loop. Button, Esc and close box all arrive at reject(), which at most emits
 * cancelRequested(). The window therefore stays until done() is called.
 */
#include "ui/WaitWindow.h"

#include "ui/ApplicationShell.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

WaitWindow::WaitWindow(const QString& text, Cancelling cancelling, QWidget* parent)
    : QDialog(parent)
    , m_cancelling(cancelling)
    , m_elapsed(new QLabel(this))
{
    setObjectName(QLatin1String(objectName));
    setWindowTitle(ApplicationShell::title());
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("WaitText"));
    layout->addWidget(label);
    auto* bar = new QProgressBar(this);
    bar->setRange(0, 0); // how long it takes is not known
    bar->setAccessibleName(text);
    layout->addWidget(bar);
    m_elapsed->setObjectName(QStringLiteral("WaitElapsed"));
    layout->addWidget(m_elapsed);
    if (m_cancelling == Cancelling::Allowed) {
        auto* buttons = new QDialogButtonBox(this);
        QPushButton* cancel = buttons->addButton(tr("Abbrechen"), QDialogButtonBox::RejectRole);
        cancel->setObjectName(QStringLiteral("WaitCancel"));
        connect(buttons, &QDialogButtonBox::rejected, this, &WaitWindow::reject);
        layout->addWidget(buttons);
    }
    // The clock is not started yet, so this shows 0 s at once; otherwise the label would be empty
    // until the first tick.
    showElapsed();
    m_clock.start();
    connect(&m_ticker, &QTimer::timeout, this, &WaitWindow::showElapsed);
    m_ticker.start(500);
}

void WaitWindow::reject()
{
    // QDialog::reject() is not called, as it would hide the window while the work still runs.
    if (m_cancelling == Cancelling::Allowed)
        Q_EMIT cancelRequested();
}

void WaitWindow::showElapsed()
{
    // Integer division drops the fraction: 1999 ms reads 1.
    const qint64 seconds = m_clock.isValid() ? m_clock.elapsed() / 1000 : 0;
    m_elapsed->setText(tr("bisher %1 s").arg(seconds));
}
