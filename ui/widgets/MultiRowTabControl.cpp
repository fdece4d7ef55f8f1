/*
 * Draws a strip of tabs that wraps into rows above a framed page, and turns mouse and keyboard
 * input into a change of the current tab. Captions, current tab, font and width determine a stored
 * layout; the methods that change or react to one of them call relayout(), which recomputes the
 * rectangles, the contents margins and the hovered tab. Painting, hit testing and the geometry
 * queries read the layout through currentLayout(). The index is set by setCurrentIndex() from code
 * and by selectByUser() from input, which differ in their signals and in how they treat an index
 * out of range.
 */
#include "ui/widgets/MultiRowTabControl.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>

#include <algorithm>
#include <numeric>

namespace {
// Space beside the caption on each side of a tab; the old control's tabs were this compact,
// so five category captions fit on one row of a narrow window.
constexpr int captionPadding = 6;
// Space between the caption's line and the tab's top and bottom edges.
constexpr int verticalPadding = 4;
// Inset of the display area within the page frame.
constexpr int displayInset = 4;
} // namespace

MultiRowTabControl::MultiRowTabControl(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events arrive only while a button is held, and the highlight would
    // not follow the mouse.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    relayout();
}

void MultiRowTabControl::setTabs(const QStringList& captions)
{
    m_tabs = captions;
    // A shorter list pulls the selection back to its last tab: index 4 becomes 2 with three
    // captions, and -1 with none.
    if (m_current >= count())
        m_current = count() - 1;
    // The old index may not exist in the new list; relayout() finds the hovered tab again from the
    // last mouse position.
    m_hovered = -1;
    relayout();
    updateGeometry();
    update();
}

void MultiRowTabControl::setCurrentIndex(int index)
{
    // An index out of range clears the selection here, whereas selectByUser() ignores it.
    const int next = (index >= 0 && index < count()) ? index : -1;
    if (next == m_current)
        return;
    m_current = next;
    relayout();
    update();
    Q_EMIT currentIndexChanged(m_current);
}

int MultiRowTabControl::tabRowHeight() const
{
    return fontMetrics().height() + 2 * verticalPadding;
}

int MultiRowTabControl::tabRowCount() const
{
    return static_cast<int>(currentLayout().rows.size());
}

QRect MultiRowTabControl::tabRect(int index) const
{
    const TabLayout layout = currentLayout();
    if (index < 0 || index >= layout.tabRects.size())
        return {};
    return layout.tabRects.at(index);
}

int MultiRowTabControl::tabAt(const QPoint& pos) const
{
    const TabLayout layout = currentLayout();
    for (int i = 0; i < layout.tabRects.size(); ++i) {
        if (layout.tabRects.at(i).contains(pos))
            return i;
    }
    return -1;
}

QRect MultiRowTabControl::displayRect() const
{
    // These are the margins relayout() sets for the child layout; the two must change together.
    const int barHeight = tabRowCount() * tabRowHeight();
    return rect().adjusted(displayInset, barHeight + displayInset, -displayInset, -displayInset);
}

QList<QList<int>> MultiRowTabControl::wrapTabs(const QList<int>& widths, int available)
{
    QList<QList<int>> rows;
    int used = 0;
    for (int i = 0; i < widths.size(); ++i) {
        // A tab that exactly fills the row still stays on it. Widths 40, 50 and 30 with 100
        // available give the rows {0, 1} and {2}, since 90 + 30 exceeds 100.
        if (rows.isEmpty() || (used + widths.at(i) > available && !rows.last().isEmpty())) {
            rows.append(QList<int>());
            used = 0;
        }
        rows.last().append(i);
        used += widths.at(i);
    }
    return rows;
}

QSize MultiRowTabControl::sizeHint() const
{
    // Asks for the width at which all tabs fit on a single row.
    int width = 0;
    for (int i = 0; i < count(); ++i)
        width += tabWidth(i);
    return {width, tabRowHeight() + 4 * displayInset};
}

QSize MultiRowTabControl::minimumSizeHint() const
{
    // The control may shrink until its widest tab just fits, since the others can wrap.
    int widest = 0;
    for (int i = 0; i < count(); ++i)
        widest = std::max(widest, tabWidth(i));
    return {widest, tabRowHeight() + 2 * displayInset};
}

int MultiRowTabControl::tabWidth(int index) const
{
    return fontMetrics().horizontalAdvance(m_tabs.at(index)) + 2 * captionPadding;
}

