/*
 * Opens the catalog through CatalogStartup on a fake disc and checks which boxes appear, which
 * program is started and what the result says. With no catalog on the disc the user is asked
 * whether to install the database engine, and failureDialogue() plays each way of leaving that
 * question. The other two tests cover the paths where no box may appear. open() does not return
 * while a box is up, so each test prepares its reaction with onNextModal first. The starter and
 * the current directory are shared by the tests, hence the resetting in init() and cleanup().
 */
#include "ui/CatalogStartup.h"

#include "catalog/CatalogTable.h"
#include "platform/CurrentDirectory.h"
#include "tests/support/FakeDisc.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/RecordingStarter.h"
#include "tests/support/UnexpectedWarnings.h"
#include "ui/ApplicationShell.h"

#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

class CatalogStartupTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void failureDialogue_data();
    void failureDialogue();
    void pendingEndRequestAnswersTheQuestion();
    void catalogOpensWithoutAQuestion();

private:
    // The current directory belongs to the whole process, so a change made during one test would
    // carry over into the next.
    QString m_savedDirectory;
    RecordingStarter m_starter;
    CurrentDirectory m_currentDirectory;
};

void CatalogStartupTest::init()
{
    failOnUnexpectedWarnings();
    m_savedDirectory = QDir::currentPath();
    // The starter lives as long as the test object, so earlier starts would otherwise be counted
    // again.
    m_starter.started.clear();
    ApplicationShell::setTitle(QStringLiteral("Veltrana"));
}

void CatalogStartupTest::cleanup()
{
    // Two tests prepare a reaction that is not meant to run. It refers to their local variables,
    // so it must not stay in place for a later box.
    stopModalWatches();
    // pendingEndRequestAnswersTheQuestion() ends with its request still pending; left alone, it
    // would suppress the question in the next test.
    consumeEndRequest();
    QDir::setCurrent(m_savedDirectory);
}

// `engine` is "installer" for a disc with Setup.exe, "folder only" for Share/BDE without it and
// "none" for neither. The installer starts only on a Ja with the program present, and the notice
// appears only on a Ja without the folder.
void CatalogStartupTest::failureDialogue_data()
{
    QTest::addColumn<QString>("answer"); // how the question is left
    QTest::addColumn<QString>("engine"); // what the disc has of Share/BDE/Setup.exe
    QTest::addColumn<bool>("installerStarted");
    QTest::addColumn<bool>("notFoundNotice");

    QTest::newRow("Ja starts the installer in its folder") << "Ja"
                                                           << "installer" << true << false;
    QTest::newRow("Enter is Ja") << "Enter"
                                 << "installer" << true << false;
    QTest::newRow("Alt+J is Ja") << "Alt+J"
                                 << "installer" << true << false;
    QTest::newRow("Nein") << "Nein"
                          << "installer" << false << false;
    QTest::newRow("Alt+N is Nein") << "Alt+N"
                                   << "installer" << false << false;
    QTest::newRow("Escape") << "Escape"
                            << "installer" << false << false;
    QTest::newRow("closing the box") << "close"
                                     << "installer" << false << false;
    QTest::newRow("Ja without Share/BDE") << "Ja"
                                          << "none" << false << true;
    QTest::newRow("Nein without Share/BDE") << "Nein"
                                            << "none" << false << false;
    // The folder exists, so nothing fails; the missing program is not reported.
    QTest::newRow("Ja with Share/BDE but no Setup.exe") << "Ja"
                                                        << "folder only" << false << false;
}

