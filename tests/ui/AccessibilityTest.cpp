/*
 * Reads the main window through Qt's accessibility interfaces, as a screen reader would, and
 * compares roles, names, states, geometry and announced events with the widgets. initTestCase()
 * installs the interfaces and the handler record(), which appends each event to the shared list
 * `announced`. init() empties that list before each test, and the event tests empty it again once
 * their window is active, so that they see only what their own focus change or key press caused.
 * Each test that needs a window builds its own MainWindowFixture with a chosen number of entries.
 */
#include "tests/support/MainWindowFixture.h"
#include "tests/support/UnexpectedWarnings.h"
#include "ui/widgets/AccessibleWidgets.h"
#include "ui/widgets/CatalogList.h"
#include "ui/widgets/DataLabel.h"
#include "ui/widgets/MultiRowTabControl.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace {

// An event reduced to what the tests compare. `child` is -1 when the event concerns the object
// itself, otherwise the index of a tab or row within it. The pointer is compared but never
// followed, so an entry may outlive its widget.
struct Announced
{
    QAccessible::Event type;
    QObject* object;
    int child;
    bool operator==(const Announced&) const = default;
};

// Global because Qt takes the update handler as a plain function pointer, which cannot carry a
// reference to a test object.
QList<Announced> announced;

// The event is valid only during the call, so its values are copied out.
void record(QAccessibleEvent* event)
{
    announced.append({event->type(), event->object(), event->child()});
}

// What was announced about `object`; other controls' news (a label's new text) are left out.
QList<Announced> announcedOf(const QObject* object)
{
    QList<Announced> of;
    for (const Announced& a : std::as_const(announced)) {
        if (a.object == object)
            of.append(a);
    }
    return of;
}

// Qt caches the interface of an object and keeps ownership: callers must not delete it. Asking
// twice gives the same pointer, which is why the tests can compare interfaces by address.
QAccessibleInterface* of(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// `count` must not exceed the number of children, because child(i) is used without a null check
// and an index past the end yields null.
QStringList childNames(QAccessibleInterface* parent, int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names.append(parent->child(i)->text(QAccessible::Name));
    return names;
}

// The children of `parent` whose state says they are selected.
QList<int> selectedChildren(QAccessibleInterface* parent, int count)
{
    QList<int> selected;
    for (int i = 0; i < count; ++i) {
        if (parent->child(i)->state().selected)
            selected.append(i);
    }
    return selected;
}

} // namespace

// Lets a role be a column of the test data and be fetched again with QFETCH.
Q_DECLARE_METATYPE(QAccessible::Role)

class AccessibilityTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Has to happen before a widget is first asked for its interface, since Qt keeps the one
        // it made then.
        AccessibleWidgets::install();
        QAccessible::installUpdateHandler(&record);
        // Qt sends events only while an assistive technology listens; a screen reader turns
        // this on through the platform, which a test has to do itself.
        QPlatformAccessibility* platform =
            QGuiApplicationPrivate::platformIntegration()->accessibility();
        QVERIFY(platform);
        platform->setActive(true);
        QVERIFY(QAccessible::isActive());
    }
    void init()
    {
        failOnUnexpectedWarnings();
        // Also drops whatever the previous test announced while its window was being destroyed.
        announced.clear();
    }
    void controls_data();
    void controls();
    void tabs();
    void rows();
    void rowsOfAShortView();
    void currentRowIsAnnounced();
    void selectedTabIsAnnounced();
};

// The row's tag doubles as the object name by which controls() finds the widget, so it cannot be
// reworded freely. An empty name means that the name is not compared, as for the tab control and
// the list.
void AccessibilityTest::controls_data()
{
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("name");

    QTest::newRow("Image1") << QAccessible::Graphic << "Veltrana";
    QTest::newRow("TabControl1") << QAccessible::PageTabList << "";
    QTest::newRow("DBCtrlGrid1") << QAccessible::List << "";
    QTest::newRow("TextNAME2") << QAccessible::StaticText << "Eintrag 1";
    QTest::newRow("TextBESCHR") << QAccessible::StaticText << "Beschreibung 1";
    QTest::newRow("TextDATUM") << QAccessible::StaticText << "eintrag1";
    QTest::newRow("SYSTEM") << QAccessible::StaticText << "Dos";
    QTest::newRow("Label1") << QAccessible::StaticText << "Ausgabe:";
    QTest::newRow("CB_DOS") << QAccessible::CheckBox << "DOS";
    QTest::newRow("CB_WIN") << QAccessible::CheckBox << "Windows";
    QTest::newRow("CB_WIN95") << QAccessible::CheckBox << "Win 95/98";
    QTest::newRow("Suchenb") << QAccessible::Button << "Suchen";
    QTest::newRow("Endeb") << QAccessible::Button << "Ende";
}

