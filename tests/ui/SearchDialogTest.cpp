/*
 * Drives the search dialog through a real main window on a catalog of sixteen entries and checks
 * its layout, its keys, what it keeps while hidden, and which entry a search selects. Search
 * builds both windows, and openDialog() brings the dialog up the way a user does. A search shows
 * in the table's afterScroll signals: none means that nothing moved, and up to four come when the
 * whole catalog is searched. After each search, even a failed one, the table must be filtered
 * again by what the tab and the platform boxes show.
 */
#include "ui/SearchDialog.h"

#include "catalog/CatalogError.h"
#include "catalog/FilterBuilder.h"
#include "platform/CurrentDirectory.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/RecordingStarter.h"
#include "tests/support/UnexpectedWarnings.h"
#include "ui/ApplicationShell.h"
#include "ui/MainWindow.h"
#include "ui/widgets/CatalogList.h"
#include "ui/widgets/DataLabel.h"
#include "ui/widgets/MultiRowTabControl.h"
#include "ui/widgets/RowPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QWindow>

#include <memory>

namespace {

// Height in pixels of one row of the list. It turns a row into a place on the panel, so row 2
// begins at y = 84.
constexpr int rowHeight = 42;

// The author is made from the name, so each entry has a text of its own there.
CatalogEntry entry(const QString& name, int system, int typ, bool top = false)
{
    CatalogEntry e;
    e.name = name;
    e.autor = QStringLiteral("Autor ") + name;
    e.version = QStringLiteral("1.0");
    e.system = system;
    e.typ = typ;
    e.top = top;
    return e;
}

// Six entries of the first category, seven games, one of categories 3 and 4 each and one of a
// category that no tab shows; "Zeichner" and "Notizblock" are of the "Top 10".
QList<CatalogEntry> catalog()
{
    // The order matters, because the tests count positions by it. On the first tab Zeichner is 0,
    // Textmeister 1, Abakus 2, AB 3, ab-Rechner 4 and Übersetzer 5; on the second tab Schach is 0
    // and Go is 3.
    return {
        entry(QStringLiteral("Zeichner"), 1, 1, true),
        entry(QStringLiteral("Textmeister"), 2, 1),
        entry(QStringLiteral("Abakus"), 3, 1),
        entry(QStringLiteral("AB"), 1, 1),
        entry(QStringLiteral("ab-Rechner"), 2, 1),
        entry(QStringLiteral("Übersetzer"), 3, 1),
        entry(QStringLiteral("Schach"), 1, 2),
        entry(QStringLiteral("Dame"), 2, 2),
        entry(QStringLiteral("Halma"), 3, 2),
        entry(QStringLiteral("Go"), 2, 2),
        entry(QStringLiteral("Mikado"), 3, 2),
        entry(QStringLiteral("Mühle"), 2, 2),
        entry(QStringLiteral("Pachisi"), 3, 2),
        entry(QStringLiteral("Virenjäger"), 1, 3),
        entry(QStringLiteral("Notizblock"), 2, 4, true),
        entry(QStringLiteral("Kuriosum"), 1, 7),
    };
}

// Activates a window as a click into it would; the offscreen platform activates no other
// window when a dialog hides. A main window counts as active while its dialog is, and the
// other way round, so the wait is for the window itself.
bool activate(QWidget* window)
{
    window->activateWindow();
    // Activation may come later through the event loop, so this waits, and gives false if the time
    // runs out.
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
}

// The main window with its search dialog, shown, on a catalog of its own.
struct Search : MainWindowFixture
{
    explicit Search(const QList<CatalogEntry>& entries = catalog())
        : MainWindowFixture(entries)
    {}

    // "Suchen" in the main window, and the dialog up with the input.
    void openDialog()
    {
        // The main window has to be active first: after the dialog has been hidden, the offscreen
        // platform leaves no window active by itself. Tests therefore can call this again to
        // reopen the dialog, or while it is still shown.
        QVERIFY(activate(form.get()));
        QTest::mouseClick(control<QPushButton>(*form, "Suchenb"), Qt::LeftButton);
        const QWidget* dialog = searchDialog();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QVERIFY(QTest::qWaitFor([this] { return QApplication::activeWindow() == searchDialog(); }));
    }

    // Clicks the middle of the tab as a user would, so the program's own reaction to the change of
    // tab runs too.
    void clickTab(int index)
    {
        QTest::mouseClick(
            control<MultiRowTabControl>(*form, "TabControl1"), Qt::LeftButton, {},
            control<MultiRowTabControl>(*form, "TabControl1")->tabRect(index).center());
    }

