#pragma once

#include <QList>
#include <QRect>
#include <QStringList>
#include <QWidget>

// A tab strip with a display area below it, drawn with the current style. Tabs are as compact
// as the caption allows (a few pixels each side); when they do not fit on one row they wrap
// into further rows, justified to the full width, and the row of the selected tab always
// stands next to the display area. Tabs highlight under the mouse.
//
// Child widgets are laid out in displayRect() by whatever layout is set on the control (its
// contents margins follow the display area).
//
// tabActivated() reports changes made by the user (mouse or keyboard) only; setting the
// index from code raises no tabActivated, so the code that sets it decides what follows.
// currentIndexChanged() reports both, for those who only follow what is shown.
class MultiRowTabControl : public QWidget
{
    Q_OBJECT

public:
    explicit MultiRowTabControl(QWidget* parent = nullptr);

    QStringList tabs() const { return m_tabs; }
    void setTabs(const QStringList& captions);
    int count() const { return static_cast<int>(m_tabs.size()); }

    int currentIndex() const { return m_current; }
    void setCurrentIndex(int index); // -1: no tab selected; emits nothing

    int hoveredIndex() const { return m_hovered; }
    int tabRowCount() const;
    int tabRowHeight() const;
    QRect tabRect(int index) const; // empty for an index out of range
    int tabAt(const QPoint& pos) const;
    QRect displayRect() const;

    // Breaks tabs of the given widths into rows of at most `available` pixels, greedily in
    // order; a tab wider than the row gets a row of its own. Returns the tab indices per row.
    static QList<QList<int>> wrapTabs(const QList<int>& widths, int available);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void tabActivated(int index);
    void currentIndexChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct TabLayout
    {
        int width = -1;
        QList<QList<int>> rows; // tab indices per row, in wrapping order
        QList<QRect> tabRects;  // by tab index
    };

    int tabWidth(int index) const;
    TabLayout computeLayout() const;
    // The stored layout, or, while a hidden control still waits for the resize event of its
    // new width, the layout for that width (worked out without storing it).
    TabLayout currentLayout() const;
    void relayout();
    void selectByUser(int index);
    void setHovered(int index);
    void updateHovered();

    QStringList m_tabs;
    int m_current = -1;
    int m_hovered = -1;
    TabLayout m_layout;
    // Where the mouse was last seen over the control; the tab under it changes when the rows
    // swap, without the mouse moving.
    QPoint m_mousePos;
    bool m_mouseInside = false;
};