void CatalogStartupTest::failureDialogue()
{
    QFETCH(QString, answer);
    QFETCH(QString, engine);
    QFETCH(bool, installerStarted);
    QFETCH(bool, notFoundNotice);

    // No catalog is added to this disc, which is what makes opening fail.
    FakeDisc disc;
    if (engine == u"installer")
        disc.addEngineInstaller(QStringLiteral("#!/bin/sh\n"));
    else if (engine == u"folder only")
        QVERIFY(QDir(disc.dir.path()).mkpath(QStringLiteral("Share/BDE")));
    const QString catalogDirectory = disc.dir.path() + u'/';

    // The boxes exist only while open() runs, so the callback copies their texts into these
    // variables for comparison afterwards.
    QString questionText;
    QString questionTitle;
    QStringList questionButtons;
    QString defaultButton;
    QString noticeText;
    QStringList noticeButtons;
    QString noticeDefault;
    bool accessKeyIgnored = false;
    onNextModal([&](QWidget* box) {
        auto* mb = static_cast<QMessageBox*>(box);
        questionText = mb->text();
        questionTitle = mb->windowTitle();
        questionButtons = buttonTexts(box);
        defaultButton = mb->defaultButton() ? mb->defaultButton()->text() : QString();
        QCOMPARE(mb->icon(), QMessageBox::Critical);
        // Prepared before the question is answered, because a Ja brings up the notice within the
        // same call of open().
        if (notFoundNotice) {
            onNextModal([&](QWidget* notice) {
                noticeText = static_cast<QMessageBox*>(notice)->text();
                noticeButtons = buttonTexts(notice);
                const QPushButton* ok = static_cast<QMessageBox*>(notice)->defaultButton();
                noticeDefault = ok ? ok->text() : QString();
                QTest::keyClick(notice, Qt::Key_Escape);
            });
        }
        // The buttons are found by their object names Yes and No, which do not depend on the
        // German captions.
        if (answer == u"Ja")
            mb->findChild<QPushButton*>(QStringLiteral("Yes"))->click();
        else if (answer == u"Nein")
            mb->findChild<QPushButton*>(QStringLiteral("No"))->click();
        else if (answer == u"Enter")
            QTest::keyClick(box, Qt::Key_Return);
        else if (answer.startsWith(u"Alt+")) {
            // The access keys of "&Ja" and "&Nein" work once the box has the focus.
            QVERIFY(QTest::qWaitForWindowActive(box));
            QTest::keyClick(box, answer == u"Alt+J" ? Qt::Key_J : Qt::Key_N, Qt::AltModifier);
            // An access key clicks its button animated, a moment later.
            accessKeyIgnored = !QTest::qWaitFor([box] { return !box->isVisible(); }, 5000);
            // After five seconds without effect the box is closed here, so that open() can return
            // and the test fails on accessKeyIgnored instead of hanging.
            if (accessKeyIgnored)
                box->close();
        } else if (answer == u"Escape")
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->close();
    });

    CatalogTable table;
    const Environment environment = disc.environment(m_starter, m_currentDirectory);
    // Blocks until the callback has dealt with the question; from here on the copied texts are
    // complete.
    const CatalogStartup::Result result = CatalogStartup(environment).open(table);

    // Comes first because a box closed by the fallback says nothing about the key, and the later
    // comparisons would mislead.
    QVERIFY(!accessKeyIgnored);
    QCOMPARE(questionTitle, QStringLiteral("Fehler"));
    QCOMPARE(questionText, QStringLiteral("Tabelle \"") + catalogDirectory +
                               QStringLiteral("programm.dbf\" konnte nicht geöffnet werden.\n"
                                              "Eventuell ist die Borland Database Engine noch "
                                              "nicht installiert.\n\n"
                                              "Wollen Sie die Borland Database Engine jetzt "
                                              "installieren?"));
    QCOMPARE(questionButtons, QStringList({QStringLiteral("&Ja"), QStringLiteral("&Nein")}));
    QCOMPARE(defaultButton, QStringLiteral("&Ja"));
    // An entry holds the program's path, two bars and the folder it is started in, here Share/BDE
    // itself. In the other rows the list must be empty.
    const QStringList expectedStarts =
        installerStarted ? QStringList{disc.bde() + QStringLiteral("/Setup.exe||") + disc.bde()}
                         : QStringList{};
    QCOMPARE(m_starter.started, expectedStarts);
    // Without a notice the variables were never filled, and so they equal the empty values
    // expected here.
    QCOMPARE(noticeText,
             notFoundNotice ? QStringLiteral("Programm wurde nicht gefunden!") : QString());
    QCOMPARE(noticeButtons, notFoundNotice ? QStringList{QStringLiteral("OK")} : QStringList{});
    QCOMPARE(noticeDefault, notFoundNotice ? QStringLiteral("OK") : QString());
    // True in every row, even after a Ja: starting the installer does not make the catalog open.
    QVERIFY(result.loadFailed);
    // The drive letter is the first character of the executable's path and is filled in although
    // loading failed.
    QCOMPARE(result.driveLetter, disc.executable().left(1));
}

void CatalogStartupTest::pendingEndRequestAnswersTheQuestion()
{
    // A second instance has already asked the first to come forward.
    FakeDisc disc;
    // With the installer present, a question wrongly taken as Ja would show up as a recorded
    // start.
    disc.addEngineInstaller(QStringLiteral("#!/bin/sh\n"));
    ApplicationShell::requestEnd();
    // Set only if a box does appear. The callback also closes that box, so a wrong question fails
    // the test and does not block it.
    bool boxSeen = false;
    onNextModal([&](QWidget* box) {
        boxSeen = true;
        box->close();
    });

    CatalogTable table;
    const Environment environment = disc.environment(m_starter, m_currentDirectory);
    const CatalogStartup::Result result = CatalogStartup(environment).open(table);

    QVERIFY(!boxSeen);
    QVERIFY(m_starter.started.isEmpty());
    // The skipped question changes nothing about the outcome: the catalog is still reported as not
    // loaded.
    QVERIFY(result.loadFailed);
    QCOMPARE(result.driveLetter, disc.executable().left(1));
    QVERIFY(ApplicationShell::isEndPending()); // still pending for the event loop
}

void CatalogStartupTest::catalogOpensWithoutAQuestion()
{
    FakeDisc disc;
    // The one difference from the failing cases is that the disc now has a catalog to open.
    disc.addCatalog();
    bool boxSeen = false;
    onNextModal([&](QWidget* box) {
        boxSeen = true;
        box->close();
    });

    CatalogTable table;
    const Environment environment = disc.environment(m_starter, m_currentDirectory);
    const CatalogStartup::Result result = CatalogStartup(environment).open(table);

    QVERIFY(!boxSeen);
    QVERIFY(table.isActive());
    // The database name is the catalog's folder with its trailing slash, the same form the error
    // text puts before programm.dbf.
    QCOMPARE(table.databaseName(), disc.dir.path() + u'/');
    QVERIFY(!result.loadFailed);
    QCOMPARE(result.driveLetter, disc.executable().left(1));
}

QTEST_MAIN(CatalogStartupTest)
#include "CatalogStartupTest.moc"
