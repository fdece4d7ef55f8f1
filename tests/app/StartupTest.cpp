#include "app/EntryRoutine.h"
#include "app/VeltranaApplication.h"
#include "catalog/CatalogTable.h"
#include "dbasewriter/CatalogFixture.h"
#include "platform/CurrentDirectory.h"
#include "platform/ProgramStarter.h"
#include "tests/support/RecordingStarter.h"
#include "tests/support/UnexpectedWarnings.h"
#include "ui/ApplicationShell.h"
#include "ui/CatalogStartup.h"
#include "ui/ExceptionBox.h"
#include "ui/MessageDialog.h"
#include "ui/Unit1.h"

#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace {

// Acts on the next modal dialog as soon as it is up, from inside its own loop.
void onNextModal(std::function<void(QWidget*)> action)
{
    auto* timer = new QTimer(qApp);
    timer->setObjectName(QStringLiteral("modalWatch")); // removed after each test
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action = std::move(action)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        action(modal);
    });
    timer->start(5);
}

QStringList buttonTexts(QWidget* box)
{
    QStringList texts;
    const auto buttons = static_cast<QMessageBox*>(box)->buttons();
    for (const QAbstractButton* b : buttons)
        texts << b->text();
    return texts;
}

// A disc folder: the executable's place, optionally Share/BDE/Setup.exe and a catalog.
struct FakeDisc
{
    QTemporaryDir dir;
    QString executable() const { return dir.filePath(QStringLiteral("veltrana")); }
    Environment environment(ProgramStarter& starter, CurrentDirectory& currentDirectory) const
    {
        return Environment::ofExecutable(executable(), starter, currentDirectory);
    }
    QString bde() const { return QDir(dir.filePath(QStringLiteral("Share/BDE"))).canonicalPath(); }

    void addEngineInstaller(const QString& script)
    {
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Share/BDE")));
        QFile setup(dir.filePath(QStringLiteral("Share/BDE/Setup.exe")));
        QVERIFY(setup.open(QIODevice::WriteOnly));
        setup.write(script.toUtf8());
        setup.close();
        QVERIFY(setup.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    void addCatalog()
    {
        CatalogEntry entry;
        entry.name = QStringLiteral("Dateimanager");
        entry.system = 1;
        writeCatalog(dir.filePath(QStringLiteral("programm.DBF")), {entry});
    }
};

// Ends a pending end request the way the event loop takes it.
void consumeEndRequest()
{
    if (!ApplicationShell::isEndPending())
        return;
    QWidget w;
    ApplicationShell::runMainLoop(w);
}

} // namespace

class StartupTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void failureDialogue_data();
    void failureDialogue();
    void pendingEndRequestAnswersTheQuestion();
    void catalogOpensWithoutAQuestion();
    void messageDialogIsCentred_data();
    void messageDialogIsCentred();

    void endRequest_data();
    void endRequest();

    void exceptionBoxFullStop_data();
    void exceptionBoxFullStop();
    void exceptionLeavingAHandlerShowsTheBoxAndGoesOn();

    void entryRoutine_data();
    void entryRoutine();

private:
    QString m_savedDirectory;
    RecordingStarter m_starter;
    CurrentDirectory m_currentDirectory;
};

void StartupTest::init()
{
    failOnUnexpectedWarnings();
    m_savedDirectory = QDir::currentPath();
    m_starter.started.clear();
    ApplicationShell::setTitle(QStringLiteral("Veltrana"));
}

void StartupTest::cleanup()
{
    const auto watches = qApp->findChildren<QTimer*>(QStringLiteral("modalWatch"));
    qDeleteAll(watches);
    consumeEndRequest();
    QDir::setCurrent(m_savedDirectory);
}

void StartupTest::failureDialogue_data()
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

