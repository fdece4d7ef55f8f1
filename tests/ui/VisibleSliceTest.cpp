/*
 * Replays short scripts of list changes on a six-row window over a longer list and checks where
 * the window ends up. Each data row gives the steps, made with the small helper functions, and the
 * expected first position, current row and number of filled rows. followsTheTable() runs all the
 * steps on one VisibleSlice and looks only at the final state. Positions and rows count from 0 in
 * the code, while the row titles count entries from 1.
 */
#include "ui/widgets/VisibleSlice.h"

#include "tests/support/UnexpectedWarnings.h"

#include <QList>
#include <QTest>

namespace {

enum class Op { Reset, Follow, Scroll, Centre };

// One change of the table as the list hears of it.
struct Step
{
    Op op;
    int a; // Reset, Centre: the view's count; Scroll: rows to scroll first
    // Position of the current entry once the step is done, or -1 when the view is empty.
    int current;
};

Step reset(int count, int current)
{
    return {Op::Reset, count, current};
}
Step follow(int current)
{
    // The zero only fills the unused field; a follow step takes no count and keeps the one from
    // the last reset or centre.
    return {Op::Follow, 0, current};
}
// Negative rows scroll towards the start, as in the page up case.
Step scroll(int rows, int current)
{
    return {Op::Scroll, rows, current};
}
Step centre(int count, int current)
{
    return {Op::Centre, count, current};
}

} // namespace

// QtTest stores the columns as QVariants, so the list type must be declared to the meta-type
// system, and the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(QList<Step>)

class VisibleSliceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls init() before every data row, not just once for the whole table.
    void init() { failOnUnexpectedWarnings(); }
    void followsTheTable_data();
    void followsTheTable();
};

// The first position shown may be at most the count less six, and not below 0: 3 for nine entries,
// 14 for twenty, 0 for six or fewer. The current row is the current position less the first one.
// In the first case, scrolling by six from 0 stops at 3, so position 6 lands in row 3.
void VisibleSliceTest::followsTheTable_data()
{
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("currentRow");
    QTest::addColumn<int>("rowsShown");

    // Nine entries, positions 0..8; Page Up/Down move six and scroll six.
    QTest::newRow("page down from entry 1 shows 4..9, entry 7 in row 4")
        << QList<Step>{reset(9, 0), scroll(6, 6)} << 3 << 3 << 6;
    QTest::newRow("page down from entry 4 selects the last")
        << QList<Step>{reset(9, 0), follow(3), scroll(6, 8)} << 3 << 5 << 6;
    QTest::newRow("page up from entry 9 selects entry 3 in row 3")
        << QList<Step>{reset(9, 0), follow(8), scroll(-6, 2)} << 0 << 2 << 6;
    QTest::newRow("one past the bottom row scrolls by one")
        << QList<Step>{reset(9, 0), follow(5), follow(6)} << 1 << 5 << 6;
    // Following position 8 puts the top at 3, so position 2 lies just above it and the top moves
    // up to 2.
    QTest::newRow("one above the top row scrolls by one")
        << QList<Step>{reset(9, 0), follow(8), follow(2)} << 2 << 0 << 6;
    QTest::newRow("a move inside the rows does not scroll")
        << QList<Step>{reset(9, 0), follow(8), follow(4)} << 3 << 1 << 6;
    QTest::newRow("first entry in the top row")
        << QList<Step>{reset(20, 0), follow(19), follow(0)} << 0 << 0 << 6;
    QTest::newRow("last entry in the bottom row")
        << QList<Step>{reset(20, 0), follow(19)} << 14 << 5 << 6;
    QTest::newRow("scroll bar arrow keeps the selection's row")
        << QList<Step>{reset(9, 0), follow(2), scroll(1, 3)} << 1 << 2 << 6;
    QTest::newRow("scroll bar arrow at the end cannot scroll further")
        << QList<Step>{reset(9, 0), follow(8), scroll(1, 8)} << 3 << 5 << 6;
    // Centring aims to leave two rows above the record: 10 - 2 gives a top of 8.
    QTest::newRow("found record in the third row")
        << QList<Step>{reset(20, 0), centre(20, 10)} << 8 << 2 << 6;
    QTest::newRow("found record with one before it sits higher")
        << QList<Step>{reset(20, 0), centre(20, 1)} << 0 << 1 << 6;
    // Two rows above would need a top of 16, but twenty entries allow 14 at most, so the record
    // sits in row 4.
    QTest::newRow("found record with one after it sits lower")
        << QList<Step>{reset(20, 0), centre(20, 18)} << 14 << 4 << 6;
    QTest::newRow("found record with two before it and three after it")
        << QList<Step>{reset(6, 0), centre(6, 2)} << 0 << 2 << 6;
    QTest::newRow("found record in a short view")
        << QList<Step>{reset(4, 0), centre(4, 3)} << 0 << 3 << 4;
    QTest::newRow("a new view starts at the top row")
        << QList<Step>{reset(9, 0), follow(8), reset(9, 0)} << 0 << 0 << 6;
    QTest::newRow("fewer than six entries leave empty rows")
        << QList<Step>{reset(3, 0), follow(2)} << 0 << 2 << 3;
    // Even without entries the current row is 0 rather than -1, while no row holds a position.
    QTest::newRow("an empty view has one selected empty row")
        << QList<Step>{reset(9, 0), follow(8), reset(0, -1)} << 0 << 0 << 0;
    QTest::newRow("centring in an empty view")
        << QList<Step>{reset(9, 0), follow(8), centre(0, -1)} << 0 << 0 << 0;
}

void VisibleSliceTest::followsTheTable()
{
    QFETCH(QList<Step>, steps);
    QFETCH(int, top);
    QFETCH(int, currentRow);
    QFETCH(int, rowsShown);

    VisibleSlice rows;
    // The slice is kept across steps, so a later reset also has to undo the scrolling left by
    // earlier ones.
    for (const Step& step : steps) {
        switch (step.op) {
        case Op::Reset:
            rows.reset(step.a, step.current);
            break;
        case Op::Follow:
            rows.follow(step.current);
            break;
        case Op::Scroll:
            rows.scrollAndFollow(step.a, step.current);
            break;
        case Op::Centre:
            rows.centre(step.a, step.current);
            break;
        }
    }

    QCOMPARE(rows.top(), top);
    QCOMPARE(rows.currentRow(), currentRow);
    int shown = 0;
    for (int row = 0; row < rows.rowCount(); ++row) {
        // A row past the last entry reports a negative position, which is how empty rows are told
        // from filled ones.
        if (rows.positionAt(row) >= 0)
            ++shown;
    }
    QCOMPARE(shown, rowsShown);
    // Row and position must map back to each other; an empty view has no current entry to check
    // this with.
    if (rows.current() >= 0)
        QCOMPARE(rows.positionAt(rows.currentRow()), rows.current());
}

QTEST_APPLESS_MAIN(VisibleSliceTest)
#include "VisibleSliceTest.moc"