void AccessibilityTest::controls()
{
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, name);

    // Three entries with the first one current, which is where the expected "Eintrag 1" and
    // "Beschreibung 1" come from.
    MainWindowFixture window(MainWindowFixture::numbered(3));
    auto* control = window.form->findChild<QWidget*>(QLatin1String(QTest::currentDataTag()));
    QVERIFY(control);
    QAccessibleInterface* iface = of(control);
    QVERIFY(iface && iface->isValid());
    QCOMPARE(iface->role(), role);
    if (!name.isEmpty())
        QCOMPARE(iface->text(QAccessible::Name), name);
    QVERIFY(!iface->state().invisible);
    // Reachable from the window, as a screen reader walks the tree.
    QAccessibleInterface* parent = iface->parent();
    QVERIFY(parent);
    // Checked in both directions: the control names a parent, and that parent must list the
    // control among its children.
    QVERIFY(parent->indexOfChild(iface) >= 0);
}

void AccessibilityTest::tabs()
{
    MainWindowFixture window(MainWindowFixture::numbered(3));
    MultiRowTabControl* control = window.find<MultiRowTabControl>("TabControl1");
    QAccessibleInterface* tabs = of(control);
    const QStringList captions{"Anwendungen", "Spiele", "Viren-Utilties", "Top 10", "Sonstiges"};
    // Only a lower bound, because the controls on the page follow the five tabs as further
    // children.
    QVERIFY(tabs->childCount() >= 5);
    QCOMPARE(childNames(tabs, 5), captions);
    for (int i = 0; i < 5; ++i) {
        QAccessibleInterface* tab = tabs->child(i);
        QCOMPARE(tab->role(), QAccessible::PageTab);
        QCOMPARE(tab->parent(), tabs);
        QCOMPARE(tabs->indexOfChild(tab), i);
        // Accessible rectangles are in screen coordinates while tabRect() is relative to the
        // widget, so the corner is mapped and the size kept.
        QCOMPARE(tab->rect(), QRect(control->mapToGlobal(control->tabRect(i).topLeft()),
                                    control->tabRect(i).size()));
        // Hit testing must lead back to the tab whose centre was asked for.
        QCOMPARE(tabs->childAt(tab->rect().center().x(), tab->rect().center().y()), tab);
    }
    QCOMPARE(selectedChildren(tabs, 5), QList<int>{0});

    // Clicking the fourth tab moves selection and focus together: the selected children go from
    // {0} to {3}, with no trace of the old tab.
    QTest::mouseClick(control, Qt::LeftButton, {}, control->tabRect(3).center());
    QCOMPARE(selectedChildren(tabs, 5), QList<int>{3});
    QVERIFY(tabs->child(3)->state().focused);
    QCOMPARE(tabs->focusChild(), tabs->child(3));

    // The check boxes and the list on the page stay reachable after the tabs.
    QCOMPARE(tabs->indexOfChild(of(window.find<CatalogList>("DBCtrlGrid1"))),
             tabs->childCount() - 1);
    QCOMPARE(tabs->child(tabs->childCount() - 1)->object(),
             window.find<CatalogList>("DBCtrlGrid1"));
}

void AccessibilityTest::rows()
{
    MainWindowFixture window(MainWindowFixture::numbered(9));
    CatalogList* control = window.find<CatalogList>("DBCtrlGrid1");
    QAccessibleInterface* list = of(control);
    // The children are the rows on screen and not the entries of the view: nine entries, but six
    // rows.
    QCOMPARE(list->childCount(), 6);
    QCOMPARE(childNames(list, 6),
             (QStringList{"Eintrag 1, Autor 1, 1.1", "Eintrag 2, Autor 2, 1.2",
                          "Eintrag 3, Autor 3, 1.3", "Eintrag 4, Autor 4, 1.4",
                          "Eintrag 5, Autor 5, 1.5", "Eintrag 6, Autor 6, 1.6"}));
    QCOMPARE(list->child(2)->role(), QAccessible::ListItem);
    QCOMPARE(list->indexOfChild(list->child(4)), 4);
    QCOMPARE(selectedChildren(list, 6), QList<int>{0});
    const QRect third = list->child(2)->rect();
    QCOMPARE(third, QRect(control->mapToGlobal(control->rowRect(2).topLeft()),
                          control->rowRect(2).size()));
    QCOMPARE(list->childAt(third.center().x(), third.center().y()), list->child(2));

    // At the end the rows show the last six entries, the last one selected.
    control->setFocus();
    // With nine entries and six rows the first visible entry is number 9 - 6 + 1 = 4. Child
    // indexes stay tied to the rows, so child 0 now reads "Eintrag 4" and the current entry 9 is
    // child 5.
    QTest::keyClick(control, Qt::Key_End);
    QCOMPARE(list->child(0)->text(QAccessible::Name), QStringLiteral("Eintrag 4, Autor 4, 1.4"));
    QCOMPARE(selectedChildren(list, 6), QList<int>{5});
    QVERIFY(list->child(5)->state().focused);
    QCOMPARE(list->focusChild(), list->child(5));
}

