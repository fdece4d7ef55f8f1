/*
 * Drives the main window with synthetic keys, clicks and slider calls and compares what it shows
 * with its table. The tests build a window on a catalog of made-up entries, then read the table's
 * position and filter, the list's top entry and the labels' text. Input on the list, scroll bar,
 * tabs and check boxes meets in one CatalogTable, whose afterScroll signal the spies count; they
 * are attached once the window is built, save in the test of the opening itself. Positions count
 * from 0 while the names count from 1, so position 6 shows "Eintrag 7".
 */
#include "ui/MainWindow.h"

#include "generators/dbasewriter/CatalogFixture.h"
#include "platform/CurrentDirectory.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/UnexpectedWarnings.h"
#include "ui/widgets/CatalogList.h"
#include "ui/widgets/DataLabel.h"
#include "ui/widgets/MultiRowTabControl.h"
#include "ui/widgets/RowPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The height of one list row, the same as rowPanel's in the layout table. The list shows six rows:
// among nine entries the last one stands at position 8 with position 3 on top, which is 8 - 3 = 5
// rows down.
constexpr int rowHeight = 42;

// By default an entry falls in the first category, which is the tab selected at the start, and not
// in the top ten. Several of its texts derive from the name, so a label that shows the wrong entry
// is noticed.
CatalogEntry entry(const QString& name, int system, int typ = 1, bool top = false)
{
    CatalogEntry e;
    e.name = name;
    e.autor = QStringLiteral("Autor ") + name;
    e.version = QStringLiteral("1.0");
    e.beschr = QStringLiteral("Beschreibung von ") + name;
    e.verz = name.toLower();
    e.system = system;
    e.typ = typ;
    e.top = top;
    return e;
}

// Entries "Eintrag 1" .. "Eintrag n", all of the first category, platforms 1, 2, 3 in turn.
QList<CatalogEntry> numbered(int count)
{
    QList<CatalogEntry> entries;
    // The platform runs through (i - 1) % 3 + 1, so entries 1 to 4 get 1, 2, 3, 1. listClicks
    // relies on this to work out the platform's name from a position.
    for (int i = 1; i <= count; ++i)
        entries.append(entry(QStringLiteral("Eintrag %1").arg(i), (i - 1) % 3 + 1));
    return entries;
}

// A main window on a fresh catalog of its own, shown.
struct Window : MainWindowFixture
{
    using MainWindowFixture::MainWindowFixture;

    // The index of the current entry in the filtered view, from 0, or -1 when the view is empty.
    int position() const { return table().position(); }
    int top() const { return list()->visibleSlice().top(); }
};

QPoint rowCentre(int row)
{
    // In the list's own coordinates and counted from its top row, not from the first entry: row 2
    // gives y = 2 * 42 + 21 = 105. The x of 150 lies well inside the 294 pixels of a row.
    return {150, row * rowHeight + rowHeight / 2};
}

} // namespace

// The members that end in _data fill the table for the test of the same name; Qt Test then runs
// that test once for each row. The window is a local object of the test, so the next row starts
// with a fresh one.
class MainWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { failOnUnexpectedWarnings(); }
    void initTestCase();
    void layout_data();
    void layout();
    void drawingOrder_data();
    void drawingOrder();
    void windowProperties();
    void initialStateRaisesNoEvent();
    void pixels();
    void platformName_data();
    void platformName();
    void listKeys_data();
    void listKeys();
    void keysThatDoNothing_data();
    void keysThatDoNothing();
    void listClicks_data();
    void listClicks();
    void scrollBar_data();
    void scrollBar();
    void scrollBarMouse_data();
    void scrollBarMouse();
    void scrollBarClickTakesFocus();
    void emptyView();
    void largeCatalogShowsBeforeItIsRead();
    void desktopPaletteChange();
    void foundRecordIsCentred();
    void dataLabels();
    void filterControls_data();
    void filterControls();
    void focusOrder();
};

// Qt Test runs this once before the tests and skips them when it fails, so a machine with another
// substitute for Arial gives one clear failure instead of many differing widths.
void MainWindowTest::initTestCase()
{
    // Layout depends on the fonts; the tests expect the metric-compatible Arial.
    QCOMPARE(QFontInfo(QFont(QStringLiteral("Arial"))).family(), QStringLiteral("Liberation Sans"));
}

namespace {
enum class Fill { Any, Opaque, Transparent };
} // namespace

// Qt Test keeps column values in QVariant, so the enum must be a metatype. The macro belongs at
// global scope, which is why the unnamed namespace is closed before it.
Q_DECLARE_METATYPE(Fill)

void MainWindowTest::layout_data()
{
    // A row's name is the object name of the widget it describes; layout() finds the widget by it,
    // so the two must match.
    QTest::addColumn<QString>("parent");
    // Width -1: sized to its text. Null: laid out on the tab page, computed from its neighbours.
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<QColor>("color"); // invalid: not checked
    QTest::addColumn<Fill>("fill");

    const QColor none;
    const QColor text = QApplication::palette().color(QPalette::WindowText);
    const Fill any = Fill::Any, opaque = Fill::Opaque, transparent = Fill::Transparent;
    const auto row = [](const char* name) -> QTestData& { return QTest::newRow(name); };
    // clang-format off
    row("Panel2")      << "Form1"       << QRect(0, 0, 576, 49)     << 11 << false << false << none                << any;
    row("Image1")      << "Panel2"      << QRect(1, 1, 574, 47)     << 11 << false << false << none                << any;
    row("Label3")      << "Panel2"      << QRect(101, -6, -1, 55)   << 48 << true  << true  << QColor(0, 0, 0)     << transparent;
    // Three pixels left of Label3 and with the same font: the black label is the shadow of this
    // yellow one. drawingOrder checks that the yellow one lies on top. Both begin 6 pixels above
    // the panel and are cut off there.
    row("Label4")      << "Panel2"      << QRect(98, -6, -1, 55)    << 48 << true  << true  << QColor(255, 255, 0) << transparent;
    row("L32")         << "Panel2"      << QRect(456, 0, -1, 32)    << 27 << true  << true  << text                << transparent;
    row("Label2")      << "Panel2"      << QRect(454, 0, -1, 32)    << 27 << true  << true  << QColor(255, 0, 0)   << transparent;
    row("Panel3")      << "Form1"       << QRect(320, 49, 256, 315) << 11 << false << false << none                << any;
    row("SYSTEM")      << "Panel3"      << QRect(8, 8, 89, 25)      << 16 << true  << false << text                << opaque;
    row("TextNAME2")   << "Panel3"      << QRect(0, 32, 257, 25)    << 21 << true  << false << QColor(128, 0, 128) << transparent;
    row("TextBESCHR")  << "Panel3"      << QRect(8, 64, 241, 193)   << 16 << true  << false << text                << opaque;
    row("Label1")      << "Panel3"      << QRect(8, 264, -1, 19)    << 16 << true  << false << QColor(0, 0, 255)   << opaque;
    row("TextDATUM")   << "Panel3"      << QRect(8, 288, 121, 25)   << 16 << false << false << text                << opaque;
    row("Suchenb")     << "Panel3"      << QRect(127, 270, 57, 38)  << 11 << false << false << none                << any;
    row("Endeb")       << "Panel3"      << QRect(191, 270, 57, 38)  << 11 << false << false << none                << any;
    row("Panel5")      << "Form1"       << QRect(0, 49, 320, 315)   << 11 << false << false << none                << any;
    row("TabControl1") << "Panel5"      << QRect(1, 1, 318, 313)    << 11 << false << false << none                << any;
    row("Panel1")      << "TabControl1" << QRect()                  << 11 << false << false << none                << any;
    row("CB_DOS")      << "Panel1"      << QRect(16, 8, 73, 17)     << 11 << false << false << none                << any;
    row("CB_WIN")      << "Panel1"      << QRect(116, 8, 73, 17)    << 11 << false << false << none                << any;
    row("CB_WIN95")    << "Panel1"      << QRect(216, 8, 73, 17)    << 11 << false << false << none                << any;
    row("DBCtrlGrid1") << "TabControl1" << QRect()                  << 11 << false << false << none                << any;
    row("rowPanel")    << "DBCtrlGrid1" << QRect(0, 0, 294, 42)     << 11 << false << false << none                << any;
    row("TextNAME")    << "rowPanel"    << QRect(7, 3, 234, 21)     << 16 << true  << false << text                << opaque;
    row("TextVERSION") << "rowPanel"    << QRect(240, 3, 49, 21)    << 16 << false << false << text                << opaque;
    row("TextAUTOR")   << "rowPanel"    << QRect(7, 23, 282, 18)    << 16 << false << false << text                << opaque;
    // clang-format on
}