    QString current() const { return table().field(CatalogColumn::Name).asString(); }
    // The row on screen, counted from the first record the list shows. With Go at position 3 and
    // the list beginning at record 1, this gives 2.
    int row() const { return table().position() - list()->visibleSlice().top(); }

    // The filter text that the tab and the boxes stand for.
    QString filterOfControls() const
    {
        // Builds the expected filter from the controls as they stand now, so tests can compare it
        // with the table's filter without spelling the text out.
        FilterState state;
        state.dosChecked = control<QCheckBox>(*form, "CB_DOS")->isChecked();
        state.winChecked = control<QCheckBox>(*form, "CB_WIN")->isChecked();
        state.win95Checked = control<QCheckBox>(*form, "CB_WIN95")->isChecked();
        state.tabIndex = control<MultiRowTabControl>(*form, "TabControl1")->currentIndex();
        return buildFilterText(state);
    }
};

} // namespace

class SearchDialogTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { failOnUnexpectedWarnings(); }
    // A test that failed early may leave a watch for a message box behind, which must not act in
    // the next test.
    void cleanup() { stopModalWatches(); }
    void initTestCase();

    void dialogLayout_data();
    void dialogLayout();
    void dialogProperties();
    void tabOrder();
    void accelerators_data();
    void accelerators();
    void enterAndEsc_data();
    void enterAndEsc();
    void hiddenDialogKeepsItsState_data();
    void hiddenDialogKeepsItsState();
    void placeKeptAfterAMove();
    void suchenWhileShownOnlyRaises();

    void searchSelectsTheEntry_data();
    void searchSelectsTheEntry();
    void errorDuringSearch_data();
    void errorDuringSearch();
};

void SearchDialogTest::initTestCase()
{
    // Layout depends on the fonts; the tests expect the metric-compatible Arial.
    QCOMPARE(QFontInfo(QFont(QStringLiteral("Arial"))).family(), QStringLiteral("Liberation Sans"));
    ApplicationShell::setTitle(QStringLiteral("Veltrana"));
}

// Each row is named after the object name of its control, and dialogLayout() finds the control by
// that name. Renaming a row therefore breaks the lookup.
void SearchDialogTest::dialogLayout_data()
{
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<Qt::FocusPolicy>("focus");

    const Qt::FocusPolicy none = Qt::NoFocus, strong = Qt::StrongFocus;
    // clang-format off
    QTest::newRow("Label1")     << QRect(10, 16, 67, 13)   << "Suchen &nach:"          << none;
    // The empty caption stands for the text in the line, which is empty at the start.
    QTest::newRow("Suchtext")   << QRect(80, 12, 201, 21)  << ""                       << strong;
    QTest::newRow("suche")      << QRect(288, 8, 81, 23)   << "&Suchen"                << strong;
    QTest::newRow("cancel")     << QRect(288, 40, 81, 23)  << "Ab&brechen"             << strong;
    QTest::newRow("AlsWort")    << QRect(8, 48, 97, 17)    << "&Als Wort"              << strong;
    QTest::newRow("GrossKlein") << QRect(8, 72, 137, 17)   << "&Groß-/Kleinschreibung" << strong;
    QTest::newRow("UseFilter")  << QRect(160, 72, 105, 17) << "&Filter verwenden"      << strong;
    // clang-format on
}

void SearchDialogTest::dialogLayout()
{
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);
    QFETCH(Qt::FocusPolicy, focus);

    Search search;
    search.openDialog();
    const QWidget* control =
        search.searchDialog()->findChild<QWidget*>(QLatin1String(QTest::currentDataTag()));
    QVERIFY(control);
    QCOMPARE(control->parentWidget(), search.searchDialog());
    QVERIFY(control->isVisible());
    QCOMPARE(control->geometry(), geometry);
    QCOMPARE(control->focusPolicy(), focus);
    QCOMPARE(control->font(), search.form->font());
    QString text;
    // Check boxes and push buttons both come under QAbstractButton. The texts keep their "&", so
    // this comparison covers the accelerators as well.
    if (const auto* label = qobject_cast<const QLabel*>(control))
        text = label->text();
    else if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        text = edit->text();
    else if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        text = button->text();
    QCOMPARE(text, caption);
    // The whole caption fits beside the indicator.
    if (const auto* box = qobject_cast<const QCheckBox*>(control)) {
        const QStyle* style = box->style();
        // The width needed is the indicator, the gap after it and the caption without its "&",
        // which is not drawn. remove() changes the caption itself, so this has to come after the
        // comparison with the control's text.
        const int needed = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box) +
                           style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box) +
                           box->fontMetrics().horizontalAdvance(caption.remove(u'&'));
        QVERIFY2(needed <= geometry.width(), qPrintable(QString::number(needed)));
    }
}

