#pragma once

#include <QList>
#include <QWidget>

class DataLabel;

// The row panel of the list: it carries the data-bound labels of one row and stands on the
// selected row, showing the current record. The list draws its other rows as copies of it.
class RowPanel : public QWidget
{
    Q_OBJECT

public:
    explicit RowPanel(QWidget* parent = nullptr);

    // The data-bound labels placed on the panel, in the order they were created.
    QList<DataLabel*> labels() const;

    // The panel's look, shared with the copies the list draws: fill and a one-pixel raised
    // edge.
    static void paintFrame(QPainter& painter, const QRect& rect, const QColor& fill,
                           const QPalette& palette);

protected:
    void paintEvent(QPaintEvent* event) override;
};