// Looks the widget up by the row's name and checks its parent, font, colours and place. A geometry
// that is null or has a negative width is completed first, so that one comparison at the end
// serves for each row.
void MainWindowTest::layout()
{
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(int, pixelSize);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(QColor, color);
    QFETCH(Fill, fill);

    Window window(numbered(3));
    const QWidget* control =
        window.form->findChild<QWidget*>(QLatin1String(QTest::currentDataTag()));
    QVERIFY(control);
    QVERIFY(control->isVisible());
    QCOMPARE(control->parentWidget()->objectName(), parent);

    const QFont font = control->font();
    QCOMPARE(font.pixelSize(), pixelSize);
    QCOMPARE(QFontInfo(font).family(), QStringLiteral("Liberation Sans"));
    QCOMPARE(font.bold(), bold);
    QCOMPARE(font.italic(), italic);
    if (color.isValid())
        QCOMPARE(control->palette().color(QPalette::WindowText), color);
    if (fill != Fill::Any)
        QCOMPARE(control->autoFillBackground(), fill == Fill::Opaque);

    if (geometry.isNull()) {
        // The check-box strip, 33 pixels high, across the top of the tab page, and the list
        // filling the rest of it.
        const QRect page = window.find<MultiRowTabControl>("TabControl1")->displayRect();
        // QRect::bottom() is the last line inside, so the strip and the list share the page
        // without gap or overlap. For a page of 200 lines from y = 20 the strip covers 20 to 52
        // and the list 53 to 219, which is 219 - 52 = 167 lines.
        const QRect strip(page.left(), page.top(), page.width(), 33);
        geometry = control == window.find<QWidget>("Panel1")
                       ? strip
                       : QRect(strip.left(), strip.bottom() + 1, page.width(),
                               page.bottom() - strip.bottom());
    } else if (geometry.width() < 0) {
        // Sized to its text: the whole text, with the overhang of a slanted last letter.
        const auto* label = qobject_cast<const QLabel*>(control);
        // A width of -1 makes sense for a QLabel alone, since the width is worked out from its
        // text.
        QVERIFY(label);
        const QFontMetrics metrics(font);
        // In italics the ink of the last letter can reach beyond the advance width; right() is the
        // last inked column, so the + 1 turns it into a width.
        geometry.setWidth(std::max(metrics.horizontalAdvance(label->text()),
                                   metrics.boundingRect(label->text()).right() + 1));
    }
    QCOMPARE(control->geometry(), geometry);
}

void MainWindowTest::drawingOrder_data()
{
    QTest::addColumn<QStringList>("children"); // bottom first
    QTest::newRow("Form1") << QStringList{"Panel2", "Panel3", "Panel5"};
    QTest::newRow("Panel2") << QStringList{"Image1", "Label3", "Label4", "L32", "Label2"};
    QTest::newRow("Panel3") << QStringList{"SYSTEM",    "TextNAME2", "TextBESCHR", "Label1",
                                           "TextDATUM", "Suchenb",   "Endeb"};
    QTest::newRow("Panel5") << QStringList{"TabControl1"};
    QTest::newRow("TabControl1") << QStringList{"Panel1", "DBCtrlGrid1"};
    QTest::newRow("Panel1") << QStringList{"CB_DOS", "CB_WIN", "CB_WIN95"};
    QTest::newRow("rowPanel") << QStringList{"TextNAME", "TextVERSION", "TextAUTOR"};
}

// Qt keeps child widgets in their drawing order, and raise() or lower() moves them in that list,
// so the names of the children tell which covers which. Comparing the whole list also fails on a
// child that was added.
void MainWindowTest::drawingOrder()
{
    QFETCH(QStringList, children);
    Window window(numbered(3));
    const QString parentName = QLatin1String(QTest::currentDataTag());
    const QWidget* parent =
        parentName == "Form1" ? window.form.get() : window.form->findChild<QWidget*>(parentName);
    QVERIFY(parent);
    QStringList names;
    const QList<QWidget*> widgets = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (const QWidget* child : widgets) {
        if (!child->isWindow()) // the context menu is a window of its own
            names.append(child->objectName());
    }
    QCOMPARE(names, children);
}