// Goes through the dialog in two stages, first as created and still hidden, then after its first
// showing. Place, focus and native window can be checked only in the second.
void SearchDialogTest::dialogProperties()
{
    Search search;
    SearchDialog& suchen = *search.searchDialog();
    // Created hidden, a dialog of the main window, never modal.
    QVERIFY(!suchen.isVisible());
    QCOMPARE(suchen.objectName(), QStringLiteral("Suchen"));
    QCOMPARE(suchen.parentWidget(), search.form.get());
    QCOMPARE(search.form->searchDialog(), &suchen);
    QCOMPARE(suchen.windowTitle(), QStringLiteral("Suchen"));
    QVERIFY(!suchen.isModal());
    QCOMPARE(suchen.windowModality(), Qt::NonModal);

    QCOMPARE(suchen.size(), QSize(375, 99));
    // Equal minimum and maximum sizes make the size fixed; the resize at the end of this test
    // shows that it holds.
    QCOMPARE(suchen.minimumSize(), QSize(375, 99));
    QCOMPARE(suchen.maximumSize(), QSize(375, 99));
    const Qt::WindowFlags flags = suchen.windowFlags();
    // The window type shares its bits with other types, so it is compared under the mask and not
    // tested as a single flag.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
    QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowContextHelpButtonHint));
    QCOMPARE(suchen.font(), search.form->font());
    QCOMPARE(suchen.font().pixelSize(), 11);
    QCOMPARE(suchen.palette().color(QPalette::Window),
             QApplication::palette().color(QPalette::Button));

    // Start states.
    QCOMPARE(control<QLineEdit>(suchen, "Suchtext")->text(), QString());
    QVERIFY(!control<QCheckBox>(suchen, "AlsWort")->isChecked());
    QVERIFY(!control<QCheckBox>(suchen, "GrossKlein")->isChecked());
    QVERIFY(control<QCheckBox>(suchen, "UseFilter")->isChecked());
    QVERIFY(control<QPushButton>(suchen, "suche")->isDefault());
    QVERIFY(!control<QPushButton>(suchen, "cancel")->isDefault());
    QCOMPARE(control<QLabel>(suchen, "Label1")->buddy(), control<QLineEdit>(suchen, "Suchtext"));

    // Shown the first time: centred on the screen, above the main window, the text active.
    search.openDialog();
    // On the offscreen platform's 800 x 800 screen: (800 - 375) / 2, (800 - 99) / 2.
    QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 800, 800));
    // Both halves are rounded down: 425 / 2 gives 212 and 701 / 2 gives 350.
    QCOMPARE(suchen.pos(), QPoint(212, 350));
    QCOMPARE(suchen.size(), QSize(375, 99));
    // The native window exists only once the dialog has been shown. Its transient parent is what
    // keeps the dialog above the main window.
    QVERIFY(suchen.windowHandle());
    QCOMPARE(suchen.windowHandle()->transientParent(), search.form->windowHandle());
    QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(suchen, "Suchtext"));
    QVERIFY(search.form->isEnabled()); // the main window stays usable
    // Asks for more than the maximum, so the size has to stay as it was.
    suchen.resize(500, 200);
    QCOMPARE(suchen.size(), QSize(375, 99));
}

void SearchDialogTest::tabOrder()
{
    Search search;
    search.openDialog();
    // Begins with the button after the text, because the text has the focus when the dialog opens.
    // The sixth Tab comes back to the text, which closes the circle.
    const QStringList order{"suche", "cancel", "AlsWort", "GrossKlein", "UseFilter", "Suchtext"};
    for (const QString& name : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), name);
    }
}

