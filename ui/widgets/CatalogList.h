#pragma once

#include "catalog/CatalogTable.h"
#include "ui/widgets/VisibleSlice.h"

#include <QColor>
#include <QMenu>
#include <QPointer>
#include <QWidget>
class QScrollBar;
class RowPanel;

// The list of catalog entries: a column of equal rows, each a copy of the row panel filled
// from one entry of the view, following the table's current record. It keeps no catalog data;
// it reads the entries of the rows it draws from the table when it paints.
//
// The user moves the table with the mouse (a click on a row, the wheel), the keys (arrows, Page
// Up/Down, Home, End) and a scroll bar of five positions that shows only whether the table stands
// at its beginning (0), its end (4) or in between (2).
//
// A right-click on an entry selects it as a left click does and opens the context menu there;
// the Menu key and Shift+F10 open it at the current row. Where there is no entry (an empty
// view, the white space below the last entry) no menu opens.
class CatalogList : public QWidget
{
    Q_OBJECT

public:
    explicit CatalogList(QWidget* parent = nullptr);

    void setTable(CatalogTable* table);
    CatalogTable* table() const { return m_table; }

    int rowCount() const { return m_rows.rowCount(); }
    const VisibleSlice& visibleSlice() const { return m_rows; }
    RowPanel* panel() const { return m_panel; }
    QScrollBar* scrollBar() const { return m_scrollBar; }

    void setColor(const QColor& color);

    // Not owned; nullptr (the default) for no menu.
    QMenu* contextMenu() const { return m_contextMenu; }
    void setContextMenu(QMenu* menu);

    QSize panelSize() const;
    QRect rowRect(int row) const;
    int rowAt(const QPoint& pos) const; // -1 outside the rows

Q_SIGNALS:
    // The selected row was placed anew after the table moved: the row of the six that it
    // holds now (which may be the same row showing another entry).
    void currentRowChanged(int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void viewWasReset();
    void currentWasMoved();
    void recordWasFound();
    void scrollBarActed(int action);
    void scrollBarReleased();
    void turnWheel(const QWheelEvent& event);

    // Moves the table and scrolls the rows by `scrollRows` first (0: only as far as needed).
    void moveTable(int distance, int scrollRows);
    // The keys, the scroll bar's page areas and its ends move alike.
    enum class Jump { First, PageBack, PageForward, Last };
    void jump(Jump to);
    void syncToTable();
    void placePanel();
    void placeScrollBar();
    void updatePanelColor();
    bool hasEntryAt(int row) const;
    void openContextMenu(const QPoint& globalPos);

    QPointer<CatalogTable> m_table;
    VisibleSlice m_rows;
    RowPanel* m_panel;
    QScrollBar* m_scrollBar;
    QPointer<QMenu> m_contextMenu;
    QColor m_color = Qt::white;
    int m_pendingScroll = 0;
    int m_wheelAngle = 0; // turned so far towards the next notch, in eighths of a degree
};