void MainWindowTest::windowProperties()
{
    Window window(numbered(3));
    MainWindow& form = *window.form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Veltrana"));
    QCOMPARE(form.size(), QSize(576, 364));
    QCOMPARE(form.minimumSize(), QSize(576, 364));
    QCOMPARE(form.maximumSize(), QSize(576, 364));
    const Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    form.resize(800, 600);
    QCOMPARE(form.size(), QSize(576, 364));

    // Centred on the offscreen platform's 800 x 800 screen: (800 - 576) / 2, (800 - 364) / 2.
    QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 800, 800));
    QCOMPARE(form.pos(), QPoint(112, 218));
    QVERIFY(!form.windowIcon().pixmap(32, 32).isNull());
    QCOMPARE(QImage(QStringLiteral(":/images/icon.ico")).size(), QSize(32, 32));
    const QImage banner(QStringLiteral(":/images/banner.bmp"));
    QCOMPARE(banner.size(), QSize(610, 68));
    QCOMPARE(banner.depth(), 8); // read from 4 bits a pixel into a 16-entry palette
    QCOMPARE(banner.colorCount(), 16);

    QCOMPARE(control<MultiRowTabControl>(form, "TabControl1")->tabs(),
             (QStringList{"Anwendungen", "Spiele", "Viren-Utilties", "Top 10", "Sonstiges"}));
    QCOMPARE(control<MultiRowTabControl>(form, "TabControl1")->tabRowCount(), 1);
    QCOMPARE(control<MultiRowTabControl>(form, "TabControl1")->currentIndex(), 0);
    for (const QCheckBox* box :
         {control<QCheckBox>(form, "CB_DOS"), control<QCheckBox>(form, "CB_WIN"),
          control<QCheckBox>(form, "CB_WIN95")})
        QVERIFY(box->isChecked());
    QCOMPARE(control<QCheckBox>(form, "CB_DOS")->text(), QStringLiteral("DOS"));
    QCOMPARE(control<QCheckBox>(form, "CB_WIN")->text(), QStringLiteral("Windows"));
    QCOMPARE(control<QCheckBox>(form, "CB_WIN95")->text(), QStringLiteral("Win 95/98"));
    QCOMPARE(control<QPushButton>(form, "Suchenb")->text(), QStringLiteral("Suchen"));
    QCOMPARE(control<QPushButton>(form, "Endeb")->text(), QStringLiteral("Ende"));
    QCOMPARE(control<QLabel>(form, "Label1")->text(), QStringLiteral("Ausgabe:"));
    QCOMPARE(form.table().filter(), QStringLiteral("TYP = '1'"));
    QCOMPARE(control<CatalogList>(form, "DBCtrlGrid1")->panelSize(), QSize(294, 42));
}

void MainWindowTest::initialStateRaisesNoEvent()
{
    // Built by hand: the fixture runs openCatalog before anything could watch it.
    FakeDisc disc;
    disc.writeCatalog(numbered(3));
    RecordingStarter starter;
    CurrentDirectory currentDirectory;
    MainWindow form(disc.environment(starter, currentDirectory));
    QSignalSpy scrolled(&form.table(), &CatalogTable::afterScroll);
    QSignalSpy reset(&form.table(), &CatalogTable::viewReset);
    QCOMPARE(control<QLabel>(form, "SYSTEM")->text(),
             QStringLiteral("SYSTEM")); // until the table opens
    form.openCatalog();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Opening alone moved the table: no filter was set from the controls' initial state.
    QCOMPARE(scrolled.count(), 1);
    // One viewReset and one afterScroll: setting the filter again from the tab or a check box
    // during the opening would raise the counts.
    QCOMPARE(reset.count(), 1);
    QCOMPARE(form.table().filter(), QStringLiteral("TYP = '1'"));
    QCOMPARE(control<QLabel>(form, "SYSTEM")->text(), QStringLiteral("Dos"));
}

void MainWindowTest::pixels()
{
    Window window(numbered(3));
    const QImage image = window.form->grab().toImage();
    const QPoint list = window.list()->mapTo(window.form.get(), QPoint(0, 0));

    // Right of the labels' boxes, inside the panels' edges.
    const QColor infoBk = QApplication::palette().color(QPalette::ToolTipBase);
    // Column 291 lies between the version label, which ends at 240 + 49 - 1 = 288, and the row's
    // right edge at 293, so the row's own background is seen.
    QCOMPARE(image.pixelColor(list + QPoint(291, 20)), infoBk);
    QCOMPARE(image.pixelColor(list + QPoint(291, rowHeight + 20)), QColor(Qt::white));
    QCOMPARE(image.pixelColor(list + QPoint(291, 5 * rowHeight + 20)), QColor(Qt::white));

    // The banner, unscaled from its top-left corner, wherever no title covers it.
    const QImage banner(QStringLiteral(":/images/banner.bmp"));
    // The banner begins at (1, 1), hence the shift: the last point, (574, 47), is the banner's
    // pixel (573, 46), in the bottom right corner of Image1.
    for (const QPoint p : {QPoint(1, 1), QPoint(60, 40), QPoint(400, 45), QPoint(574, 47)})
        QCOMPARE(image.pixelColor(p), banner.pixelColor(p - QPoint(1, 1)));

    // The yellow title with its black shadow.
    const QRect title = window.find<QLabel>("Label4")->geometry();
    int yellow = 0;
    int black = 0;
    // Label4 begins at y = -6, so the loop starts at 0, inside the image. No mapping is needed,
    // because Panel2 stands at (0, 0) in the window. The 3 extra columns take in the shadow on the
    // right.
    for (int y = std::max(0, title.top()); y <= title.bottom(); ++y) {
        for (int x = title.left(); x <= title.right() + 3; ++x) {
            const QColor c = image.pixelColor(x, y);
            yellow += c == QColor(255, 255, 0) ? 1 : 0;
            black += c == QColor(0, 0, 0) ? 1 : 0;
        }
    }
    // The loop counts exact matches: smoothed edge pixels have mixed colours and count for
    // neither, so the limits are set well below the area of the letters.
    QVERIFY2(yellow > 200, qPrintable(QString::number(yellow)));
    QVERIFY2(black > 20, qPrintable(QString::number(black)));
}

void MainWindowTest::platformName_data()
{
    QTest::addColumn<int>("system");
    QTest::addColumn<QString>("name");
    QTest::newRow("1") << 1 << "Dos";
    QTest::newRow("2") << 2 << "Win 3.1";
    QTest::newRow("3") << 3 << "Win 95";
    QTest::newRow("4") << 4 << "";
    QTest::newRow("blank") << 0 << "";
}

// The second entry carries the row's platform and the first is a DOS one, so in the rows other
// than "1" the text has to change or go blank on the move. The name is checked as well, which
// proves that the move took place even where the text is blank or the same.
void MainWindowTest::platformName()
{
    QFETCH(int, system);
    QFETCH(QString, name);
    Window window({entry(QStringLiteral("Erster"), 1), entry(QStringLiteral("Zweiter"), system)});
    QCOMPARE(window.find<QLabel>("SYSTEM")->text(), QStringLiteral("Dos")); // written at open
    QTest::keyClick(window.list(), Qt::Key_Down);
    QCOMPARE(window.find<QLabel>("SYSTEM")->text(), name);
    QCOMPARE(window.shownName(), QStringLiteral("Zweiter"));
}

