#include "ui/widgets/CatalogList.h"

#include "catalog/CatalogTable.h"
#include "ui/widgets/DataLabel.h"
#include "ui/widgets/ListScrollBar.h"
#include "ui/widgets/RowPanel.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace {
constexpr int visibleRows = 6;
// The old platform's scroll bar width; the row panels take what is left of the list's width.
constexpr int scrollBarWidth = 16;
// Thumb positions: the table tells only whether it stands at its beginning or its end.
constexpr int thumbAtBeginning = 0;
constexpr int thumbBackPage = 1;
constexpr int thumbBetween = 2;
constexpr int thumbForwardPage = 3;
constexpr int thumbAtEnd = 4;
// One notch of a mouse wheel, in eighths of a degree.
constexpr int wheelNotch = 120;
} // namespace

CatalogList::CatalogList(QWidget* parent)
    : QWidget(parent)
    , m_rows(visibleRows)
    , m_panel(new RowPanel(this))
    , m_scrollBar(new ListScrollBar(Qt::Vertical, this))
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);

    m_panel->setObjectName(QStringLiteral("rowPanel"));
    m_panel->setAutoFillBackground(false);

    m_scrollBar->setObjectName(QStringLiteral("scrollBar"));
    m_scrollBar->setFocusPolicy(Qt::NoFocus);
    m_scrollBar->setRange(thumbAtBeginning, thumbAtEnd);
    m_scrollBar->setSingleStep(1);
    // A page step of 0 keeps the thumb at the style's minimum size: it says nothing about the
    // share of the view that is shown.
    m_scrollBar->setPageStep(0);
    // The thumb acts only when released.
    m_scrollBar->setTracking(false);
    m_scrollBar->installEventFilter(this);
    connect(m_scrollBar, &QScrollBar::actionTriggered, this, &CatalogList::scrollBarActed);
    connect(m_scrollBar, &QScrollBar::sliderReleased, this, &CatalogList::scrollBarReleased);

    updatePanelColor();
    syncToTable();
}

void CatalogList::setTable(CatalogTable* table)
{
    if (m_table)
        disconnect(m_table, nullptr, this, nullptr);
    m_table = table;
    if (m_table) {
        connect(m_table, &CatalogTable::viewReset, this, &CatalogList::viewWasReset);
        connect(m_table, &CatalogTable::currentMoved, this, &CatalogList::currentWasMoved);
        connect(m_table, &CatalogTable::recordFound, this, &CatalogList::recordWasFound);
    }
    viewWasReset();
}

void CatalogList::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void CatalogList::updatePanelColor()
{
    // The selected row follows the palette's tooltip base, also when the desktop palette
    // changes.
    QPalette pal; // this role alone: the labels in the row inherit the others
    pal.setColor(QPalette::Window, palette().color(QPalette::Active, QPalette::ToolTipBase));
    m_panel->setPalette(pal);
    m_panel->update();
}

void CatalogList::setContextMenu(QMenu* menu)
{
    m_contextMenu = menu;
}

bool CatalogList::hasEntryAt(int row) const
{
    return row >= 0 && m_table && m_table->isActive() && m_rows.count() > 0 &&
           m_rows.positionAt(row) >= 0;
}

void CatalogList::openContextMenu(const QPoint& globalPos)
{
    if (m_contextMenu)
        m_contextMenu->popup(globalPos);
}

QSize CatalogList::panelSize() const
{
    return {std::max(1, width() - scrollBarWidth), std::max(1, height() / rowCount())};
}

QRect CatalogList::rowRect(int row) const
{
    const QSize size = panelSize();
    return {0, row * size.height(), size.width(), size.height()};
}

int CatalogList::rowAt(const QPoint& pos) const
{
    const QSize size = panelSize();
    if (pos.x() < 0 || pos.x() >= size.width() || pos.y() < 0)
        return -1;
    const int row = pos.y() / size.height();
    return row < rowCount() ? row : -1;
}

void CatalogList::viewWasReset()
{
    const bool open = m_table && m_table->isActive();
    m_rows.reset(open ? m_table->viewCount() : 0, open ? m_table->position() : -1);
    syncToTable();
}

void CatalogList::currentWasMoved()
{
    if (!m_table)
        return;
    if (m_pendingScroll != 0)
        m_rows.scrollAndFollow(m_pendingScroll, m_table->position());
    else
        m_rows.follow(m_table->position());
    m_pendingScroll = 0;
    syncToTable();
}

void CatalogList::recordWasFound()
{
    if (!m_table)
        return;
    m_rows.centre(m_table->viewCount(), m_table->position());
    syncToTable();
}

void CatalogList::moveTable(int distance, int scrollRows)
{
    if (!m_table || !m_table->isActive())
        return;
    m_pendingScroll = scrollRows;
    // A move can fail (the table reports records it could not read): the scroll is not kept
    // for a later move.
    const auto forget = qScopeGuard([this] { m_pendingScroll = 0; });
    m_table->moveBy(distance);
}

void CatalogList::jump(Jump to)
{
    switch (to) {
    case Jump::First:
        if (m_table && m_table->isActive())
            m_table->first();
        break;
    case Jump::PageBack:
        moveTable(-rowCount(), -rowCount());
        break;
    case Jump::PageForward:
        moveTable(rowCount(), rowCount());
        break;
    case Jump::Last:
        if (m_table && m_table->isActive())
            m_table->last();
        break;
    }
}

void CatalogList::syncToTable()
{
    placePanel();
    int thumb = thumbBetween;
    if (!m_table || !m_table->isActive() || m_table->isBof())
        thumb = thumbAtBeginning;
    else if (m_table->isEof())
        thumb = thumbAtEnd;
    m_scrollBar->setValue(thumb);
    update();
    Q_EMIT currentRowChanged(m_rows.currentRow());
}