void AccessibilityTest::rowsOfAShortView()
{
    MainWindowFixture window(MainWindowFixture::numbered(2));
    QAccessibleInterface* list = of(window.find<CatalogList>("DBCtrlGrid1"));
    QCOMPARE(list->childCount(), 2);
    // An index past the last entry gives null and not an interface for a blank row.
    QCOMPARE(list->child(2), nullptr);

    // An empty view has no rows to read.
    QTest::mouseClick(window.find<MultiRowTabControl>("TabControl1"), Qt::LeftButton, {},
                      window.find<MultiRowTabControl>("TabControl1")->tabRect(1).center());
    // The interface obtained before the click is asked again, so it has to count the rows afresh
    // on each call.
    QCOMPARE(list->childCount(), 0);
}

void AccessibilityTest::currentRowIsAnnounced()
{
    MainWindowFixture window(MainWindowFixture::numbered(9));
    CatalogList* list = window.find<CatalogList>("DBCtrlGrid1");
    window.form->activateWindow();
    // Activation is asynchronous, and a widget receives the focus only in an active window.
    // Without the wait, setFocus() below might announce nothing.
    QVERIFY(QTest::qWaitForWindowActive(window.form.get()));
    announced.clear();
    list->setFocus();
    // The list, then the row that holds the focus within it.
    QTRY_COMPARE(announcedOf(list),
                 (QList<Announced>{{QAccessible::Focus, list, -1}, {QAccessible::Focus, list, 0}}));
    announced.clear();

    // One step down from row 0 gives two events about row 1, the focus first and then the
    // selection. The lists are compared in order, so swapping them fails.
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(announcedOf(list),
             (QList<Announced>{{QAccessible::Focus, list, 1}, {QAccessible::Selection, list, 1}}));
    // The detail panel's texts tell that they changed.
    QVERIFY(announced.contains(
        Announced{QAccessible::NameChanged, window.find<DataLabel>("TextNAME2"), -1}));
    QVERIFY(announced.contains(
        Announced{QAccessible::NameChanged, window.find<DataLabel>("TextBESCHR"), -1}));
    QCOMPARE(of(window.find<DataLabel>("TextNAME2"))->text(QAccessible::Name),
             QStringLiteral("Eintrag 2"));
    // Without the focus the change is a selection only.
    window.find<QPushButton>("Endeb")->setFocus();
    // Moving the focus away may have announced something itself; only the key press counts here.
    // QTest sends the key straight to the list, which therefore moves from row 1 to row 2 without
    // having the focus.
    announced.clear();
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(announcedOf(list), (QList<Announced>{{QAccessible::Selection, list, 2}}));
}

// The tab control follows the same pattern as the list: gaining the focus announces the control
// (-1) and then its current tab 0, and the Right key announces focus and selection of tab 1.
void AccessibilityTest::selectedTabIsAnnounced()
{
    MainWindowFixture window(MainWindowFixture::numbered(9));
    MultiRowTabControl* tabs = window.find<MultiRowTabControl>("TabControl1");
    window.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.form.get()));
    announced.clear();
    tabs->setFocus();
    QTRY_COMPARE(announcedOf(tabs),
                 (QList<Announced>{{QAccessible::Focus, tabs, -1}, {QAccessible::Focus, tabs, 0}}));
    announced.clear();
    QTest::keyClick(tabs, Qt::Key_Right);
    QCOMPARE(announcedOf(tabs),
             (QList<Announced>{{QAccessible::Focus, tabs, 1}, {QAccessible::Selection, tabs, 1}}));
}

QTEST_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"
