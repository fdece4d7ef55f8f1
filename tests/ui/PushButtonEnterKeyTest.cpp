/*
 * Checks that Enter clicks the focused push button exactly once, also in a window that is not a
 * dialog, while other widgets keep their own handling of the key. One event filter is installed on
 * the application before the first test and stays for all of them. Each test shows a window, waits
 * until it is exposed, sends a key and counts the signals that follow.
 */
#include "ui/PushButtonEnterKey.h"

#include "tests/support/UnexpectedWarnings.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

class PushButtonEnterKeyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Installed on the application, the filter sees the events of every widget in these tests. The
    // application is also its parent and deletes it.
    void initTestCase() { qApp->installEventFilter(new PushButtonEnterKey(qApp)); }
    void init() { failOnUnexpectedWarnings(); }
    void keys_data();
    void keys();
    void autoDefaultButtonClicksOnce();
    void otherWidgetsKeepTheirKeys();
};

namespace {
enum class Button { Plain, Disabled };
} // namespace

// Makes the enum usable as a test data column. The macro has to stand at global scope and before
// addColumn<Button>().
Q_DECLARE_METATYPE(Button)

void PushButtonEnterKeyTest::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<Button>("button");
    QTest::addColumn<int>("clicks");

    const int none = Qt::NoModifier;
    QTest::newRow("Enter") << int(Qt::Key_Return) << none << Button::Plain << 1;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << Button::Plain
                                  << 1;
    QTest::newRow("Space, as before") << int(Qt::Key_Space) << none << Button::Plain << 1;
    QTest::newRow("Ctrl+Enter") << int(Qt::Key_Return) << int(Qt::ControlModifier) << Button::Plain
                                << 0;
    QTest::newRow("Alt+Enter") << int(Qt::Key_Return) << int(Qt::AltModifier) << Button::Plain << 0;
    QTest::newRow("Enter on a disabled button")
        << int(Qt::Key_Return) << none << Button::Disabled << 0;
}

void PushButtonEnterKeyTest::keys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(Button, button);
    QFETCH(int, clicks);

    // A plain widget, not a dialog: here Qt itself does not turn Enter into a button click, so the
    // click has to come from the filter.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* suchen = new QPushButton(QStringLiteral("Suchen"), &window);
    auto* ende = new QPushButton(QStringLiteral("Ende"), &window);
    layout->addWidget(suchen);
    layout->addWidget(ende);
    ende->setEnabled(button != Button::Disabled);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    ende->setFocus();

    QSignalSpy endeClicked(ende, &QPushButton::clicked);
    QSignalSpy suchenClicked(suchen, &QPushButton::clicked);
    // The key is sent straight to the button, since a disabled one cannot hold the focus.
    QTest::keyClick(ende, static_cast<Qt::Key>(key), static_cast<Qt::KeyboardModifiers>(modifiers));
    QCOMPARE(endeClicked.count(), clicks);
    // Enter belongs to the button with the focus, not to the first one in the window.
    QCOMPARE(suchenClicked.count(), 0);
}

void PushButtonEnterKeyTest::autoDefaultButtonClicksOnce()
{
    // A dialog's own buttons take Enter themselves; the key must not click them twice.
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), &dialog);
    layout->addWidget(ok);
    layout->addWidget(cancel);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    cancel->setFocus();
    QSignalSpy cancelClicked(cancel, &QPushButton::clicked);
    QSignalSpy okClicked(ok, &QPushButton::clicked);
    QTest::keyClick(cancel, Qt::Key_Return);
    QCOMPARE(cancelClicked.count(), 1);
    QCOMPARE(okClicked.count(), 0);
}

void PushButtonEnterKeyTest::otherWidgetsKeepTheirKeys()
{
    QLineEdit edit;
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QSignalSpy returnPressed(&edit, &QLineEdit::returnPressed);
    QTest::keyClick(&edit, Qt::Key_Return);
    // The signal comes only if the key reaches the line edit, so a filter that swallowed it would
    // show here.
    QCOMPARE(returnPressed.count(), 1);
}

QTEST_MAIN(PushButtonEnterKeyTest)
#include "PushButtonEnterKeyTest.moc"
