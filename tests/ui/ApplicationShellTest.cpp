/*
 * Checks what becomes of a request to end the application that arrives before the main loop, while
 * a message box is open, or from a handler inside the loop. endRequest() plays the moment named by
 * the data row and writes each step to a log, which is compared as a whole at the end, so both a
 * missing step and a wrong order fail. The pending request belongs to the application and not to a
 * test, so cleanup() consumes what is left of it.
 */
#include "ui/ApplicationShell.h"

#include "tests/support/ModalDialogs.h"
#include "tests/support/UnexpectedWarnings.h"

#include <QMessageBox>
#include <QTest>
#include <QTimer>

class ApplicationShellTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { failOnUnexpectedWarnings(); }
    void cleanup();

    void endRequest_data();
    void endRequest();
};

void ApplicationShellTest::cleanup()
{
    stopModalWatches();
    // A request left over would answer the next row's box or end its loop at once.
    consumeEndRequest();
}

void ApplicationShellTest::endRequest_data()
{
    QTest::addColumn<QString>("when");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("during start-up")
        << "start-up"
        << QStringList{"request", "box: no answer, not shown", "window shown", "loop ended"};
    QTest::newRow("while a box is open in the loop")
        << "in box" << QStringList{"window shown",
                                   "box up",
                                   "request",
                                   "box: no answer, hidden",
                                   "second box: no answer, not shown",
                                   "loop ended"};
    QTest::newRow("from a handler")
        << "handler" << QStringList{"window shown", "request", "handler finished", "loop ended"};
    // The request is used up by ending the loop, so a box shown afterwards must wait for a real
    // answer.
    QTest::newRow("consumed after the loop")
        << "after loop"
        << QStringList{"window shown", "request", "loop ended", "box up", "box: answered"};
}

void ApplicationShellTest::endRequest()
{
    QFETCH(QString, when);
    QFETCH(QStringList, expected);
    QStringList log;

    // execModal returns the -1 passed here when the box got no answer; the OK button yields a
    // positive value. "hidden" and "not shown" are told apart by the log: only the box named
    // "box", after "box up" was logged, counts as having been open.
    auto showBox = [&log](const QString& name) {
        QMessageBox box;
        box.addButton(QMessageBox::Ok);
        const int answer = ApplicationShell::execModal(box, -1);
        if (answer != -1)
            log << name + QStringLiteral(": answered");
        else
            log << name + (box.isVisible() ? QStringLiteral(": no answer, still shown")
                           : log.contains(QStringLiteral("box up")) && name == u"box"
                               ? QStringLiteral(": no answer, hidden")
                               : QStringLiteral(": no answer, not shown"));
    };

    // Logs the moment runMainLoop shows the window. A local struct cannot use the surrounding
    // variables, so it needs the pointer, which must be set before the window is shown.
    struct ShowWatcher : QWidget
    {
        QStringList* log = nullptr;
        void showEvent(QShowEvent*) override { *log << QStringLiteral("window shown"); }
    } window;
    window.log = &log;

    if (when == u"start-up") {
        log << QStringLiteral("request");
        ApplicationShell::requestEnd();
        showBox(QStringLiteral("box"));
    } else if (when == u"in box") {
        // Runs only once runMainLoop processes events. Capturing by reference is fine because the
        // loop returns before the locals go away.
        QTimer::singleShot(0, [&] {
            // Prepared before showBox, which blocks until its box is gone.
            onNextModal([&](QWidget*) {
                log << QStringLiteral("request");
                ApplicationShell::requestEnd();
            });
            log << QStringLiteral("box up");
            showBox(QStringLiteral("box"));
            showBox(QStringLiteral("second box"));
        });
    } else {
        // Serves both "handler" and "after loop". The handler must run to its end although the
        // request was made halfway through it.
        QTimer::singleShot(0, [&] {
            log << QStringLiteral("request");
            ApplicationShell::requestEnd();
            if (when == u"handler")
                log << QStringLiteral("handler finished");
        });
    }

    ApplicationShell::runMainLoop(window);
    log << QStringLiteral("loop ended");
    QVERIFY(!ApplicationShell::isEndPending());

    if (when == u"after loop") {
        onNextModal([](QWidget* box) { QTest::keyClick(box, Qt::Key_Return); });
        log << QStringLiteral("box up");
        showBox(QStringLiteral("box"));
    }
    QCOMPARE(log, expected);
}

QTEST_MAIN(ApplicationShellTest)
#include "ApplicationShellTest.moc"