void MainWindowTest::listKeys_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("top");

    using K = QList<int>;
    const int up = Qt::Key_Up, down = Qt::Key_Down, left = Qt::Key_Left, right = Qt::Key_Right;
    const int pgUp = Qt::Key_PageUp, pgDn = Qt::Key_PageDown, home = Qt::Key_Home,
              end = Qt::Key_End;
    // A page is six rows: the position goes from 0 to 6, and the top would go to 6 too but is held
    // at 3, because nine entries leave 9 - 6 = 3 as the last possible top.
    QTest::newRow("page down from entry 1") << 9 << K{pgDn} << 6 << 3;
    // Three steps down give position 3; a page on would be 9, past the end, so it stops at 8.
    QTest::newRow("page down from entry 4") << 9 << K{down, down, down, pgDn} << 8 << 3;
    QTest::newRow("page up from entry 9") << 9 << K{pgDn, pgDn, pgUp} << 2 << 0;
    QTest::newRow("page up from entry 2") << 9 << K{down, pgUp} << 0 << 0;
    // Position 6 is the seventh entry; the list scrolls by one row, just far enough to show it.
    QTest::newRow("one past the bottom row")
        << 9 << K{down, down, down, down, down, down} << 6 << 1;
    // End gives position 8 and top 3. The five steps up to position 3 leave the top alone, the
    // sixth scrolls it to 2.
    QTest::newRow("back above the top row") << 9 << K{end, up, up, up, up, up, up} << 2 << 2;
    QTest::newRow("right and left") << 9 << K{right, right, left} << 1 << 0;
    QTest::newRow("up at the first entry") << 9 << K{up} << 0 << 0;
    QTest::newRow("end") << 9 << K{end} << 8 << 3;
    QTest::newRow("end with few entries") << 4 << K{end} << 3 << 0;
    QTest::newRow("home") << 9 << K{end, home} << 0 << 0;
}

void MainWindowTest::listKeys()
{
    QFETCH(int, count);
    QFETCH(QList<int>, keys);
    QFETCH(int, position);
    QFETCH(int, top);

    Window window(numbered(count));
    for (int key : keys)
        QTest::keyClick(window.list(), static_cast<Qt::Key>(key));
    QCOMPARE(window.position(), position);
    QCOMPARE(window.top(), top);
    // The panel is the selected row and moves with it: after one page down it stands at (6 - 3) *
    // 42 = 126.
    QCOMPARE(window.list()->panel()->y(), (position - top) * rowHeight);
    QCOMPARE(window.shownName(), QStringLiteral("Eintrag %1").arg(position + 1));
    QCOMPARE(window.find<DataLabel>("TextNAME")->text(), window.shownName());
}

void MainWindowTest::keysThatDoNothing_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    QTest::newRow("F2") << int(Qt::Key_F2) << int(Qt::NoModifier);
    QTest::newRow("Esc") << int(Qt::Key_Escape) << int(Qt::NoModifier);
    QTest::newRow("Insert") << int(Qt::Key_Insert) << int(Qt::NoModifier);
    QTest::newRow("Ctrl+Insert") << int(Qt::Key_Insert) << int(Qt::ControlModifier);
    QTest::newRow("Ctrl+Delete") << int(Qt::Key_Delete) << int(Qt::ControlModifier);
}

void MainWindowTest::keysThatDoNothing()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    Window window(numbered(9));
    // One step away from the first entry, so that an unwanted jump back to the start would show in
    // the position.
    QTest::keyClick(window.list(), Qt::Key_Down);
    QSignalSpy scrolled(&window.form->table(), &CatalogTable::afterScroll);
    QSignalSpy reset(&window.form->table(), &CatalogTable::viewReset);

    QTest::keyClick(window.list(), static_cast<Qt::Key>(key),
                    static_cast<Qt::KeyboardModifiers>(modifiers));
    QCOMPARE(scrolled.count(), 0);
    QCOMPARE(reset.count(), 0);
    QCOMPARE(window.form->table().viewCount(), 9);
    QCOMPARE(window.position(), 1);
    QVERIFY(window.form->isVisible());
}

void MainWindowTest::listClicks_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("rows"); // rows clicked in turn
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("scrolls"); // AfterScroll events

    QTest::newRow("third row from the first") << 9 << QList<int>{2} << 2 << 1;
    QTest::newRow("back to the first row") << 9 << QList<int>{5, 0} << 0 << 2;
    QTest::newRow("the selected row") << 9 << QList<int>{0} << 0 << 0;
    // Four entries fill rows 0 to 3; a click on the blank space below selects nothing.
    QTest::newRow("below the last entry") << 4 << QList<int>{4, 5} << 0 << 0;
    QTest::newRow("last entry of a short view") << 4 << QList<int>{3} << 3 << 1;
}

void MainWindowTest::listClicks()
{
    QFETCH(int, count);
    QFETCH(QList<int>, rows);
    QFETCH(int, position);
    QFETCH(int, scrolls);

    Window window(numbered(count));
    // The focus is put elsewhere first, so that the check below shows that the click took it, even
    // in the rows where it selects nothing.
    window.find<QPushButton>("Suchenb")->setFocus();
    QSignalSpy scrolled(&window.form->table(), &CatalogTable::afterScroll);
    for (int row : rows)
        QTest::mouseClick(window.list(), Qt::LeftButton, {}, rowCentre(row));
    QCOMPARE(window.position(), position);
    QCOMPARE(scrolled.count(), scrolls);
    QCOMPARE(window.top(), 0);
    QVERIFY(window.list()->hasFocus());
    QCOMPARE(window.shownName(), QStringLiteral("Eintrag %1").arg(position + 1));
    const QStringList platforms{"Dos", "Win 3.1", "Win 95"};
    // Reverses numbered(): position % 3 is the platform's number less one, so position 5 is "Win
    // 95".
    QCOMPARE(window.find<QLabel>("SYSTEM")->text(), platforms.at(position % 3));
}

namespace {
// Action triggers what a click on an arrow or on the track does; Release drags the thumb and lets
// go; Drag leaves it held.
enum class Bar { Action, Release, Drag };
struct BarStep
{
    Bar kind;
    int value; // the action, or the thumb position
};
} // namespace

Q_DECLARE_METATYPE(QList<BarStep>)

