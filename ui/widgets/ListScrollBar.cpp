/*
 * Lets the style paint the whole scroll bar, then paints a stronger thumb over the style's own.
 * The rectangle is asked of the style and the colour mixed from the palette at each paint, so
 * neither is stored.
 */
#include "ui/widgets/ListScrollBar.h"

#include <QPainter>
#include <QStyleOptionSlider>

namespace {
QColor mix(const QColor& from, const QColor& to, double share)
{
    // Adding 0.5 before the cast rounds to the nearest value: halfway from 100 to 201 is 150.5,
    // which becomes 151.
    const auto channel = [share](int a, int b) {
        return static_cast<int>(a + (b - a) * share + 0.5);
    };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()),
                  channel(from.blue(), to.blue()));
}
} // namespace

ListScrollBar::ListScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent)
{}

QRect ListScrollBar::thumbRect() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
}

QColor ListScrollBar::thumbColor() const
{
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    const QColor face = palette().color(group, QPalette::Button);
    const QColor text = palette().color(group, QPalette::ButtonText);
    // Held down it darkens towards the text a little more, as a pressed button does.
    return mix(face, text, isSliderDown() ? 0.6 : 0.5);
}

void ListScrollBar::paintEvent(QPaintEvent* event)
{
    QScrollBar::paintEvent(event);
    const QRect thumb = thumbRect();
    if (thumb.isEmpty())
        return;
    QPainter painter(this);
    const QColor fill = thumbColor();
    const QColor edge = mix(fill, palette().color(QPalette::ButtonText), 0.4);
    painter.fillRect(thumb.adjusted(1, 1, -1, -1), fill);
    painter.setPen(edge);
    // drawRect() with this pen covers one pixel more to the right and below, so -2 puts the
    // outline on the fill's outermost pixels.
    painter.drawRect(thumb.adjusted(1, 1, -2, -2));
}
