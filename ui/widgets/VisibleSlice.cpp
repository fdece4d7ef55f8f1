/*
 * Tracks which stretch of a longer list is on show. Each change ends in follow(), which leaves the
 * top between 0 and maxTop() and the current entry, if there is one, within the rows.
 */
#include "ui/widgets/VisibleSlice.h"

#include <algorithm>

VisibleSlice::VisibleSlice(int rowCount)
    : m_rowCount(std::max(1, rowCount))
{}

int VisibleSlice::positionAt(int row) const
{
    if (row < 0 || row >= m_rowCount)
        return -1;
    const int position = m_top + row;
    return position < m_count ? position : -1;
}

int VisibleSlice::currentRow() const
{
    return m_current < 0 ? 0 : m_current - m_top;
}

void VisibleSlice::reset(int count, int current)
{
    m_count = std::max(0, count);
    m_top = 0;
    follow(current);
}

void VisibleSlice::follow(int current)
{
    m_current = (current >= 0 && current < m_count) ? current : -1;
    if (m_current < 0) {
        m_top = 0;
        return;
    }
    if (m_current < m_top)
        m_top = m_current;
    else if (m_current >= m_top + m_rowCount)
        m_top = m_current - m_rowCount + 1;
    clampTop();
}

void VisibleSlice::scrollAndFollow(int rows, int current)
{
    m_top += rows;
    // Clamped first, so that follow() starts from a top that can really be shown.
    clampTop();
    follow(current);
}

void VisibleSlice::centre(int count, int current)
{
    m_count = std::max(0, count);
    // The middle row, rounded up: the third of six.
    m_top = current < 0 ? 0 : current - (m_rowCount - 1) / 2;
    // With 20 entries and six rows, position 10 gives top 8; position 1 gives -1, which is raised
    // to 0.
    clampTop();
    follow(current);
}

int VisibleSlice::maxTop() const
{
    return std::max(0, m_count - m_rowCount);
}

void VisibleSlice::clampTop()
{
    m_top = std::clamp(m_top, 0, maxTop());
}
