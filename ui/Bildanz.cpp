/*
 * Builds a frameless white window of 640 by 480 that an image control fills from edge to edge. A
 * click on the picture rejects the dialog, which hides it, and a pending mark makes the next show
 * centre it on the primary screen.
 */
#include "ui/Bildanz.h"

#include "ui/ScreenCentring.h"
#include "ui/widgets/ImageControl.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

TBildanzeige::TBildanzeige(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Bildanzeige"));
    setWindowTitle(QStringLiteral("Bildanzeige"));
    QPalette white;
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    resize(640, 480);

    Bildfenster = new ImageControl(this);
    Bildfenster->setObjectName(QStringLiteral("Bildfenster"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Keeps the layout from forcing its minimum size on the window, whose size is set by resize
    // alone.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->addWidget(Bildfenster);
    layout->activate();

    connect(Bildfenster, &ImageControl::clicked, this, &TBildanzeige::BildfensterClick);
}

void TBildanzeige::BildfensterClick()
{
    reject(); // the modal result "cancel"; the window is hidden, never destroyed
}

void TBildanzeige::showEvent(QShowEvent* event)
{
    // A spontaneous show comes from the window system, as when a minimised window is restored; it
    // neither moves the window nor uses up the mark.
    if (m_markedToCentre && !event->spontaneous()) {
        m_markedToCentre = false;
        if (const QScreen* primary = QGuiApplication::primaryScreen()) {
            move(ScreenCentring::topLeft(size(), primary->geometry().size(),
                                         ScreenCentring::Overhang::FarEdgeOnly));
        }
    }
    QDialog::showEvent(event);
}

void TBildanzeige::keyPressEvent(QKeyEvent* event)
{
    // Not QDialog's: Escape must not close the window, Enter presses no default button.
    QWidget::keyPressEvent(event);
}
