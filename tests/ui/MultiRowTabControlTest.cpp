/*
 * Tests a tab bar that wraps its tabs onto several rows above a display area. The wrapping rule is
 * checked as a plain function on given widths; the other tests build a control, usually 318 x 313,
 * and choose the font size to get the number of rows they need. Geometry, signals, hover state and
 * grabbed pixels are then compared. Tests that use the mouse, the keyboard or a layout first wait
 * until the window is exposed.
 */
#include "ui/widgets/MultiRowTabControl.h"

#include "tests/support/UnexpectedWarnings.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// The row counts expected below depend on the widths of these texts: at 318 pixels they take one
// row in 11 pixel Arial, two in 16 and three in 24.
const QStringList captions{"Anwendungen", "Spiele", "Viren-Utilties", "Top 10", "Sonstiges"};

// A size in pixels, unlike one in points, does not vary with the screen's resolution, so the
// expected row counts hold.
QFont arial(int pixels)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    return font;
}

} // namespace

class MultiRowTabControlTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { failOnUnexpectedWarnings(); }
    void wrapping_data();
    void wrapping();
    void selectedRowNextToDisplayArea_data();
    void selectedRowNextToDisplayArea();
    void childrenFillDisplayArea_data();
    void childrenFillDisplayArea();
    void changesReportedOnlyFromTheUser();
    void hotTracking();
    void hoverFollowsSwappedRows();
    void pageHasTheButtonFace();
};

void MultiRowTabControlTest::wrapping_data()
{
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<int>("available");
    QTest::addColumn<QList<QList<int>>>("rows");

    using W = QList<int>;
    using R = QList<QList<int>>;
    // The widths add up to 304 of 318 here. A row may be filled to the last pixel (100 + 100 +
    // 118), but in the third case 268 + 65 = 333 sends the last tab to a new row. A tab wider than
    // the row gets a row to itself, with no empty row before it.
    QTest::newRow("all on one row") << W{82, 43, 74, 45, 60} << 318 << R{{0, 1, 2, 3, 4}};
    QTest::newRow("exactly full") << W{100, 100, 118} << 318 << R{{0, 1, 2}};
    QTest::newRow("last one wraps") << W{91, 46, 83, 48, 65} << 318 << R{{0, 1, 2, 3}, {4}};
    QTest::newRow("three rows") << W{150, 150, 150, 150, 150} << 318 << R{{0, 1}, {2, 3}, {4}};
    QTest::newRow("wider than the row") << W{400, 50} << 318 << R{{0}, {1}};
    QTest::newRow("no tabs") << W{} << 318 << R{};
}

void MultiRowTabControlTest::wrapping()
{
    QFETCH(QList<int>, widths);
    QFETCH(int, available);
    QFETCH(QList<QList<int>>, rows);
    QCOMPARE(MultiRowTabControl::wrapTabs(widths, available), rows);
}

void MultiRowTabControlTest::selectedRowNextToDisplayArea_data()
{
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<int>("rowCount");
    QTest::newRow("window font: one row") << 11 << 1;
    QTest::newRow("larger font: wraps") << 16 << 2;
    QTest::newRow("much larger font") << 24 << 3;
}

void MultiRowTabControlTest::selectedRowNextToDisplayArea()
{
    QFETCH(int, pixelSize);
    QFETCH(int, rowCount);

    MultiRowTabControl tabs;
    tabs.setFont(arial(pixelSize));
    tabs.setTabs(captions);
    tabs.resize(318, 313);
    QCOMPARE(tabs.tabRowCount(), rowCount);
    const int barHeight = rowCount * tabs.tabRowHeight();
    // The display area is inset by 4 pixels on each side below the tab rows. With one row of 20
    // pixels that gives a top of 24 and a height of 313 - 20 - 8 = 285.
    QCOMPARE(tabs.displayRect(), QRect(4, barHeight + 4, 310, 313 - barHeight - 8));
    if (pixelSize == 11)
        QCOMPARE(tabs.displayRect(), QRect(4, 24, 310, 285));

    for (int selected = 0; selected < tabs.count(); ++selected) {
        tabs.setCurrentIndex(selected);
        // Whichever tab is selected, its row must be the lowest one; bottom() is the last pixel
        // inside the rectangle, hence the - 1.
        QCOMPARE(tabs.tabRect(selected).bottom(), barHeight - 1);
        for (int i = 0; i < tabs.count(); ++i) {
            const QRect tab = tabs.tabRect(i);
            QVERIFY(QRect(0, 0, 318, barHeight).contains(tab));
            QCOMPARE(tabs.tabAt(tab.center()), i);
            // Several rows are stretched to the full width.
            if (rowCount > 1 && tab.right() != 317)
                QVERIFY(tabs.tabAt(QPoint(tab.right() + 1, tab.center().y())) >= 0);
        }
    }
}

void MultiRowTabControlTest::childrenFillDisplayArea_data()
{
    QTest::addColumn<int>("pixelSize");
    QTest::newRow("one row") << 11;
    QTest::newRow("two rows") << 16;
    QTest::newRow("three rows") << 24;
}

