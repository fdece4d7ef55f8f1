#include "ui/PictureWindow.h"

#include "ui/GifPicture.h"
#include "ui/ScreenCentring.h"
#include "ui/widgets/ImageControl.h"

#include <QKeyEvent>
#include <QShowEvent>
#include <QVBoxLayout>

PictureWindow::PictureWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Bildanzeige"));
    setWindowTitle(tr("Bildanzeige"));
    QPalette white;
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    resize(640, 480);

    m_image = new ImageControl(this);
    m_image->setObjectName(QStringLiteral("Bildfenster"));
    m_image->setAccessibleName(tr("Bildschirmfoto"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->addWidget(m_image);
    layout->activate();

    connect(m_image, &ImageControl::clicked, this, &PictureWindow::dismiss);
}

void PictureWindow::setPicture(const GifPicture& picture)
{
    if (picture.animation().isEmpty())
        m_image->setPicture(picture.image());
    else
        m_image->setAnimatedPicture(picture.image(), picture.animation());
}

void PictureWindow::dismiss()
{
    reject(); // the modal result "cancel"; the window is hidden, never destroyed
}

void PictureWindow::showEvent(QShowEvent* event)
{
    if (m_markedToCentre && !event->spontaneous()) {
        m_markedToCentre = false;
        ScreenCentring::centre(*this, ScreenCentring::Overhang::FarEdgeOnly);
    }
    QDialog::showEvent(event);
    // Without a frame the window manager may leave the keyboard where it was, and Escape
    // would go to the main window, which the modal window blocks.
    if (!event->spontaneous())
        activateWindow();
}

void PictureWindow::keyPressEvent(QKeyEvent* event)
{
    // A picture of a pixel or two leaves hardly anything to click, and a keyboard user has
    // nothing else: Escape closes the window, as the click does. Not QDialog's handling
    // otherwise, so Enter presses no default button.
    if (event->matches(QKeySequence::Cancel)) {
        dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}
