#pragma once

#include <QScrollBar>

// The list's scroll bar: the style's scroll bar with a thumb that stands out from its groove.
// Styles such as Fusion draw the thumb a shade off the button face, which on a light groove is
// all but invisible; this thumb lies halfway between the button face and the button text, so
// it contrasts with the groove in a light palette and in a dark one alike.
class ListScrollBar : public QScrollBar
{
    Q_OBJECT

public:
    explicit ListScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

    QRect thumbRect() const;
    QColor thumbColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
