/*
 * Paints a flat panel with a raised edge and finds the labels placed on it. The painting takes
 * rectangle, fill and palette as arguments, so it needs no panel instance.
 */
#include "ui/widgets/RowPanel.h"

#include "ui/widgets/DataLabel.h"

#include <QPainter>

RowPanel::RowPanel(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    // Clicks belong to the list, which moves the table by rows.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QList<DataLabel*> RowPanel::labels() const
{
    return findChildren<DataLabel*>(QString(), Qt::FindDirectChildrenOnly);
}

void RowPanel::paintFrame(QPainter& painter, const QRect& rect, const QColor& fill,
                          const QPalette& palette)
{
    painter.fillRect(rect, fill);
    painter.setPen(palette.color(QPalette::Active, QPalette::Light));
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.drawLine(rect.topLeft(), rect.bottomLeft());
    // Drawn after the light lines, so the dark colour takes the two shared corners.
    painter.setPen(palette.color(QPalette::Active, QPalette::Dark));
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    painter.drawLine(rect.topRight(), rect.bottomRight());
}

void RowPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The Active group keeps the colours the same when the window loses focus.
    paintFrame(painter, rect(), palette().color(QPalette::Active, QPalette::Window), palette());
}