void SearchDialogTest::accelerators_data()
{
    QTest::addColumn<int>("key");
    // The control with the focus afterwards: a check box's accelerator moves it there, a button's
    // clicks the button where the focus is.
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("toggled"); // the check box that changed, if any
    QTest::addColumn<bool>("searched");
    QTest::addColumn<bool>("shown");

    QTest::newRow("Alt+N: the search text") << int(Qt::Key_N) << "Suchtext"
                                            << "" << false << true;
    QTest::newRow("Alt+A: Als Wort") << int(Qt::Key_A) << "AlsWort"
                                     << "AlsWort" << false << true;
    QTest::newRow("Alt+G: Groß-/Kleinschreibung") << int(Qt::Key_G) << "GrossKlein"
                                                  << "GrossKlein" << false << true;
    QTest::newRow("Alt+F: Filter verwenden") << int(Qt::Key_F) << "UseFilter"
                                             << "UseFilter" << false << true;
    // The focus stays on "cancel", where the test put it, while the search runs and the dialog
    // remains up.
    QTest::newRow("Alt+S: Suchen") << int(Qt::Key_S) << "cancel"
                                   << "" << true << true;
    // The dialog is hidden afterwards, so the empty focus is not compared.
    QTest::newRow("Alt+B: Abbrechen") << int(Qt::Key_B) << ""
                                      << "" << false << false;
}

void SearchDialogTest::accelerators()
{
    QFETCH(int, key);
    QFETCH(QString, focus);
    QFETCH(QString, toggled);
    QFETCH(bool, searched);
    QFETCH(bool, shown);

    Search search;
    SearchDialog& suchen = *search.searchDialog();
    search.openDialog();
    QTest::keyClicks(control<QLineEdit>(suchen, "Suchtext"), QStringLiteral("ab"));
    // Moving the focus to a button makes each row tell something: Alt+N has to bring it back, the
    // check boxes have to take it, and Alt+S has to leave it here.
    control<QPushButton>(suchen, "cancel")
        ->setFocus(); // away from the text, which Alt+N brings back
    QSignalSpy scrolled(&search.form->table(), &CatalogTable::afterScroll);

    // Sent to the dialog and not to one control, so that the accelerator has to find its target by
    // itself.
    QTest::keyClick(&suchen, static_cast<Qt::Key>(key), Qt::AltModifier);
    // An accelerator clicks its control animated, a moment later.
    if (searched)
        QTRY_COMPARE(scrolled.count(), 1);
    if (!toggled.isEmpty()) {
        auto* box = suchen.findChild<QCheckBox*>(toggled);
        // "UseFilter" starts ticked and the other two start unticked, so a click leaves only
        // "UseFilter" off.
        QTRY_COMPARE(box->isChecked(), toggled != u"UseFilter");
    }
    if (!shown)
        QTRY_VERIFY(!suchen.isVisible());

    QCOMPARE(suchen.isVisible(), shown);
    if (shown)
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    // Checked for the rows without a search too: an accelerator for a check box must not move the
    // table.
    QCOMPARE(scrolled.count(), searched ? 1 : 0);
    // "ab" finds Abakus, the first name in catalog order that begins with it in either case; AB
    // and ab-Rechner come later. Without a search the table stays on its first entry, Zeichner.
    QCOMPARE(search.current(), searched ? QStringLiteral("Abakus") : QStringLiteral("Zeichner"));
    for (const QCheckBox* box :
         {control<QCheckBox>(suchen, "AlsWort"), control<QCheckBox>(suchen, "GrossKlein"),
          control<QCheckBox>(suchen, "UseFilter")}) {
        const bool start = box == control<QCheckBox>(suchen, "UseFilter");
        // Each box must be in its start state except the one named by the row, which must be the
        // opposite. This also catches an accelerator that changes a second box.
        QCOMPARE(box->isChecked(), box->objectName() == toggled ? !start : start);
    }
}

void SearchDialogTest::enterAndEsc_data()
{
    QTest::addColumn<QString>("focus"); // the control with the focus when the key comes
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("searched");
    QTest::addColumn<bool>("shown");

    const int enter = Qt::Key_Return, keypadEnter = Qt::Key_Enter, esc = Qt::Key_Escape;
    QTest::newRow("Enter in the text") << "Suchtext" << enter << true << true;
    QTest::newRow("keypad Enter in the text") << "Suchtext" << keypadEnter << true << true;
    // A check box has no use for Enter, so the key goes on to the default button, "suche".
    QTest::newRow("Enter on a check box") << "AlsWort" << enter << true << true;
    QTest::newRow("Enter on Suchen") << "suche" << enter << true << true;
    // Enter clicks the button that has the focus, here "cancel", and not the default one, so
    // nothing is searched and the dialog hides.
    QTest::newRow("Enter on Abbrechen clicks it") << "cancel" << enter << false << false;
    QTest::newRow("Esc in the text") << "Suchtext" << esc << false << false;
    QTest::newRow("Esc on Suchen") << "suche" << esc << false << false;
}