void MainWindowTest::scrollBar_data()
{
    QTest::addColumn<QList<int>>("keys"); // before the scroll bar is used
    QTest::addColumn<QList<BarStep>>("steps");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("thumb");

    using K = QList<int>;
    using S = QList<BarStep>;
    const BarStep arrowDown{Bar::Action, QAbstractSlider::SliderSingleStepAdd};
    const BarStep arrowUp{Bar::Action, QAbstractSlider::SliderSingleStepSub};
    const BarStep trackBelow{Bar::Action, QAbstractSlider::SliderPageStepAdd};
    const BarStep trackAbove{Bar::Action, QAbstractSlider::SliderPageStepSub};
    const auto release = [](int at) { return BarStep{Bar::Release, at}; };
    const auto drag = [](int at) { return BarStep{Bar::Drag, at}; };

    // The thumb has three resting places: 0 on the first entry, 4 on the last, 2 anywhere between.
    // It does not show how far down the view the list is.
    QTest::newRow("at the start") << K{} << S{} << 0 << 0 << 0;
    QTest::newRow("in between") << K{Qt::Key_Down} << S{} << 1 << 0 << 2;
    QTest::newRow("at the end") << K{Qt::Key_End} << S{} << 8 << 3 << 4;
    // The arrows move position and top together by one, so the selection stays on the same screen
    // row: from 1 and 0 to 2 and 1. The Down key would have left the top at 0.
    QTest::newRow("arrow down scrolls one row") << K{Qt::Key_Down} << S{arrowDown} << 2 << 1 << 2;
    QTest::newRow("arrow up scrolls one row") << K{Qt::Key_End} << S{arrowUp} << 7 << 2 << 2;
    QTest::newRow("arrow up at the start") << K{} << S{arrowUp} << 0 << 0 << 0;
    // The track pages just as the Page Down key does in listKeys: position 6, top 3.
    QTest::newRow("track below pages down") << K{} << S{trackBelow} << 6 << 3 << 2;
    QTest::newRow("track above pages up") << K{Qt::Key_End} << S{trackAbove} << 2 << 0 << 2;
    QTest::newRow("released at 0") << K{Qt::Key_End} << S{release(0)} << 0 << 0 << 0;
    // Letting go at 1 pages up from where the list is, 8 - 6 = 2, and the thumb then goes back to
    // the middle; letting go at 3 pages down in the same way.
    QTest::newRow("released at 1") << K{Qt::Key_End} << S{release(1)} << 2 << 0 << 2;
    QTest::newRow("released at 2") << K{Qt::Key_Down} << S{release(2)} << 1 << 0 << 2;
    QTest::newRow("released at 3") << K{} << S{release(3)} << 6 << 3 << 2;
    QTest::newRow("released at 4") << K{} << S{release(4)} << 8 << 3 << 4;
    QTest::newRow("dragging alone does nothing") << K{} << S{drag(4)} << 0 << 0 << 0;
}

void MainWindowTest::scrollBar()
{
    QFETCH(QList<int>, keys);
    QFETCH(QList<BarStep>, steps);
    QFETCH(int, position);
    QFETCH(int, top);
    QFETCH(int, thumb);

    Window window(numbered(9));
    QScrollBar* bar = window.list()->scrollBar();
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(bar->maximum(), 4);
    for (int key : keys)
        QTest::keyClick(window.list(), static_cast<Qt::Key>(key));
    for (const BarStep& step : steps) {
        switch (step.kind) {
        case Bar::Action:
            bar->triggerAction(static_cast<QAbstractSlider::SliderAction>(step.value));
            break;
        case Bar::Release:
        case Bar::Drag:
            // With setSliderDown(true) the bar behaves as if the thumb were held, so a new slider
            // position alone must not move the list; setSliderDown(false) is the letting go, after
            // which the list moves.
            bar->setSliderDown(true);
            bar->setSliderPosition(step.value);
            if (step.kind == Bar::Release)
                bar->setSliderDown(false);
            break;
        }
    }
    QCOMPARE(window.position(), position);
    QCOMPARE(window.top(), top);
    // After a drag without release the thumb is still held where the user has it, so its value is
    // not compared.
    if (steps.isEmpty() || steps.last().kind != Bar::Drag)
        QCOMPARE(bar->value(), thumb);
    QCOMPARE(window.list()->panel()->y(), (position - top) * rowHeight);
}

namespace {
// Like Bar, but by mouse events on the bar, so that the places of the arrows, track and thumb are
// tested as well.
enum class Mouse { Click, Drag, DragAndRelease };
struct MouseStep
{
    Mouse kind;
    int target; // the sub-control clicked, or the thumb position dragged to
};

// Asks the style where a part of the bar lies. The bar's own initStyleOption() is protected, so
// the option is filled by hand; it must carry the current values, or the style would place the
// thumb elsewhere.
QRect subControlRect(const QScrollBar* bar, QStyle::SubControl control)
{
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = bar->invertedAppearance();
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, control, bar);
}

// The thumb's centre when it stands at `position`.
QPoint thumbCentre(const QScrollBar* bar, int position)
{
    // The thumb's top can travel over the groove's height less its own. With a groove of 200 and a
    // thumb of 40 pixels, place 2 of 0 to 4 is 80 pixels down.
    const QRect groove = subControlRect(bar, QStyle::SC_ScrollBarGroove);
    const QRect thumb = subControlRect(bar, QStyle::SC_ScrollBarSlider);
    const int top =
        groove.top() + QStyle::sliderPositionFromValue(bar->minimum(), bar->maximum(), position,
                                                       groove.height() - thumb.height());
    return QRect(QPoint(thumb.left(), top), thumb.size()).center();
}
} // namespace

Q_DECLARE_METATYPE(QList<MouseStep>)

void MainWindowTest::scrollBarMouse_data()
{
    QTest::addColumn<QList<int>>("keys"); // before the scroll bar is used
    QTest::addColumn<QList<MouseStep>>("steps");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("thumb");

    using K = QList<int>;
    using S = QList<MouseStep>;
    const MouseStep arrowDown{Mouse::Click, QStyle::SC_ScrollBarAddLine};
    const MouseStep arrowUp{Mouse::Click, QStyle::SC_ScrollBarSubLine};
    const MouseStep trackBelow{Mouse::Click, QStyle::SC_ScrollBarAddPage};
    const MouseStep trackAbove{Mouse::Click, QStyle::SC_ScrollBarSubPage};
    const auto drag = [](int to) { return MouseStep{Mouse::Drag, to}; };
    const auto release = [](int at) { return MouseStep{Mouse::DragAndRelease, at}; };

    QTest::newRow("arrow down") << K{Qt::Key_Down} << S{arrowDown} << 2 << 1 << 2;
    QTest::newRow("arrow up") << K{Qt::Key_End} << S{arrowUp} << 7 << 2 << 2;
    QTest::newRow("track below the thumb") << K{} << S{trackBelow} << 6 << 3 << 2;
    QTest::newRow("track above the thumb") << K{Qt::Key_End} << S{trackAbove} << 2 << 0 << 2;
    QTest::newRow("dragged down, not released") << K{} << S{drag(4)} << 0 << 0 << 0;
    QTest::newRow("dragged up, not released") << K{Qt::Key_End} << S{drag(0)} << 8 << 3 << 4;
    QTest::newRow("released at 0") << K{Qt::Key_End} << S{release(0)} << 0 << 0 << 0;
    QTest::newRow("released at 1") << K{Qt::Key_End} << S{release(1)} << 2 << 0 << 2;
    QTest::newRow("released at 3") << K{} << S{release(3)} << 6 << 3 << 2;
    QTest::newRow("released at 4") << K{} << S{release(4)} << 8 << 3 << 4;
}

