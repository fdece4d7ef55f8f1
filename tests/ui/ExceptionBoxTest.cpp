/*
 * Checks that exceptions thrown under ExceptionBox::guard reach the user as message boxes, one
 * after another, and that messageText ends a message with a full stop where one is due. The text
 * rule is tested as a table of inputs and results. The queueing test raises an exception and plays
 * the user from a timer, which notes each box's text and clicks it away.
 */
#include "ui/ExceptionBox.h"

#include "tests/support/UnexpectedWarnings.h"
#include "ui/ApplicationShell.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <stdexcept>

namespace {

// Boxes are found by object name and visibility, so one that is closed but not yet deleted is not
// counted. The static_cast relies on that name belonging to message boxes only.
QList<QMessageBox*> openBoxes()
{
    QList<QMessageBox*> boxes;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        if (w->objectName() == QLatin1String(ExceptionBox::objectName) && w->isVisible())
            boxes << static_cast<QMessageBox*>(w);
    }
    return boxes;
}

void raise(const char* message)
{
    ExceptionBox::guard([message] { throw std::runtime_error(message); });
}

} // namespace

class ExceptionBoxTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { failOnUnexpectedWarnings(); }

    void exceptionBoxFullStop_data();
    void exceptionBoxFullStop();
    void exceptionsWhileABoxIsOpenFollowOneByOne();
};

void ExceptionBoxTest::exceptionBoxFullStop_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "Datei fehlt"
                            << "Datei fehlt.";
    QTest::newRow("digit") << "E/A-Fehler 21"
                           << "E/A-Fehler 21.";
    QTest::newRow("umlaut") << "Zugriff auf Verzeichnis ungültig"
                            << "Zugriff auf Verzeichnis ungültig.";
    // '/' is 0x2F, directly above '.' at 0x2E, so this row marks the edge: it still gets a full
    // stop, while '-' (0x2D) and ',' (0x2C) leave the text alone.
    QTest::newRow("slash sorts after dot") << "Pfad /"
                                           << "Pfad /.";
    QTest::newRow("full stop") << "Fertig."
                               << "Fertig.";
    QTest::newRow("exclamation mark") << "Nicht gefunden!"
                                      << "Nicht gefunden!";
    QTest::newRow("comma") << "a,"
                           << "a,";
    QTest::newRow("hyphen") << "a-"
                            << "a-";
    QTest::newRow("blank") << "Ende "
                           << "Ende ";
    QTest::newRow("closing bracket") << "(Wert)"
                                     << "(Wert)";
    QTest::newRow("empty") << ""
                           << "";
}

void ExceptionBoxTest::exceptionBoxFullStop()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(ExceptionBox::messageText(message), shown);
}

void ExceptionBoxTest::exceptionsWhileABoxIsOpenFollowOneByOne()
{
    ApplicationShell::setTitle(QStringLiteral("Veltrana"));
    QStringList shown;
    qsizetype mostOpenAtOnce = 0;
    // Runs inside the open box's loop, as any handler of the program would.
    QTimer user;
    connect(&user, &QTimer::timeout, &user, [&] {
        const QList<QMessageBox*> boxes = openBoxes();
        mostOpenAtOnce = std::max(mostOpenAtOnce, boxes.size());
        if (boxes.isEmpty())
            return;
        shown << boxes.first()->text();
        // Only the first box raises more, so both exceptions arrive while it is still open.
        if (shown.size() == 1) {
            raise("Zweiter Fehler");
            raise("Dritter Fehler");
        }
        boxes.first()->findChild<QPushButton*>(QStringLiteral("OK"))->click();
    });
    // The timer keeps firing after the third box, so it also closes the one for the fourth
    // exception.
    user.start(5);

    raise("Erster Fehler");

    // Holds only if the first raise() returns after the boxes of both nested exceptions are done
    // as well.
    QCOMPARE(shown, QStringList({"Erster Fehler.", "Zweiter Fehler.", "Dritter Fehler."}));
    QCOMPARE(mostOpenAtOnce, 1);
    QVERIFY(openBoxes().isEmpty());
    // The next exception gets its box as usual.
    raise("Vierter Fehler");
    QCOMPARE(shown.last(), QStringLiteral("Vierter Fehler."));
}

QTEST_MAIN(ExceptionBoxTest)
#include "ExceptionBoxTest.moc"