void CatalogList::placePanel()
{
    m_panel->setGeometry(rowRect(m_rows.currentRow()));
}

void CatalogList::placeScrollBar()
{
    m_scrollBar->setGeometry(width() - scrollBarWidth, 0, scrollBarWidth, height());
}

void CatalogList::scrollBarActed(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        moveTable(1, 1);
        break;
    case QAbstractSlider::SliderSingleStepSub:
        moveTable(-1, -1);
        break;
    case QAbstractSlider::SliderPageStepAdd:
        jump(Jump::PageForward);
        break;
    case QAbstractSlider::SliderPageStepSub:
        jump(Jump::PageBack);
        break;
    case QAbstractSlider::SliderToMinimum:
        jump(Jump::First);
        break;
    case QAbstractSlider::SliderToMaximum:
        jump(Jump::Last);
        break;
    default: // dragging the thumb does nothing until it is released
        return;
    }
    syncToTable();
}

void CatalogList::scrollBarReleased()
{
    switch (m_scrollBar->sliderPosition()) {
    case thumbAtBeginning:
        jump(Jump::First);
        break;
    case thumbBackPage:
        jump(Jump::PageBack);
        break;
    case thumbForwardPage:
        jump(Jump::PageForward);
        break;
    case thumbAtEnd:
        jump(Jump::Last);
        break;
    default:
        break;
    }
    syncToTable();
}

void CatalogList::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_color);
    const QList<DataLabel*> labels = m_panel->labels();
    // An empty view shows only the selected row, where the row panel stands; the rest of the
    // list is plain white, without empty row panels.
    if (m_rows.count() == 0)
        return;
    const bool open = m_table && m_table->isActive();
    for (int row = 0; row < rowCount(); ++row) {
        if (row == m_rows.currentRow())
            continue; // the row panel stands there
        const QRect box = rowRect(row);
        RowPanel::paintFrame(painter, box, m_color, palette());
        const int position = m_rows.positionAt(row);
        if (!open || position < 0)
            continue;
        for (const DataLabel* label : labels) {
            label->paintText(painter, label->geometry().translated(box.topLeft()),
                             m_table->text(position, label->column()));
        }
    }
}

void CatalogList::resizeEvent(QResizeEvent* event)
{
    placeScrollBar();
    placePanel();
    QWidget::resizeEvent(event);
}

void CatalogList::mousePressEvent(QMouseEvent* event)
{
    // The right button selects too, so that the context menu acts on the entry under it.
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)
        return;
    const int row = rowAt(event->position().toPoint());
    if (row < 0 || row == m_rows.currentRow() || m_rows.positionAt(row) < 0)
        return;
    moveTable(row - m_rows.currentRow(), 0);
}

void CatalogList::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Left:
        moveTable(-1, 0);
        break;
    case Qt::Key_Down:
    case Qt::Key_Right:
        moveTable(1, 0);
        break;
    case Qt::Key_PageUp:
        jump(Jump::PageBack);
        break;
    case Qt::Key_PageDown:
        jump(Jump::PageForward);
        break;
    case Qt::Key_Home:
        jump(Jump::First);
        break;
    case Qt::Key_End:
        jump(Jump::Last);
        break;
    case Qt::Key_F10:
        if (event->modifiers() != Qt::ShiftModifier) {
            QWidget::keyPressEvent(event);
            return;
        }
        [[fallthrough]];
    case Qt::Key_Menu:
        // Accepted here, so the window system sends no second request for the same key.
        if (hasEntryAt(m_rows.currentRow()))
            openContextMenu(mapToGlobal(rowRect(m_rows.currentRow()).center()));
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F2:
    case Qt::Key_Escape:
    case Qt::Key_Insert:
    case Qt::Key_Delete:
        // The rows hold nothing to edit and the table is read-only: no entry is added,
        // changed or deleted, and the keys go no further.
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void CatalogList::contextMenuEvent(QContextMenuEvent* event)
{
    const int row =
        event->reason() == QContextMenuEvent::Mouse ? rowAt(event->pos()) : m_rows.currentRow();
    if (!hasEntryAt(row))
        return;
    const QPoint at = event->reason() == QContextMenuEvent::Mouse
                          ? event->globalPos()
                          : mapToGlobal(rowRect(row).center());
    openContextMenu(at);
}

void CatalogList::wheelEvent(QWheelEvent* event)
{
    turnWheel(*event);
    event->accept();
}

void CatalogList::turnWheel(const QWheelEvent& event)
{
    // A notch moves one record, as Up and Down do; finer wheels and touchpads add up to a
    // notch, and turning back drops what had not yet made one.
    const int angle = event.angleDelta().y();
    if (angle == 0)
        return;
    if ((angle > 0) != (m_wheelAngle > 0))
        m_wheelAngle = 0;
    m_wheelAngle += angle;
    const int notches = m_wheelAngle / wheelNotch;
    m_wheelAngle -= notches * wheelNotch;
    if (notches != 0)
        moveTable(-notches, 0);
}

void CatalogList::changeEvent(QEvent* event)
{
    // Without a colour of its own the selected row follows the desktop's tooltip colour.
    if (event->type() == QEvent::PaletteChange)
        updatePanelColor();
    QWidget::changeEvent(event);
}

bool CatalogList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scrollBar && event->type() == QEvent::MouseButtonPress)
        setFocus(Qt::MouseFocusReason);
    // The scroll bar's own wheel handling would move its thumb; over it the wheel moves the
    // records as over the rows.
    if (watched == m_scrollBar && event->type() == QEvent::Wheel) {
        turnWheel(*static_cast<QWheelEvent*>(event));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