void MainWindowTest::scrollBarMouse()
{
    QFETCH(QList<int>, keys);
    QFETCH(QList<MouseStep>, steps);
    QFETCH(int, position);
    QFETCH(int, top);
    QFETCH(int, thumb);

    Window window(numbered(9));
    QScrollBar* bar = window.list()->scrollBar();
    for (int key : keys)
        QTest::keyClick(window.list(), static_cast<Qt::Key>(key));
    QSignalSpy scrolled(&window.form->table(), &CatalogTable::afterScroll);
    bool held = false;
    QPoint start;
    for (const MouseStep& step : steps) {
        if (step.kind == Mouse::Click) {
            const QRect area = subControlRect(bar, static_cast<QStyle::SubControl>(step.target));
            // A part without area would be clicked at a meaningless point, and the test could pass
            // or fail by chance.
            QVERIFY(!area.isEmpty());
            QTest::mouseClick(bar, Qt::LeftButton, {}, area.center());
            continue;
        }
        const QPoint from = thumbCentre(bar, bar->value());
        start = from;
        // Both points are taken before the press, because they are computed from the bar's present
        // state.
        const QPoint to = thumbCentre(bar, step.target);
        // Compares the computed centre with the style's own, so that a wrong thumbCentre() is
        // noticed before it misleads the drag.
        QCOMPARE(subControlRect(bar, QStyle::SC_ScrollBarSlider).center(), from);
        QTest::mousePress(bar, Qt::LeftButton, {}, from);
        QTest::mouseMove(bar, (from + to) / 2);
        QTest::mouseMove(bar, to);
        QCOMPARE(bar->sliderPosition(), step.target);
        held = step.kind == Mouse::Drag;
        if (!held)
            QTest::mouseRelease(bar, Qt::LeftButton, {}, to);
    }
    // The results are read while the button may still be down; letting go afterwards could change
    // them.
    const int moves = static_cast<int>(scrolled.count());
    const int shownPosition = window.position();
    const int shownTop = window.top();
    const int value = bar->value();
    if (held) { // let go after the checks, so that no button stays down for the next test
        // Back to the starting point before the release, so that letting go happens at the place
        // where the thumb began.
        QTest::mouseMove(bar, start);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, start);
    }

    QCOMPARE(shownPosition, position);
    QCOMPARE(shownTop, top);
    QCOMPARE(value, thumb);
    if (held)
        QCOMPARE(moves, 0);
    QVERIFY(window.list()->hasFocus());
    QCOMPARE(window.list()->panel()->y(), (position - top) * rowHeight);
}

void MainWindowTest::scrollBarClickTakesFocus()
{
    Window window(numbered(9));
    window.find<QPushButton>("Endeb")->setFocus();
    QScrollBar* bar = window.list()->scrollBar();
    // Four pixels above the bar's lower end is the down arrow. One click moves position and top
    // from 0 to 1.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 4));
    QVERIFY(window.list()->hasFocus());
    QCOMPARE(window.position(), 1);
    QCOMPARE(window.top(), 1);
}

void MainWindowTest::emptyView()
{
    // Nothing of the first category: the initial view is empty.
    Window window({entry(QStringLiteral("Spiel"), 1, 2)});
    MainWindow& form = *window.form;
    QCOMPARE(form.table().viewCount(), 0);
    QCOMPARE(control<QLabel>(form, "SYSTEM")->text(), QString());
    for (const DataLabel* label :
         {control<DataLabel>(form, "TextNAME2"), control<DataLabel>(form, "TextBESCHR"),
          control<DataLabel>(form, "TextDATUM"), control<DataLabel>(form, "TextNAME"),
          control<DataLabel>(form, "TextVERSION"), control<DataLabel>(form, "TextAUTOR")})
        QCOMPARE(label->text(), QString());

    QSignalSpy scrolled(&form.table(), &CatalogTable::afterScroll);
    // A click where the third row would be must raise no event in a view without entries, and the
    // two keys must leave the position at -1.
    QTest::mouseClick(window.list(), Qt::LeftButton, {}, rowCentre(2));
    QCOMPARE(scrolled.count(), 0);
    QTest::keyClick(window.list(), Qt::Key_Down);
    QTest::keyClick(window.list(), Qt::Key_PageDown);
    QCOMPARE(form.table().position(), -1);

    const QImage image = window.list()->grab().toImage();
    const QColor infoBk = QApplication::palette().color(QPalette::ToolTipBase);
    QCOMPARE(window.list()->panel()->geometry(), QRect(0, 0, 294, 42));
    QCOMPARE(image.pixelColor(150, 20), infoBk);
    // One row only: below it the list is plain white, with no edges of empty rows.
    QCOMPARE(image.pixelColor(150, rowHeight + 20), QColor(Qt::white));
    QCOMPARE(image.pixelColor(150, 2 * rowHeight - 1), QColor(Qt::white));
    QCOMPARE(image.pixelColor(293, 3 * rowHeight + 20), QColor(Qt::white));
    QCOMPARE(window.list()->scrollBar()->value(), 0);
}

// A catalog larger than what is read before the window shows: its first records hold nothing of
// the first category, so the list stands empty until the rest comes in by itself; then it
// shows the rest's first entry, current, in its top row.
void MainWindowTest::largeCatalogShowsBeforeItIsRead()
{
    QList<CatalogEntry> entries;
    // Fills exactly the portion read first with entries of the second category, so that the eight
    // of the first lie beyond it.
    for (int i = 0; i < CatalogTable::firstRecords; ++i)
        entries.append(entry(QStringLiteral("Spiel %1").arg(i), 1, 2));
    entries.append(numbered(8));
    Window window(entries);
    MainWindow& form = *window.form;
    // QTRY_VERIFY runs the event loop while it waits, and the rest of the records comes in there.
    QTRY_VERIFY(!form.table().isReadingRecords());
    QCOMPARE(form.table().viewCount(), 8);
    QCOMPARE(window.shownName(), QStringLiteral("Eintrag 1"));
    QCOMPARE(control<QLabel>(form, "SYSTEM")->text(), QStringLiteral("Dos"));
    QCOMPARE(window.list()->panel()->geometry().top(), 0);
    QTest::keyClick(window.list(), Qt::Key_End);
    QCOMPARE(window.shownName(), QStringLiteral("Eintrag 8"));
}