void StartupTest::failureDialogue()
{
    QFETCH(QString, answer);
    QFETCH(QString, engine);
    QFETCH(bool, installerStarted);
    QFETCH(bool, notFoundNotice);

    FakeDisc disc;
    if (engine == u"installer")
        disc.addEngineInstaller(QStringLiteral("#!/bin/sh\n"));
    else if (engine == u"folder only")
        QVERIFY(QDir(disc.dir.path()).mkpath(QStringLiteral("Share/BDE")));
    const QString catalogDirectory = disc.dir.path() + u'/';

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
        if (notFoundNotice) {
            onNextModal([&](QWidget* notice) {
                noticeText = static_cast<QMessageBox*>(notice)->text();
                noticeButtons = buttonTexts(notice);
                const QPushButton* ok = static_cast<QMessageBox*>(notice)->defaultButton();
                noticeDefault = ok ? ok->text() : QString();
                QTest::keyClick(notice, Qt::Key_Escape);
            });
        }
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
            if (accessKeyIgnored)
                box->close();
        } else if (answer == u"Escape")
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->close();
    });

    CatalogTable table;
    const Environment environment = disc.environment(m_starter, m_currentDirectory);
    const CatalogStartup::Result result = CatalogStartup(environment).open(table);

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
    const QStringList expectedStarts =
        installerStarted ? QStringList{disc.bde() + QStringLiteral("/Setup.exe||") + disc.bde()}
                         : QStringList{};
    QCOMPARE(m_starter.started, expectedStarts);
    QCOMPARE(noticeText,
             notFoundNotice ? QStringLiteral("Programm wurde nicht gefunden!") : QString());
    QCOMPARE(noticeButtons, notFoundNotice ? QStringList{QStringLiteral("OK")} : QStringList{});
    QCOMPARE(noticeDefault, notFoundNotice ? QStringLiteral("OK") : QString());
    QVERIFY(result.loadFailed);
    QCOMPARE(result.driveLetter, disc.executable().left(1));
}

void StartupTest::pendingEndRequestAnswersTheQuestion()
{
    // A second instance has already asked the first to come forward.
    FakeDisc disc;
    disc.addEngineInstaller(QStringLiteral("#!/bin/sh\n"));
    ApplicationShell::requestEnd();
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
    QVERIFY(result.loadFailed);
    QCOMPARE(result.driveLetter, disc.executable().left(1));
    QVERIFY(ApplicationShell::isEndPending()); // still pending for the event loop
}

void StartupTest::catalogOpensWithoutAQuestion()
{
    FakeDisc disc;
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
    QCOMPARE(table.databaseName(), disc.dir.path() + u'/');
    QVERIFY(!result.loadFailed);
    QCOMPARE(result.driveLetter, disc.executable().left(1));
}

void StartupTest::messageDialogIsCentred_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("question");
    QTest::newRow("open-failure question")
        << CatalogStartup::openFailureQuestion(QStringLiteral("/media/cdrom/")) << true;
    // Wider than the box wraps its text, still narrower than the screen: a box wider than the
    // screen is placed by the window system.
    QTest::newRow("long unbreakable path")
        << CatalogStartup::openFailureQuestion(QStringLiteral("/media/") + QString(90, u'x') + u'/')
        << true;
    QTest::newRow("not-found notice") << CatalogStartup::notFoundNotice() << false;
}

void StartupTest::messageDialogIsCentred()
{
    QFETCH(QString, text);
    QFETCH(bool, question);
    QRect frame;
    QRect screen;
    onNextModal([&](QWidget* box) {
        frame = box->frameGeometry();
        screen = box->screen()->availableGeometry();
        box->close();
    });

    MessageDialog::showError(text,
                             question ? MessageDialog::Buttons::YesNo : MessageDialog::Buttons::Ok);

    QVERIFY(!frame.isEmpty());
    QCOMPARE(frame, QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, frame.size(), screen));
}

void StartupTest::endRequest_data()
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
    QTest::newRow("consumed after the loop")
        << "after loop"
        << QStringList{"window shown", "request", "loop ended", "box up", "box: answered"};
}

