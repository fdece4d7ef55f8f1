#include "ui/ExceptionBox.h"

#include "tests/support/UnexpectedWarnings.h"

#include <QTest>

class ExceptionBoxTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { failOnUnexpectedWarnings(); }

    void exceptionBoxFullStop_data();
    void exceptionBoxFullStop();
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

QTEST_MAIN(ExceptionBoxTest)
#include "ExceptionBoxTest.moc"
