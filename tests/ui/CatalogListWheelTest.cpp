/*
 * Sends wheel events to the catalog list or to its scroll bar and checks the current record, the
 * first visible row and the number of afterScroll signals. Each case starts from the same state:
 * 20 entries, record 3 current, row 0 on top and the focus on another control. The data rows give
 * the turns as a list of angles, where 120 makes one notch, so that parts of a notch and changes
 * of direction can be played one event at a time.
 */
#include "tests/support/MainWindowFixture.h"
#include "tests/support/UnexpectedWarnings.h"
#include "ui/widgets/CatalogList.h"
#include "ui/widgets/DataLabel.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

class CatalogListWheelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { failOnUnexpectedWarnings(); }
    void wheel_data();
    void wheel();
};

namespace {
enum class Over { Rows, ScrollBar };

// The event goes straight to the widget, aimed at its centre, and is handled before sendEvent
// returns. The pixel delta is left empty, so only the angle counts.
void turn(QWidget* widget, int angle)
{
    const QPointF pos(widget->width() / 2.0, widget->height() / 2.0);
    QWheelEvent event(pos, widget->mapToGlobal(pos), QPoint(), QPoint(0, angle), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}
} // namespace

Q_DECLARE_METATYPE(Over)

void CatalogListWheelTest::wheel_data()
{
    QTest::addColumn<Over>("over");
    QTest::addColumn<QList<int>>("angles"); // eighths of a degree; negative turns towards the user
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("moves"); // AfterScroll events

    using A = QList<int>;
    const Over rows = Over::Rows;
    const Over bar = Over::ScrollBar;
    QTest::newRow("a notch down") << rows << A{-120} << 4 << 0 << 1;
    QTest::newRow("a notch up") << rows << A{120} << 2 << 0 << 1;
    // Both steps are taken for one event: the record goes from 3 to 5 with a single signal.
    QTest::newRow("two notches at once") << rows << A{-240} << 5 << 0 << 1;
    // Records 4 and 5 still fit below top row 0; record 6 does not, so the top becomes 1.
    QTest::newRow("down past the bottom row scrolls one row")
        << rows << A{-120, -120, -120} << 6 << 1 << 3;
    QTest::newRow("fine steps add up to a notch") << rows << A{-40, -40, -40} << 4 << 0 << 1;
    QTest::newRow("less than a notch") << rows << A{-100} << 3 << 0 << 0;
    // Turning back by 30 discards the -100 gathered so far, and the next -100 is short of a notch
    // again. Plain adding would give -170 and move one record.
    QTest::newRow("turning back drops the part") << rows << A{-100, 30, -100} << 3 << 0 << 0;
    QTest::newRow("over the scroll bar") << bar << A{-120} << 4 << 0 << 1;
    QTest::newRow("over the scroll bar, up") << bar << A{120, 120} << 1 << 0 << 2;
}

void CatalogListWheelTest::wheel()
{
    QFETCH(Over, over);
    QFETCH(QList<int>, angles);
    QFETCH(int, position);
    QFETCH(int, top);
    QFETCH(int, moves);

    MainWindowFixture window(MainWindowFixture::numbered(20));
    MainWindow& form = *window.form;
    CatalogList* list = control<CatalogList>(form, "DBCtrlGrid1");
    // Three steps down from record 0 leave room to turn both ways without reaching the first
    // record.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(list, Qt::Key_Down);
    control<QPushButton>(form, "Endeb")->setFocus();
    // Created after the key presses, so their signals are not counted.
    QSignalSpy scrolled(&form.table(), &CatalogTable::afterScroll);

    QWidget* target = over == Over::Rows ? static_cast<QWidget*>(list) : list->scrollBar();
    for (int angle : angles)
        turn(target, angle);
    QCOMPARE(form.table().position(), position);
    QCOMPARE(list->visibleSlice().top(), top);
    QCOMPARE(scrolled.count(), moves);
    // Positions count from 0 and entries from 1: at position 4 the panel shows "Eintrag 5".
    QCOMPARE(control<DataLabel>(form, "TextNAME2")->text(),
             QStringLiteral("Eintrag %1").arg(position + 1));
    // The value is the same for all the end positions tested, 1 to 6, so it must not be read as a
    // record number.
    QCOMPARE(list->scrollBar()->value(), 2); // neither at the beginning nor at the end
    // The wheel moves the records only: the focus stays where it was.
    QVERIFY(control<QPushButton>(form, "Endeb")->hasFocus());
}

QTEST_MAIN(CatalogListWheelTest)
#include "CatalogListWheelTest.moc"
