#include "ui/widgets/DataLabel.h"

#include "catalog/CatalogTable.h"

#include <QAccessible>
#include <QPainter>

DataLabel::DataLabel(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setBackground(Background::Opaque);
}

void DataLabel::setField(CatalogTable* table, CatalogColumn column)
{
    if (m_table)
        disconnect(m_table, nullptr, this, nullptr);
    m_table = table;
    m_column = column;
    if (m_table) {
        const auto refresh = [this] {
            update();
            // A screen reader reads the label's value as its name; tell it the value changed.
            if (QAccessible::isActive()) {
                QAccessibleEvent changed(this, QAccessible::NameChanged);
                QAccessible::updateAccessibility(&changed);
            }
        };
        connect(m_table, &CatalogTable::viewReset, this, refresh);
        connect(m_table, &CatalogTable::currentMoved, this, refresh);
        connect(m_table, &CatalogTable::recordFound, this, refresh);
    }
    update();
}

QString DataLabel::text() const
{
    if (!m_table || !m_table->isActive() || m_table->isEmpty())
        return {};
    return m_table->field(m_column).asString();
}

void DataLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void DataLabel::setWrapping(Wrapping wrapping)
{
    m_wrapping = wrapping;
    update();
}

void DataLabel::setBackground(Background background)
{
    m_background = background;
    // An opaque label fills its box with its parent's colour, which it inherits through the
    // palette; a transparent one lets whatever lies beneath show through.
    setAutoFillBackground(background == Background::Opaque);
    update();
}

void DataLabel::paintText(QPainter& painter, const QRect& box, const QString& text) const
{
    if (text.isEmpty())
        return;
    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::Active, QPalette::WindowText));
    const int wrap = m_wrapping == Wrapping::WordBoundaries ? Qt::TextWordWrap : Qt::TextSingleLine;
    Qt::Alignment horizontal = m_alignment & Qt::AlignHorizontal_Mask;
    // A line wider than its box starts at the left edge and is cut at the right only, as the
    // old label did: centred, it would lose its first letters as well.
    if (m_wrapping == Wrapping::None && QFontMetrics(font()).horizontalAdvance(text) > box.width())
        horizontal = Qt::AlignLeft;
    painter.drawText(box, static_cast<int>(horizontal | Qt::AlignTop) | wrap, text);
    painter.restore();
}

void DataLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintText(painter, rect(), text());
}