void SearchDialogTest::enterAndEsc()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(bool, searched);
    QFETCH(bool, shown);

    Search search;
    SearchDialog& suchen = *search.searchDialog();
    search.openDialog();
    QTest::keyClicks(control<QLineEdit>(suchen, "Suchtext"), QStringLiteral("ab"));
    auto* target = suchen.findChild<QWidget*>(focus);
    target->setFocus();
    QSignalSpy scrolled(&search.form->table(), &CatalogTable::afterScroll);
    QSignalSpy cancelled(control<QPushButton>(suchen, "cancel"), &QPushButton::clicked);

    // A real keypad sends its Enter with the keypad modifier, so the test does the same.
    const Qt::KeyboardModifiers modifiers =
        key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
    QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);

    // No waiting is needed here, unlike with the accelerators: these keys have done their work
    // when keyClick() returns.
    QCOMPARE(scrolled.count(), searched ? 1 : 0);
    QCOMPARE(search.current(), searched ? QStringLiteral("Abakus") : QStringLiteral("Zeichner"));
    QCOMPARE(suchen.isVisible(), shown);
    // Each row that hides the dialog does it by exactly one click of "cancel", and the others by
    // none.
    QCOMPARE(cancelled.count(), shown ? 0 : 1); // Esc, too, is the cancel button's click
}

void SearchDialogTest::hiddenDialogKeepsItsState_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Abbrechen") << "cancel";
    QTest::newRow("Esc") << "Esc";
    QTest::newRow("close box") << "close";
}

// Leaves one box ticked that starts off and one unticked that starts on, so a dialog reset to its
// start state on reopening would fail on both. "GrossKlein" is not touched and has to stay off.
void SearchDialogTest::hiddenDialogKeepsItsState()
{
    QFETCH(QString, how);
    Search search;
    SearchDialog& suchen = *search.searchDialog();
    search.openDialog();
    QTest::keyClicks(control<QLineEdit>(suchen, "Suchtext"), QStringLiteral("Schach"));
    QTest::mouseClick(control<QCheckBox>(suchen, "AlsWort"), Qt::LeftButton);
    QTest::mouseClick(control<QCheckBox>(suchen, "UseFilter"), Qt::LeftButton);

    if (how == u"cancel")
        QTest::mouseClick(control<QPushButton>(suchen, "cancel"), Qt::LeftButton);
    else if (how == u"Esc")
        QTest::keyClick(control<QCheckBox>(suchen, "UseFilter"), Qt::Key_Escape);
    else
        QVERIFY(suchen.close());
    QVERIFY(!suchen.isVisible());
    QVERIFY(search.searchDialog()); // hidden, not destroyed
    QVERIFY(search.form->isVisible());

    search.openDialog();
    QCOMPARE(control<QLineEdit>(suchen, "Suchtext")->text(), QStringLiteral("Schach"));
    // On reopening, the old text comes back fully selected, which is why the typing below replaces
    // it instead of adding to it.
    QCOMPARE(control<QLineEdit>(suchen, "Suchtext")->selectedText(), QStringLiteral("Schach"));
    QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(suchen, "Suchtext"));
    QVERIFY(control<QCheckBox>(suchen, "AlsWort")->isChecked());
    QVERIFY(!control<QCheckBox>(suchen, "GrossKlein")->isChecked());
    QVERIFY(!control<QCheckBox>(suchen, "UseFilter")->isChecked());
    // Typing replaces the last text.
    QTest::keyClicks(control<QLineEdit>(suchen, "Suchtext"), QStringLiteral("Go"));
    QCOMPARE(control<QLineEdit>(suchen, "Suchtext")->text(), QStringLiteral("Go"));
}

void SearchDialogTest::placeKeptAfterAMove()
{
    Search search;
    SearchDialog& suchen = *search.searchDialog();
    search.openDialog();
    // From its centred place at 212,350 the dialog goes to 62,470, still wholly on the 800 x 800
    // screen. Centring again on the second showing would take it back.
    const QPoint moved = suchen.pos() + QPoint(-150, 120);
    suchen.move(moved);
    QTest::mouseClick(control<QPushButton>(suchen, "cancel"), Qt::LeftButton);
    search.openDialog();
    QCOMPARE(suchen.pos(), moved);
}