void StartupTest::endRequest()
{
    QFETCH(QString, when);
    QFETCH(QStringList, expected);
    QStringList log;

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
        QTimer::singleShot(0, [&] {
            onNextModal([&](QWidget*) {
                log << QStringLiteral("request");
                ApplicationShell::requestEnd();
            });
            log << QStringLiteral("box up");
            showBox(QStringLiteral("box"));
            showBox(QStringLiteral("second box"));
        });
    } else {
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

void StartupTest::exceptionBoxFullStop_data()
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

void StartupTest::exceptionBoxFullStop()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(ExceptionBox::messageText(message), shown);
}

void StartupTest::exceptionLeavingAHandlerShowsTheBoxAndGoesOn()
{
    ApplicationShell::setTitle(QStringLiteral("Veltrana"));
    QStringList seen;
    bool after = false;
    onNextModal([&](QWidget* box) {
        auto* mb = static_cast<QMessageBox*>(box);
        seen << mb->windowTitle() << mb->text() << buttonTexts(box).join(u',')
             << QString::number(mb->icon());
        QTest::keyClick(box, Qt::Key_Return);
        QTimer::singleShot(0, [&] {
            after = true; // the program went on after the box
            ApplicationShell::requestEnd();
        });
    });
    // Thrown from a handler reached from the event loop, caught by the application's net.
    QTimer::singleShot(0, [] { throw std::runtime_error("Ungültiger Wert"); });
    QWidget window;
    ApplicationShell::runMainLoop(window);

    QCOMPARE(seen, QStringList({"Veltrana", "Ungültiger Wert.", "OK",
                                QString::number(QMessageBox::Critical)}));
    QVERIFY(after);
}

void StartupTest::entryRoutine_data()
{
    QTest::addColumn<bool>("catalog");
    QTest::newRow("catalog missing, Nein: shown and closed") << false;
    QTest::newRow("catalog opens, Ende pressed") << true;
}

void StartupTest::entryRoutine()
{
    QFETCH(bool, catalog);
    FakeDisc disc;
    if (catalog)
        disc.addCatalog();
    QTemporaryDir runtime;

    QStringList log;
    struct ShowLog : QObject
    {
        QStringList* log = nullptr;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            static const QStringList windows = {"Form1", "Suchen", "Bildanzeige"};
            if (e->type() == QEvent::Show && windows.contains(o->objectName()))
                *log << QStringLiteral("shown ") + o->objectName();
            return false;
        }
    } showLog;
    showLog.log = &log;
    qApp->installEventFilter(&showLog);

    if (!catalog) {
        onNextModal([&](QWidget* box) {
            log << QStringLiteral("question");
            box->findChild<QPushButton*>(QStringLiteral("No"))->click();
        });
    } else {
        QTimer::singleShot(0, [&] {
            QStringList windows;
            const auto all = QApplication::topLevelWidgets();
            for (const QWidget* w : all)
                if (!w->objectName().isEmpty())
                    windows << w->objectName() + (w->isVisible() ? "+" : "-");
            windows.sort();
            log << windows.join(u' ');
            TForm1* form = nullptr;
            for (QWidget* w : all)
                form = form ? form : qobject_cast<TForm1*>(w);
            QVERIFY(form);
            log << QStringLiteral("drive ") + form->discDriveLetter();
            QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("Endeb")),
                              Qt::LeftButton);
        });
    }

    const int code = EntryRoutine(InstanceLock::State::Held, runtime.path(),
                                  disc.environment(m_starter, m_currentDirectory))
                         .run();
    qApp->removeEventFilter(&showLog);

    QCOMPARE(code, 0);
    QCOMPARE(ApplicationShell::title(), QStringLiteral("Veltrana"));
    const auto remaining = QApplication::topLevelWidgets();
    QVERIFY(std::none_of(remaining.cbegin(), remaining.cend(),
                         [](const QWidget* w) { return qobject_cast<const TForm1*>(w); }));
    const QStringList expected = catalog ? QStringList{"shown Form1", "Bildanzeige- Form1+ Suchen-",
                                                       "drive " + disc.executable().left(1)}
                                         : QStringList{"question", "shown Form1"};
    QCOMPARE(log, expected);
    QVERIFY(m_starter.started.isEmpty());
}

int main(int argc, char* argv[])
{
    VeltranaApplication app(argc, argv);
    StartupTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "StartupTest.moc"