MultiRowTabControl::TabLayout MultiRowTabControl::computeLayout() const
{
    TabLayout layout;
    // Recorded so that currentLayout() can tell whether a stored layout still matches the control.
    layout.width = width();
    QList<int> widths;
    for (int i = 0; i < count(); ++i)
        widths.append(tabWidth(i));
    layout.rows = wrapTabs(widths, width());

    const int rowCount = static_cast<int>(layout.rows.size());
    const int rowHeight = tabRowHeight();
    // Stays 0 when no tab is selected, which puts the first row next to the display area.
    int selectedRow = 0;
    for (int r = 0; r < rowCount; ++r) {
        if (layout.rows.at(r).contains(m_current))
            selectedRow = r;
    }

    layout.tabRects = QList<QRect>(count());
    for (int r = 0; r < rowCount; ++r) {
        // With three rows and the selected tab in row 1, row 1 is drawn at place 2 (the bottom),
        // row 2 at place 1 and row 0 at place 0. Adding rowCount keeps the remainder from going
        // negative when r is less than selectedRow.
        const QList<int>& row = layout.rows.at(r);
        // Rows keep their cyclic order; the selected tab's row goes next to the display area.
        const int visual = rowCount - 1 - (r - selectedRow + rowCount) % rowCount;
        // With several rows every row is stretched to the full width, as the old control did.
        int extra = 0;
        if (rowCount > 1) {
            const int used = std::accumulate(row.begin(), row.end(), 0,
                                             [&](int sum, int i) { return sum + widths.at(i); });
            // A single tab wider than the control makes the difference negative; it then keeps its
            // own width and runs past the right edge.
            extra = std::max(0, width() - used);
        }
        int x = 0;
        for (int k = 0; k < row.size(); ++k) {
            // Pixels that do not divide evenly go one each to the first tabs, so the row ends
            // exactly at the right edge: 11 extra pixels over three tabs are shared as 4, 4 and 3.
            const int share = extra / static_cast<int>(row.size()) +
                              (k < extra % static_cast<int>(row.size()) ? 1 : 0);
            const int w = widths.at(row.at(k)) + share;
            layout.tabRects[row.at(k)] = QRect(x, visual * rowHeight, w, rowHeight);
            x += w;
        }
    }
    return layout;
}

MultiRowTabControl::TabLayout MultiRowTabControl::currentLayout() const
{
    // Only the width is compared, so a change of captions, selection or font must call relayout()
    // itself.
    return m_layout.width == width() ? m_layout : computeLayout();
}

void MultiRowTabControl::relayout()
{
    m_layout = computeLayout();
    const int barHeight = static_cast<int>(m_layout.rows.size()) * tabRowHeight();
    setContentsMargins(displayInset, barHeight + displayInset, displayInset, displayInset);
    // Must follow the assignment to m_layout, because tabAt() reads the stored rectangles.
    updateHovered();
}

void MultiRowTabControl::selectByUser(int index)
{
    // A click beside the tabs arrives as -1; like a click on the current tab, it changes nothing
    // and emits nothing.
    if (index < 0 || index >= count() || index == m_current)
        return;
    m_current = index;
    relayout();
    update();
    Q_EMIT currentIndexChanged(m_current);
    // Passes the tab the user chose, even if a slot connected to currentIndexChanged() has
    // meanwhile selected another.
    Q_EMIT tabActivated(index);
}

void MultiRowTabControl::setHovered(int index)
{
    if (index == m_hovered)
        return;
    m_hovered = index;
    update();
}

void MultiRowTabControl::updateHovered()
{
    setHovered(m_mouseInside ? tabAt(m_mousePos) : -1);
}