void SearchDialogTest::suchenWhileShownOnlyRaises()
{
    Search search;
    SearchDialog& suchen = *search.searchDialog();
    search.openDialog();
    QTest::keyClicks(control<QLineEdit>(suchen, "Suchtext"), QStringLiteral("Schach"));
    // Puts the cursor inside the word with nothing selected. Had the dialog treated the second
    // "Suchen" as a new opening, the whole text would be selected and the cursor moved.
    control<QLineEdit>(suchen, "Suchtext")->setCursorPosition(2);
    search.openDialog(); // "Suchen" again: to the front, the text left as it was
    QCOMPARE(control<QLineEdit>(suchen, "Suchtext")->selectedText(), QString());
    QCOMPARE(control<QLineEdit>(suchen, "Suchtext")->cursorPosition(), 2);
    QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(suchen, "Suchtext"));
}

namespace {
// The three check boxes of the dialog as one value, so that a row of test data can name a
// combination.
struct Options
{
    bool alsWort;
    bool grossKlein;
    bool useFilter;
};
// The same states the dialog starts with: only the filter box ticked.
const Options defaults{false, false, true};
const Options alsWort{true, false, true};
const Options grossKlein{false, true, true};
const Options wordAndCase{true, true, true};
const Options wholeCatalog{false, false, false};
const Options wholeCatalogWord{true, false, false};
const Options wholeCatalogCase{false, true, false};
} // namespace

// Lets the struct serve as a data column. It has to stand outside the unnamed namespace and before
// addColumn<Options>().
Q_DECLARE_METATYPE(Options)

void SearchDialogTest::searchSelectsTheEntry_data()
{
    QTest::addColumn<Options>("options");
    QTest::addColumn<int>("startTab");
    QTest::addColumn<QString>("boxOff"); // a platform box unticked before the search
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("current");
    QTest::addColumn<int>("row");      // of the list that shows the current entry
    QTest::addColumn<int>("scrolled"); // AfterScroll events of the search

    // Before each search the second entry of the start view is selected, so that a return to
    // the first one shows.
    const auto row = [](const char* name) -> QTestData& { return QTest::newRow(name); };
    // clang-format off
    row("ab: begins with it, any case")          << defaults         << 0 << "" << "ab"      << 0 << "Abakus"      << 2 << 1;
    // AB matches although "ab" was typed, since only the length has to agree here and not the
    // case. Abakus comes earlier but is longer.
    row("ab, Als Wort: the whole name")          << alsWort          << 0 << "" << "ab"      << 0 << "AB"          << 3 << 1;
    // With the case observed, Abakus and AB are passed over, and the first name that begins with a
    // small "ab" is at position 4.
    row("ab, Groß-/Klein: not AB...")            << grossKlein       << 0 << "" << "ab"      << 0 << "ab-Rechner"  << 4 << 1;
    // Nothing is called exactly "ab", so the table does not move at all and the second entry stays
    // current.
    row("ab, Als Wort and Groß-/Klein: nothing") << wordAndCase      << 0 << "" << "ab"      << 0 << "Textmeister" << 1 << 0;
    row("umlauts fold like other letters")       << defaults         << 0 << "" << "üBER"    << 0 << "Übersetzer"  << 5 << 1;
    row("the text as typed: a leading blank")    << defaults         << 0 << "" << " Abakus" << 0 << "Textmeister" << 1 << 0;
    // Schach is in the catalog but under the second tab. With the filter in use the search stays
    // within the first tab and finds nothing.
    row("filter: only under another tab")        << defaults         << 0 << "" << "Schach"  << 0 << "Textmeister" << 1 << 0;
    // The four moves are filtering switched off, the search through the whole catalog, filtering
    // switched on under the new tab, and the search again within that view. Go is at position 3
    // but in row 2, so the list begins at record 1.
    row("whole: category 2, in the third row")   << wholeCatalog     << 0 << "" << "go"      << 1 << "Go"          << 2 << 4;
    row("whole: category 3")                     << wholeCatalog     << 0 << "" << "viren"   << 2 << "Virenjäger"  << 0 << 4;
    // The "Top 10" tab has index 3, so category 4 is at index 4, while categories 1 to 3 are at
    // one less than their number. Notizblock is also in the "Top 10", yet the search goes to the
    // tab of its category.
    row("whole: category 4 from Top 10, TOP")    << wholeCatalog     << 3 << "" << "notiz"   << 4 << "Notizblock"  << 0 << 4;
    row("whole: category 1 from Top 10")         << wholeCatalog     << 3 << "" << "zeich"   << 0 << "Zeichner"    << 0 << 4;
    // Schach is found in the whole catalog and its tab is chosen, but the unticked box keeps it
    // out of the view. The last search finds nothing there, so there are three moves and the first
    // game still shown, Dame, is current.
    row("whole: hidden by its platform box")     << wholeCatalog     << 0 << "CB_DOS" << "schach" << 1 << "Dame"   << 0 << 3;
    // Two moves only, filtering off and on again. The tab stays, and the view starts at its first
    // entry instead of the second, which was selected before.
    row("whole: nothing found")                  << wholeCatalog     << 1 << "" << "xyz"     << 1 << "Schach"      << 0 << 2;
    // The entry is found, which makes the third move, but with no tab to show it the old tab stays
    // and its first entry is current.
    row("whole: category no tab shows")          << wholeCatalog     << 1 << "" << "kurios"  << 1 << "Schach"      << 0 << 3;
    // The second search, within the view, must heed "Als Wort" as well. Without it, that search
    // would stop at Abakus in row 2 instead of AB in row 3.
    row("whole: both searches whole name")       << wholeCatalogWord << 1 << "" << "ab"      << 0 << "AB"          << 3 << 4;
    // The same for the letter case: a second search that ignored it would stop at Abakus, before
    // ab-Rechner.
    row("whole: both searches letter case")      << wholeCatalogCase << 1 << "" << "ab"      << 0 << "ab-Rechner"  << 4 << 4;
    // clang-format on
}