void MultiRowTabControlTest::childrenFillDisplayArea()
{
    QFETCH(int, pixelSize);

    MultiRowTabControl tabs;
    auto* page = new QWidget(&tabs);
    auto* layout = new QVBoxLayout(&tabs);
    // The layout adds no margins of its own, so the page can match displayRect() only if the
    // control itself keeps the layout inside that area.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    tabs.setTabs(captions);
    tabs.resize(318, 313);
    tabs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tabs));

    // The rows change with the font and the width; the page follows without being painted.
    tabs.setFont(arial(pixelSize));
    tabs.resize(300, 300);
    QTRY_COMPARE(page->geometry(), tabs.displayRect());
    // Taken before the selection changes: rows may swap places, but their number and so the
    // display area must stay the same.
    const QRect display = tabs.displayRect();
    tabs.setCurrentIndex(4);
    QTRY_COMPARE(page->geometry(), display);
    QCOMPARE(tabs.displayRect(), display);
}

void MultiRowTabControlTest::changesReportedOnlyFromTheUser()
{
    MultiRowTabControl tabs;
    tabs.setFont(arial(11));
    tabs.setTabs(captions);
    tabs.resize(318, 313);
    tabs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tabs));
    QSignalSpy changed(&tabs, &MultiRowTabControl::tabActivated);

    tabs.setCurrentIndex(2);
    tabs.setCurrentIndex(-1);
    QCOMPARE(tabs.currentIndex(), -1);
    QCOMPARE(changed.count(), 0);

    // Only two of these five inputs change the selection: the click on tab 3 and the first Right
    // key, which goes on to tab 4. The rest must leave the signal count alone, as
    // setCurrentIndex() did above.
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(3).center());
    QCOMPARE(tabs.currentIndex(), 3);
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(3).center()); // selected already
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.displayRect().center());
    QTest::keyClick(&tabs, Qt::Key_Right);
    QTest::keyClick(&tabs, Qt::Key_Right); // no tab beyond the last
    QCOMPARE(tabs.currentIndex(), 4);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(0).at(0).toInt(), 3);
    QCOMPARE(changed.at(1).at(0).toInt(), 4);
}

void MultiRowTabControlTest::hotTracking()
{
    MultiRowTabControl tabs;
    tabs.setFont(arial(11));
    tabs.setTabs(captions);
    tabs.setCurrentIndex(0);
    tabs.resize(318, 313);
    tabs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tabs));
    // Reference without any hover. Tabs 1 and 3, compared below, are both unselected, so a
    // difference can come from the hover alone.
    const QImage before = tabs.grab().toImage();

    QTest::mouseMove(&tabs, tabs.tabRect(1).center());
    QTRY_COMPARE(tabs.hoveredIndex(), 1);
    // The tab under the mouse looks different; the others stay as they were.
    const QImage hovered = tabs.grab().toImage();
    const QRect tab1 = tabs.tabRect(1);
    const QRect tab3 = tabs.tabRect(3);
    QVERIFY(hovered.copy(tab1) != before.copy(tab1));
    QCOMPARE(hovered.copy(tab3), before.copy(tab3));

    QTest::mouseMove(&tabs, tabs.tabRect(4).center());
    QTRY_COMPARE(tabs.hoveredIndex(), 4);
    QTest::mouseMove(&tabs, tabs.displayRect().center());
    QTRY_COMPARE(tabs.hoveredIndex(), -1);
    QCOMPARE(tabs.grab().toImage(), before);
}

void MultiRowTabControlTest::hoverFollowsSwappedRows()
{
    MultiRowTabControl tabs;
    tabs.setFont(arial(16));
    tabs.setTabs(captions);
    tabs.setCurrentIndex(0);
    tabs.resize(318, 313);
    tabs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tabs));
    QCOMPARE(tabs.tabRowCount(), 2);

    // A tab of the row away from the display area; clicking it brings its row down.
    int far = -1;
    for (int i = 0; i < tabs.count() && far < 0; ++i)
        far = tabs.tabRect(i).top() == 0 ? i : -1;
    QVERIFY(far >= 0);
    const QPoint point = tabs.tabRect(far).center();
    QTest::mouseMove(&tabs, point);
    QTRY_COMPARE(tabs.hoveredIndex(), far);
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, point);
    QCOMPARE(tabs.currentIndex(), far);
    // The mouse has not moved since the click, but the rows have: another tab now lies under the
    // same point, and the hover must pass to it without a new mouse move.
    const int under = tabs.tabAt(point);
    QVERIFY(under != far);
    QCOMPARE(tabs.hoveredIndex(), under);
}

void MultiRowTabControlTest::pageHasTheButtonFace()
{
    QWidget window;
    QPalette palette;
    const QColor face(0xc0, 0xc8, 0xb0);
    palette.setColor(QPalette::Button, face);
    // Differs from the button colour, so that a page painted with the window colour would be
    // noticed.
    palette.setColor(QPalette::Window, QColor(0x80, 0x90, 0xa0));
    window.setPalette(palette);
    auto* tabs = new MultiRowTabControl(&window);
    tabs->setFont(arial(11));
    tabs->setTabs(captions);
    tabs->setCurrentIndex(0);
    tabs->setGeometry(0, 0, 318, 313);
    window.resize(318, 313);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QImage image = tabs->grab().toImage();
    const QRect page = tabs->displayRect();
    // The last two points lie 2 pixels outside the display area, within its 4 pixel border, which
    // must have the same colour.
    for (const QPoint p : {page.topLeft(), page.center(), page.bottomRight(),
                           page.topLeft() - QPoint(2, 2), page.bottomRight() + QPoint(2, 2)})
        QCOMPARE(image.pixelColor(p), face);
    // The selected tab is of one piece with the page.
    QCOMPARE(image.pixelColor(tabs->tabRect(0).topLeft() + QPoint(3, 3)), face);
}

QTEST_MAIN(MultiRowTabControlTest)
#include "MultiRowTabControlTest.moc"