void MultiRowTabControl::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    const int barHeight = tabRowCount() * tabRowHeight();

    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(this);
    frame.rect = QRect(0, barHeight, width(), height() - barHeight);
    frame.shape = QTabBar::RoundedNorth;
    frame.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    frame.tabBarSize = QSize(width(), barHeight);
    frame.tabBarRect = QRect(0, 0, width(), barHeight);
    frame.selectedTabRect = tabRect(m_current);
    painter.drawPrimitive(QStyle::PE_FrameTabWidget, frame);
    // Inside its frame the page has the button face, as the old control's page had; styles
    // such as Fusion fill it a shade lighter, which sets it off from the window around it.
    const int line = frame.lineWidth;
    painter.fillRect(frame.rect.adjusted(line, line, -line - 1, -line - 1),
                     palette().color(QPalette::Button));

    const auto drawTab = [&](int index) {
        QStyleOptionTab tab;
        tab.initFrom(this);
        // initFrom() copies the state of the whole control, so focus and mouse-over would mark
        // every tab; they are set again below only for the tab concerned.
        tab.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
        tab.rect = tabRect(index);
        tab.text = m_tabs.at(index);
        tab.shape = QTabBar::RoundedNorth;
        tab.documentMode = false;
        // Judged by the control's edges and not by the index, since each row has its own ends. A
        // single row that is not stretched may therefore have no tab at the End position.
        const bool first = tab.rect.left() == 0;
        const bool last = tab.rect.right() >= width() - 1;
        tab.position = first && last ? QStyleOptionTab::OnlyOneTab
                       : first       ? QStyleOptionTab::Beginning
                       : last        ? QStyleOptionTab::End
                                     : QStyleOptionTab::Middle;
        tab.selectedPosition = QStyleOptionTab::NotAdjacent;
        if (index == m_current) {
            tab.state |= QStyle::State_Selected;
            // The selected tab joins the display area's frame.
            tab.rect.adjust(0, 0, 0, 1);
            if (hasFocus())
                tab.state |= QStyle::State_HasFocus;
        }
        if (index == m_hovered && isEnabled())
            tab.state |= QStyle::State_MouseOver;
        // The style draws the tab's shape; the caption is centred here, since the style's own
        // label layout reserves more padding than these compact tabs have.
        painter.save();
        // Keeps the style's drawing for this tab off its neighbours and the page.
        painter.setClipRect(tab.rect);
        painter.drawControl(QStyle::CE_TabBarTabShape, tab);
        if (index == m_current) {
            // The selected tab is of one piece with the page, in the same button face.
            painter.fillRect(tab.rect.adjusted(line, line, -line, 0),
                             palette().color(QPalette::Button));
        }
        if (tab.state & QStyle::State_MouseOver) {
            // Styles such as Fusion draw tabs under the mouse no differently, so the highlight
            // is laid over the tab's face, inside its outline.
            QColor highlight = tab.palette.color(QPalette::Highlight);
            // 48 of 255 is about a fifth, so the face shows through; the caption is drawn later
            // and stays untinted.
            highlight.setAlpha(48);
            painter.fillRect(tab.rect.adjusted(2, 2, -2, index == m_current ? -1 : 0), highlight);
        }
        painter.restore();
        QRect caption = tab.rect;
        // Taking two pixels off the top moves the centred caption down by one, so the selected
        // tab's caption stands slightly higher.
        if (index != m_current)
            caption.adjust(0, 2, 0, 0);
        painter.drawItemText(caption, Qt::AlignCenter, tab.palette, isEnabled(), tab.text,
                             QPalette::WindowText);
        if (tab.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect = caption.adjusted(3, 3, -3, -3);
            painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
        }
    };
    // The selected tab comes last because its rectangle reaches one pixel into the page, and
    // nothing drawn later may cover that join.
    for (int i = 0; i < count(); ++i) {
        if (i != m_current)
            drawTab(i);
    }
    if (m_current >= 0)
        drawTab(m_current);
}

void MultiRowTabControl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Stored before selecting, because relayout() looks up the hovered tab from this position, and
    // the clicked row may just have moved from under the mouse.
    m_mousePos = event->position().toPoint();
    m_mouseInside = true;
    selectByUser(tabAt(m_mousePos));
}

void MultiRowTabControl::mouseMoveEvent(QMouseEvent* event)
{
    m_mousePos = event->position().toPoint();
    // While a button is held, moves are also delivered from outside the control, so the position
    // has to be tested.
    m_mouseInside = rect().contains(m_mousePos);
    updateHovered();
    QWidget::mouseMoveEvent(event);
}

void MultiRowTabControl::leaveEvent(QEvent* event)
{
    m_mouseInside = false;
    setHovered(-1);
    QWidget::leaveEvent(event);
}

void MultiRowTabControl::keyPressEvent(QKeyEvent* event)
{
    // The arrows follow tab order across rows and stop at the ends. With nothing selected, Right
    // picks the first tab and Left does nothing.
    switch (event->key()) {
    case Qt::Key_Left:
        if (m_current > 0)
            selectByUser(m_current - 1);
        break;
    case Qt::Key_Right:
        if (m_current < count() - 1)
            selectByUser(m_current + 1);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void MultiRowTabControl::resizeEvent(QResizeEvent* event)
{
    relayout();
    QWidget::resizeEvent(event);
}

void MultiRowTabControl::changeEvent(QEvent* event)
{
    // Tab widths and row height come from the font metrics, so the size hints change too and the
    // parent layout must be told.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        relayout();
        updateGeometry();
    }
    QWidget::changeEvent(event);
}