void SearchDialogTest::searchSelectsTheEntry()
{
    QFETCH(Options, options);
    QFETCH(int, startTab);
    QFETCH(QString, boxOff);
    QFETCH(QString, text);
    QFETCH(int, tab);
    QFETCH(QString, current);
    QFETCH(int, row);
    QFETCH(int, scrolled);

    Search search;
    MainWindow& form = *search.form;
    SearchDialog& suchen = *search.searchDialog();
    // The first tab is already chosen at the start, so only the others are clicked.
    if (startTab != 0)
        search.clickTab(startTab);
    if (!boxOff.isEmpty())
        QTest::mouseClick(form.findChild<QCheckBox*>(boxOff), Qt::LeftButton, {}, QPoint(7, 8));
    // The second entry is made current through the list, and the next line makes sure of it. Each
    // view used here has at least two entries, even the "Top 10" with its two.
    QTest::keyClick(search.list(), Qt::Key_Down);
    QCOMPARE(form.table().position(), 1);

    search.openDialog();
    control<QLineEdit>(suchen, "Suchtext")->setText(text);
    control<QCheckBox>(suchen, "AlsWort")->setChecked(options.alsWort);
    control<QCheckBox>(suchen, "GrossKlein")->setChecked(options.grossKlein);
    control<QCheckBox>(suchen, "UseFilter")->setChecked(options.useFilter);

    // At every move the list shows the current record; its input is off while filtering is.
    QList<bool> listInput;
    QList<bool> listFollows;
    // Connected only after the setup, so that the moves made by the tab, the box and the Down key
    // are not counted. At each move it notes whether the list takes input and whether it already
    // shows the table's current record.
    connect(&form.table(), &CatalogTable::afterScroll, this, [&] {
        listInput << search.list()->isEnabled();
        listFollows << (search.list()->visibleSlice().current() == form.table().position());
    });
    QSignalSpy reset(&form.table(), &CatalogTable::viewReset);
    QTest::mouseClick(control<QPushButton>(suchen, "suche"), Qt::LeftButton);

    QCOMPARE(control<MultiRowTabControl>(form, "TabControl1")->currentIndex(), tab);
    QCOMPARE(search.current(), current);
    QCOMPARE(control<DataLabel>(form, "TextNAME2")->text(), current);
    QCOMPARE(search.row(), row);
    // The panel that marks the current row has to be where the row is, for example at y = 126 for
    // row 3.
    QCOMPARE(search.list()->panel()->y(), row * rowHeight);
    QCOMPARE(listInput.size(), scrolled);
    // Within the view the list takes input at every move. In a search of the whole catalog it is
    // off at every one of them, including the last, within the new view.
    QCOMPARE(listInput, QList<bool>(scrolled, options.useFilter));
    QCOMPARE(listFollows, QList<bool>(scrolled, true));
    // A search within the view switches nothing: the view is never read anew.
    if (options.useFilter)
        QCOMPARE(reset.count(), 0);

    // Afterwards: filtering on, the view that the tab and the boxes stand for, the list
    // taking input, the dialog still up.
    QVERIFY(form.table().isFiltered());
    // Compares the table with the controls and not with a fixed text, so it also holds for rows
    // that change the tab or untick a box.
    QCOMPARE(form.table().filter(), search.filterOfControls());
    QVERIFY(search.list()->isEnabled());
    QVERIFY(suchen.isVisible());
}