void MainWindowTest::desktopPaletteChange()
{
    Window window({entry(QStringLiteral("Erster"), 1)});
    MainWindow& form = *window.form;
    const QPalette desktop = QApplication::palette();
    // QVERIFY and QCOMPARE return early on failure; the destructor then still puts the
    // application's palette back for the tests that follow.
    struct Restore
    {
        QPalette palette;
        ~Restore() { QApplication::setPalette(palette); }
    } restore{desktop};

    QPalette changed = desktop;
    const QColor face(0x40, 0x80, 0x90);
    const QColor tooltip(0xc0, 0xff, 0xc0);
    const QColor text(0x00, 0x60, 0x00);
    // The Button colour is changed, not Window, since the window takes its face from there: the
    // wait below expects the Window colour of the form's palette to equal `face`.
    changed.setColor(QPalette::Button, face);
    changed.setColor(QPalette::ToolTipBase, tooltip);
    changed.setColor(QPalette::WindowText, text);
    QApplication::setPalette(changed);
    // The change reaches the window through the event loop.
    QTRY_COMPARE(form.palette().color(QPalette::Window), face);

    const QImage image = form.grab().toImage();
    const QPoint panel3 = control<QFrame>(form, "Panel3")->pos();
    const QPoint list = window.list()->mapTo(&form, QPoint(0, 0));
    QCOMPARE(image.pixelColor(panel3 + QPoint(150, 15)), face);  // the window
    QCOMPARE(image.pixelColor(panel3 + QPoint(95, 10)), face);   // SYSTEM's box
    QCOMPARE(image.pixelColor(panel3 + QPoint(38, 264)), face);  // Label1's box
    QCOMPARE(image.pixelColor(list + QPoint(291, 20)), tooltip); // the selected row
    QCOMPARE(image.pixelColor(list + QPoint(291, 62)), QColor(Qt::white));
    // The platform name is written in the new window text; the fixed colours stay.
    const QRect system(panel3 + control<QLabel>(form, "SYSTEM")->pos(),
                       control<QLabel>(form, "SYSTEM")->size());
    // Counts the pixels in exactly the new text colour inside SYSTEM's box; a few are enough, as
    // smoothed edges do not match.
    int ink = 0;
    for (int y = system.top(); y <= system.bottom(); ++y) {
        for (int x = system.left(); x <= system.right(); ++x)
            ink += image.pixelColor(x, y) == text ? 1 : 0;
    }
    QVERIFY2(ink > 20, qPrintable(QString::number(ink)));
    QCOMPARE(control<QLabel>(form, "Label1")->palette().color(QPalette::WindowText),
             QColor(0, 0, 255));
    QCOMPARE(control<DataLabel>(form, "TextNAME2")->palette().color(QPalette::WindowText),
             QColor(128, 0, 128));
}

void MainWindowTest::foundRecordIsCentred()
{
    Window window(numbered(20));
    MainWindow& form = *window.form;
    QVERIFY(form.table().locate(QStringLiteral("NAME"), QStringLiteral("eintrag 10"),
                                CatalogTable::LocateOption::CaseInsensitive));
    QCOMPARE(form.table().position(), 9);
    // A found entry goes to row (6 - 1) / 2 = 2 of the six: top 9 - 2 = 7.
    QCOMPARE(window.top(), 7);
    QCOMPARE(window.list()->panel()->y(), 2 * rowHeight);
    QCOMPARE(window.shownName(), QStringLiteral("Eintrag 10"));
    QCOMPARE(control<QLabel>(form, "SYSTEM")->text(), QStringLiteral("Dos"));

    QVERIFY(form.table().locate(QStringLiteral("NAME"), QStringLiteral("Eintrag 19"), {}));
    // Centring position 18 would need top 16, but with twenty entries the top ends at 20 - 6 = 14,
    // so the entry stands in row 18 - 14 = 4.
    QCOMPARE(window.top(), 14);
    QCOMPARE(window.list()->panel()->y(), 4 * rowHeight);
}

