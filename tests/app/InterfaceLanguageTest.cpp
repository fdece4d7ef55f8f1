/*
 * Checks which language the interface takes for a given locale, in two ways. choice() passes lists
 * of language names straight to InterfaceLanguage::choose(), so its result does not depend on the
 * machine's locale. visibleTexts() starts the driver program with a prepared environment and
 * compares the lines it prints, which covers the path from the environment to the texts of the
 * windows. Both slots take their rows from the _data slot of the same name.
 */
#include "app/InterfaceLanguage.h"

#include <QProcess>
#include <QTest>

class InterfaceLanguageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void choice_data();
    void choice();

    void visibleTexts_data();
    void visibleTexts();
};

using Language = InterfaceLanguage::Language;

void InterfaceLanguageTest::choice_data()
{
    QTest::addColumn<QStringList>("uiLanguages");
    QTest::addColumn<Language>("expected");

    // As QLocale::uiLanguages() gives them for LANG, LANGUAGE and LC_MESSAGES.
    QTest::newRow("de_DE") << QStringList{"de-DE", "de-Latn-DE", "de"} << Language::German;
    QTest::newRow("en_US") << QStringList{"en-US", "en-Latn-US", "en"} << Language::English;
    // This list has no plain "en", so English has to be recognised from "en-GB" alone.
    QTest::newRow("en_GB") << QStringList{"en-GB", "en-Latn-GB"} << Language::English;
    // Neither German nor English is named here, so German is the fallback, as for French and for
    // the empty list.
    QTest::newRow("C") << QStringList{"C"} << Language::German;
    QTest::newRow("fr_FR") << QStringList{"fr-FR", "fr-Latn-FR", "fr"} << Language::German;
    QTest::newRow("nothing") << QStringList{} << Language::German;
    // LANGUAGE lists several; the first one we speak counts.
    QTest::newRow("fr:en") << QStringList{"fr", "fr-FR", "en", "en-US"} << Language::English;
    // English is in this list too, but German stands before it.
    QTest::newRow("de:en") << QStringList{"de", "de-DE", "en", "en-US"} << Language::German;
}

void InterfaceLanguageTest::choice()
{
    QFETCH(QStringList, uiLanguages);
    QFETCH(Language, expected);
    QCOMPARE(InterfaceLanguage::choose(uiLanguages), expected);
}

void InterfaceLanguageTest::visibleTexts_data()
{
    QTest::addColumn<QStringList>("environment");
    // The driver's whole output, one entry for each line and in the order it prints them.
    QTest::addColumn<QStringList>("expected");

    // The catalog's data ("name") never changes; the German texts are those the program has
    // always shown, Qt's own ones included.
    const QStringList german{"tab1=Anwendungen",
                             "tab3=Viren-Utilties",
                             "search=Suchen",
                             "name=Eintrag 1",
                             "dialog=Suchen",
                             "cancel=Ab&brechen",
                             "undo=&Rückgängig\tStrg+Z",
                             "selectAll=Alles auswählen\tStrg+A",
                             "error=Fehler",
                             "yes=&Ja",
                             "qtCancel=Abbrechen",
                             "noSpace=Im Zwischenspeicher /cache ist nicht genug Platz frei: Zum "
                             "Kopieren aus dem Abbild werden 1,5 MB gebraucht, frei sind 1,0 MB."};
    // The driver passes 1536 * 1024 and 1024 * 1024 bytes, which are 1.5 and 1.0 MB; the decimal
    // sign follows the language as well.
    const QStringList english{"tab1=Applications",
                              "tab3=Antivirus Tools",
                              "search=Search",
                              "name=Eintrag 1",
                              "dialog=Search",
                              "cancel=&Cancel",
                              "undo=&Undo\tCtrl+Z",
                              "selectAll=Select All\tCtrl+A",
                              "error=Error",
                              "yes=&Yes",
                              "qtCancel=Cancel",
                              "noSpace=There is not enough free space in the cache /cache: copying "
                              "from the image needs 1.5 MB, but only 1.0 MB is free."};

    // None of these locales needs to be generated on the machine: Qt takes the names from the
    // environment as they are.
    QTest::newRow("de_DE.UTF-8") << QStringList{"LANG=de_DE.UTF-8"} << german;
    QTest::newRow("en_US.UTF-8") << QStringList{"LANG=en_US.UTF-8"} << english;
    // Qt's own texts have to be German here too, though the locale does not ask for German.
    QTest::newRow("C") << QStringList{"LANG=C"} << german;
    QTest::newRow("fr_FR.UTF-8") << QStringList{"LANG=fr_FR.UTF-8"} << german;
    QTest::newRow("LANGUAGE=en over de_DE.UTF-8")
        << QStringList{"LANG=de_DE.UTF-8", "LANGUAGE=en"} << english;
}

void InterfaceLanguageTest::visibleTexts()
{
    QFETCH(QStringList, environment);
    QFETCH(QStringList, expected);

    // The inherited locale variables have to go first: an LC_ALL from the caller's shell would
    // outrank the LANG of the row.
    QProcessEnvironment processEnvironment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
        processEnvironment.remove(QLatin1String(name));
    // Splits at the first '=' only: "LANG=C" gives the name "LANG" and the value "C", and a
    // further '=' would stay in the value.
    for (const QString& assignment : std::as_const(environment))
        processEnvironment.insert(assignment.section(u'=', 0, 0), assignment.section(u'=', 1));
    processEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    QProcess driver;
    driver.setProcessEnvironment(processEnvironment);
    driver.start(QStringLiteral(INTERFACE_LANGUAGE_DRIVER), {});
    // Also false when the driver could not be started.
    QVERIFY(driver.waitForFinished(60000));
    QCOMPARE(driver.exitStatus(), QProcess::NormalExit);
    QCOMPARE(driver.exitCode(), 0);
    // Without SkipEmptyParts the line end after the last text would add an empty entry.
    const QStringList lines =
        QString::fromUtf8(driver.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines, expected);
}

// The widgets live in the driver's process, so the test itself needs no GUI application.
QTEST_GUILESS_MAIN(InterfaceLanguageTest)
#include "InterfaceLanguageTest.moc"