void SearchDialogTest::errorDuringSearch_data()
{
    QTest::addColumn<int>("failingMove"); // the move of the table that raises; 0: none
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("current");

    // The same search without an error, four moves that end on Go. The other rows stop it at one
    // of these moves.
    QTest::newRow("no error") << 0 << 1 << "Go";
    // Fails before anything is found, so the tab stays at 0, and once filtering is back the first
    // entry is current.
    QTest::newRow("switching filtering off") << 1 << 0 << "Zeichner";
    QTest::newRow("the first key search") << 2 << 0 << "Zeichner";
    // The tab has already changed when this move fails. The search within the view does not come
    // to pass, so its first game, Schach, stays current.
    QTest::newRow("switching filtering on") << 3 << 1 << "Schach";
    // The signal comes after the move, so Go is already current when the error is raised.
    QTest::newRow("the key search within the view") << 4 << 1 << "Go";
}

void SearchDialogTest::errorDuringSearch()
{
    QFETCH(int, failingMove);
    QFETCH(int, tab);
    QFETCH(QString, current);

    Search search;
    MainWindow& form = *search.form;
    SearchDialog& suchen = *search.searchDialog();
    search.openDialog();
    // The user left the main window with the list focused and now searches from the dialog.
    search.list()->setFocus();
    // This is the focus the main window remembers while the dialog is active. The list is disabled
    // during the search, which would take its focus away, so the test also asks for it afterwards.
    QCOMPARE(form.focusWidget(), search.list());
    QTest::keyClicks(control<QLineEdit>(suchen, "Suchtext"), QStringLiteral("go"));
    control<QCheckBox>(suchen, "UseFilter")->setChecked(false);

    int moves = 0;
    connect(&form.table(), &CatalogTable::afterScroll, this, [&] {
        // Counting starts at 1, so a failingMove of 0 never matches. The test for equality raises
        // only once, and moves made while the view is restored go through.
        if (++moves == failingMove)
            throw CatalogError("Lesefehler in programm.DBF");
    });
    QString reported;
    // No watch is set for the row without an error, since no message box is expected there.
    if (failingMove > 0) {
        onNextModal([&](QWidget* box) {
            reported = static_cast<QMessageBox*>(box)->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
    }
    // Enter in the text clicks the default button. Where a move fails, the message box comes up
    // and is closed before this call returns.
    QTest::keyClick(control<QLineEdit>(suchen, "Suchtext"), Qt::Key_Return);

    // The message shown is the error's own text with a full stop added.
    QCOMPARE(reported, failingMove > 0 ? QStringLiteral("Lesefehler in programm.DBF.") : QString());
    QVERIFY(suchen.isVisible());
    // From here on each row expects the same state, whichever move failed: filtered, in step with
    // the controls, and the list enabled with its focus.
    QVERIFY(form.table().isFiltered());
    QCOMPARE(control<MultiRowTabControl>(form, "TabControl1")->currentIndex(), tab);
    QCOMPARE(form.table().filter(), search.filterOfControls());
    QCOMPARE(search.current(), current);
    QVERIFY(search.list()->isEnabled());
    QCOMPARE(form.focusWidget(), search.list());

    // The list takes clicks and keys again.
    QVERIFY(activate(&form));
    // Once the main window is active again, the remembered focus becomes the real one, so the keys
    // below reach the list.
    QCOMPARE(QApplication::focusWidget(), search.list());
    QTest::keyClick(search.list(), Qt::Key_Home);
    QCOMPARE(form.table().position(), 0);
    // y = 2 * 42 + 20 = 104 falls within row 2, which covers 84 to 125. After Home the list begins
    // at record 0, so the row is also the position.
    QTest::mouseClick(search.list(), Qt::LeftButton, {}, QPoint(150, 2 * rowHeight + 20));
    QCOMPARE(form.table().position(), 2);
    QTest::keyClick(search.list(), Qt::Key_Down);
    QCOMPARE(form.table().position(), 3);
}

QTEST_MAIN(SearchDialogTest)
#include "SearchDialogTest.moc"