namespace {
// Columns of `image` inside `box` that hold a pixel of `color`: first and last, or -1.
std::pair<int, int> inkColumns(const QImage& image, const QRect& box, const QColor& color)
{
    // Stays -1, like `last`, when no column matches; dataLabels uses this to tell that a strip is
    // blank.
    int first = -1;
    int last = -1;
    for (int x = box.left(); x <= box.right(); ++x) {
        for (int y = box.top(); y <= box.bottom(); ++y) {
            if (image.pixelColor(x, y) == color) {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}
} // namespace

void MainWindowTest::dataLabels()
{
    // QLabel would take the ampersand for a shortcut mark and leave it out, so this name shows
    // whether DataLabel draws it.
    CatalogEntry e = entry(QStringLiteral("R&D"), 1);
    // Wide words: more lines than the box holds, each broken at a blank.
    e.beschr = QStringLiteral("MWM ").repeated(63).trimmed();
    Window window({e});
    MainWindow& form = *window.form;
    QCOMPARE(control<DataLabel>(form, "TextNAME2")->text(), QStringLiteral("R&D"));
    QCOMPARE(control<DataLabel>(form, "TextBESCHR")->text(), e.beschr);

    // The ampersand is drawn: the purple ink is as wide as the three characters, centred.
    const QImage image = form.grab().toImage();
    const QRect name = QRect(control<DataLabel>(form, "TextNAME2")->mapTo(&form, QPoint(0, 0)),
                             control<DataLabel>(form, "TextNAME2")->size());
    // The label reaches one pixel past the window, 320 + 257 = 577 against 576, so its box is cut
    // to the image before pixels are read.
    const auto [left, right] = inkColumns(image, name & image.rect(), QColor(128, 0, 128));
    const int width = QFontMetrics(control<DataLabel>(form, "TextNAME2")->font())
                          .horizontalAdvance(QStringLiteral("R&D"));
    // A tolerance of 3 pixels, because side bearings and smoothed edges make the exact ink differ
    // from the advance width.
    QVERIFY2(qAbs((right - left + 1) - width) <= 3, qPrintable(QString::number(right - left)));
    QVERIFY(qAbs((left + right) / 2 - name.center().x()) <= 3);

    // Only the description wraps; it fills its box down to the bottom edge and stops there.
    const QColor text = form.palette().color(QPalette::WindowText);
    const QRect beschr = QRect(control<DataLabel>(form, "TextBESCHR")->mapTo(&form, QPoint(0, 0)),
                               control<DataLabel>(form, "TextBESCHR")->size());
    // The strip covers the lines from bottom - 12 to bottom - 1 of the box; ink in it shows that
    // the text goes on to the lower edge.
    const QRect lastLine(beschr.left(), beschr.bottom() - 12, beschr.width(), 12);
    QVERIFY(inkColumns(image, lastLine, text).first >= 0);
    // The lines between the box and Label1: in Panel3 the box ends at 64 + 193 - 1 = 256 and
    // Label1 begins at 264, so 264 - 256 - 1 = 7 lines must be free of text.
    const QRect belowBox(beschr.left(), beschr.bottom() + 1, beschr.width(),
                         control<QLabel>(form, "Label1")->mapTo(&form, QPoint(0, 0)).y() -
                             beschr.bottom() - 1);
    QCOMPARE(inkColumns(image, belowBox, text).first, -1);
    QCOMPARE(control<DataLabel>(form, "TextBESCHR")->size(), QSize(241, 193));
    for (const DataLabel* label :
         {control<DataLabel>(form, "TextNAME2"), control<DataLabel>(form, "TextDATUM"),
          control<DataLabel>(form, "TextNAME"), control<DataLabel>(form, "TextVERSION"),
          control<DataLabel>(form, "TextAUTOR")})
        QCOMPARE(label->wrapping(), DataLabel::Wrapping::None);
}

void MainWindowTest::filterControls_data()
{
    QTest::addColumn<QStringList>("clicks"); // tab captions or check box names, in turn
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("scrolls");
    QTest::addColumn<int>("viewCount");
    QTest::addColumn<QString>("name");     // of the first entry of the view, now current
    QTest::addColumn<QString>("platform"); // SYSTEM's text

    // With the entries of filterControls, Gamma and Zeta are of category 2, and the first of them
    // becomes current.
    QTest::newRow("Spiele") << QStringList{"Spiele"} << "TYP = '2'" << 1 << 2 << "Gamma"
                            << "Win 95";
    QTest::newRow("Viren-Utilties")
        << QStringList{"Viren-Utilties"} << "TYP = '3'" << 1 << 1 << "Delta"
        << "Dos";
    QTest::newRow("Top 10") << QStringList{"Top 10"} << "TOP = 'true'" << 1 << 2 << "Delta"
                            << "Dos";
    QTest::newRow("Sonstiges") << QStringList{"Sonstiges"} << "TYP = '4'" << 1 << 1 << "Omega"
                               << "Win 3.1";
    // Clicking the selected tab sets no filter: no event follows, and the list stays at Beta,
    // where the test began.
    QTest::newRow("the selected tab again")
        << QStringList{"Anwendungen"} << "TYP = '1'" << 0 << 2 << "Beta"
        << "Win 3.1";
    QTest::newRow("DOS off") << QStringList{"CB_DOS"} << "SYSTEM <> '1' and TYP = '1'" << 1 << 1
                             << "Beta"
                             << "Win 3.1";
    // Each click sets a filter, though the second returns to the first one; hence two events and
    // the first entry again.
    QTest::newRow("DOS off and on again")
        << QStringList{"CB_DOS", "CB_DOS"} << "TYP = '1'" << 2 << 2 << "Alpha"
        << "Dos";
    QTest::newRow("Top 10 without DOS")
        << QStringList{"CB_DOS", "Top 10"} << "SYSTEM <> '1' and TOP = 'true'" << 2 << 0 << ""
        << "";
    QTest::newRow("all boxes off: empty view")
        << QStringList{"CB_DOS", "CB_WIN", "CB_WIN95"}
        << "SYSTEM <> '1' and SYSTEM <> '2' and SYSTEM <> '3' and TYP = '1'" << 3 << 0 << ""
        << "";
    QTest::newRow("Windows off on Spiele")
        << QStringList{"Spiele", "CB_WIN"} << "SYSTEM <> '2' and TYP = '2'" << 2 << 2 << "Gamma"
        << "Win 95";
}

void MainWindowTest::filterControls()
{
    QFETCH(QStringList, clicks);
    QFETCH(QString, filter);
    QFETCH(int, scrolls);
    QFETCH(int, viewCount);
    QFETCH(QString, name);
    QFETCH(QString, platform);

    // The first number is the platform, the second the category (1 by default), and `true` puts
    // the entry in the top ten.
    Window window({entry("Alpha", 1), entry("Beta", 2), entry("Gamma", 3, 2),
                   entry("Delta", 1, 3, true), entry("Omega", 2, 4), entry("Zeta", 1, 2, true)});
    MainWindow& form = *window.form;
    QTest::keyClick(window.list(), Qt::Key_Down); // the reset to the first entry must show
    QSignalSpy scrolled(&form.table(), &CatalogTable::afterScroll);
    for (const QString& click : clicks) {
        // indexOf() gives -1 for a name that is no tab caption, and such a name is taken for a
        // check box.
        const int tab = static_cast<int>(
            control<MultiRowTabControl>(form, "TabControl1")->tabs().indexOf(click));
        if (tab >= 0) {
            QTest::mouseClick(
                control<MultiRowTabControl>(form, "TabControl1"), Qt::LeftButton, {},
                control<MultiRowTabControl>(form, "TabControl1")->tabRect(tab).center());
        } else {
            auto* box = window.find<QCheckBox>(qPrintable(click));
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(7, 8));
        }
    }
    QCOMPARE(form.table().filter(), filter);
    QCOMPARE(scrolled.count(), scrolls);
    QCOMPARE(form.table().viewCount(), viewCount);
    // A new filter makes the first entry current, or leaves -1 when nothing matches; without a new
    // filter the position from the key press remains.
    if (scrolls > 0)
        QCOMPARE(form.table().position(), viewCount > 0 ? 0 : -1);
    QCOMPARE(window.shownName(), viewCount > 0 || scrolls == 0 ? name : QString());
    QCOMPARE(control<QLabel>(form, "SYSTEM")->text(), platform);
    if (scrolls > 0) {
        QCOMPARE(window.top(), 0);
        QCOMPARE(window.list()->panel()->y(), 0);
    }
}

void MainWindowTest::focusOrder()
{
    Window window(numbered(3));
    MainWindow& form = *window.form;
    form.activateWindow();
    // QApplication::focusWidget() is null while no window of the application is active, so the
    // activation is waited for.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(QApplication::focusWidget(), control<QPushButton>(form, "Suchenb"));

    // The order ends with the control that has the focus at the start, so the loop checks one full
    // round.
    const QStringList order{"Endeb",  "TabControl1", "DBCtrlGrid1", "CB_DOS",
                            "CB_WIN", "CB_WIN95",    "Suchenb"};
    for (const QString& name : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), name);
    }
    // The focus stands on the last name by now, so going back starts at the one before it, index 5
    // of 0 to 6, and ends at Endeb.
    for (qsizetype i = order.size() - 2; i >= 0; --i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget()->objectName(), order.at(i));
    }
}

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
