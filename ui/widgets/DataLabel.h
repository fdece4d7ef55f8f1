#pragma once

#include "catalog/CatalogColumn.h"
#include "catalog/CatalogTable.h"

#include <QPointer>
#include <QWidget>

// A label bound to one column of the catalog table: it shows that column of the current
// record, or nothing while there is none. It keeps no copy of the value; it reads the table
// whenever it paints. Its box is fixed (never sized to the text), an ampersand is an ordinary
// character, and what does not fit is clipped at the box's edges.
class DataLabel : public QWidget
{
    Q_OBJECT

public:
    enum class Wrapping { None, WordBoundaries };
    enum class Background { Opaque, Transparent };

    explicit DataLabel(QWidget* parent = nullptr);

    void setField(CatalogTable* table, CatalogColumn column);
    CatalogTable* table() const { return m_table; }
    CatalogColumn column() const { return m_column; }

    // The text shown now: the field's value of the current record, empty when there is none.
    QString text() const;

    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);
    Wrapping wrapping() const { return m_wrapping; }
    void setWrapping(Wrapping wrapping);
    Background background() const { return m_background; }
    void setBackground(Background background);

    // Draws `text` as this label would, into `box` of another painter; the list draws its
    // rows other than the selected one this way.
    void paintText(QPainter& painter, const QRect& box, const QString& text) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<CatalogTable> m_table;
    CatalogColumn m_column = CatalogColumn::Name;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    Wrapping m_wrapping = Wrapping::None;
    Background m_background = Background::Opaque;
};
