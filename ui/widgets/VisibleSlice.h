#pragma once

// Which entries of the view the rows of the list show. The list keeps no catalog data; it
// only needs to know the position of the entry in its top row, and this class decides how
// that position follows the current record after each change of the table.
//
// Positions are 0-based indices into the view; rows count from 0 at the top.
class VisibleSlice
{
public:
    explicit VisibleSlice(int rowCount = 6);

    int rowCount() const { return m_rowCount; }
    int count() const { return m_count; }
    int current() const { return m_current; } // -1 for an empty view
    int top() const { return m_top; }         // position shown in the top row

    // The position shown in `row`, or -1 for a row below the last entry.
    int positionAt(int row) const;
    // The selected row; an empty view shows one selected empty row at the top.
    int currentRow() const;

    // The view was read anew: its first entry stands in the top row.
    void reset(int count, int current);
    // The current record moved: scroll no further than needed to show it, so a move one past
    // the bottom row scrolls by one row.
    void follow(int current);
    // Scroll by `rows` first (Page Up/Down, the scroll bar's arrows), as far as the ends
    // allow, then show the current record.
    void scrollAndFollow(int rows, int current);
    // A found record: in the third row, or as near to it as the ends of the view allow.
    void centre(int count, int current);

private:
    int maxTop() const;
    void clampTop();

    int m_rowCount;
    int m_count = 0;
    int m_current = -1;
    int m_top = 0;
};
