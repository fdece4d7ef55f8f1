/*
 * Drives the start of the program inside the test process: an exception leaving an event handler,
 * complete runs of EntryRoutine, and a second process that hands its disc over. Each test lays out
 * its discs in temporary directories, queues the user's actions as zero timers or modal watches,
 * and then enters a loop that blocks until the end is requested, so the actions have to be queued
 * before run() or runMainLoop(). The starter and the current directory object are shared by all
 * rows, and init() and cleanup() bring the shared state back to a known point around each row.
 */
#include "app/EntryRoutine.h"
#include "app/VeltranaApplication.h"
#include "collection/CatalogEntries.h"
#include "generators/dbasewriter/CatalogFixture.h"
#include "platform/CurrentDirectory.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/RecordingStarter.h"
#include "tests/support/UnexpectedWarnings.h"
#include "ui/ApplicationShell.h"
#include "ui/CatalogStartup.h"
#include "ui/MainWindow.h"
#include "ui/SearchDialog.h"

#include <QDir>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <stdexcept>

class StartupTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void exceptionLeavingAHandlerShowsTheBoxAndGoesOn();

    void entryRoutine_data();
    void entryRoutine();

    void laterStartHandsItsDiscOver_data();
    void laterStartHandsItsDiscOver();

private:
    QString m_savedDirectory;
    RecordingStarter m_starter;
    CurrentDirectory m_currentDirectory;
};

void StartupTest::init()
{
    failOnUnexpectedWarnings();
    m_savedDirectory = QDir::currentPath();
    // The starter outlives a row, so its list is emptied here; otherwise the isEmpty() check at
    // the end of entryRoutine() could fail over a start made by an earlier row.
    m_starter.started.clear();
    ApplicationShell::setTitle(QStringLiteral("Veltrana"));
}

// Qt Test calls this after each data row, also when a check in the row failed and returned early,
// so what a broken-off test left armed is cleared before the next one.
void StartupTest::cleanup()
{
    stopModalWatches();
    consumeEndRequest();
    // The working directory belongs to the whole process, so a change made during one row would
    // otherwise carry over into the following ones.
    QDir::setCurrent(m_savedDirectory);
}

// The watch is armed first, then the throwing timer is queued, and only then does the loop start.
// The box's handler records what it sees, answers the box and asks for the end, which is what lets
// runMainLoop() return.
void StartupTest::exceptionLeavingAHandlerShowsTheBoxAndGoesOn()
{
    ApplicationShell::setTitle(QStringLiteral("Veltrana"));
    QStringList seen;
    bool after = false;
    onNextModal([&](QWidget* box) {
        auto* mb = static_cast<QMessageBox*>(box);
        // The texts are copied out while the box exists; the comparison comes after the loop, when
        // the pointer may no longer be used.
        seen << mb->windowTitle() << mb->text() << buttonTexts(box).join(u',')
             << QString::number(mb->icon());
        QTest::keyClick(box, Qt::Key_Return);
        // The end is requested from a further zero timer instead of directly, so it needs another
        // turn of the event loop. That turn is the proof that events are still delivered after the
        // exception.
        QTimer::singleShot(0, [&] {
            after = true; // the program went on after the box
            ApplicationShell::requestEnd();
        });
    });
    // Thrown from a handler reached from the event loop, caught by the application's net.
    QTimer::singleShot(0, [] { throw std::runtime_error("Ungültiger Wert"); });
    QWidget window;
    ApplicationShell::runMainLoop(window);

    // The exception's text has no full stop, while the box is expected to show one: "Ungültiger
    // Wert" becomes "Ungültiger Wert.".
    QCOMPARE(seen, QStringList({"Veltrana", "Ungültiger Wert.", "OK",
                                QString::number(QMessageBox::Critical)}));
    QVERIFY(after);
}

void StartupTest::entryRoutine_data()
{
    QTest::addColumn<bool>("catalog");
    QTest::addColumn<bool>("searching"); // the search dialog shown when the window closes
    QTest::addColumn<QString>("image");  // the disc as an image file of these bytes, or none
    QTest::newRow("catalog missing, Nein: shown and closed") << false << false << QString();
    QTest::newRow("catalog opens, Ende pressed") << true << false << QString();
    QTest::newRow("catalog opens, closed while the search dialog is shown")
        << true << true << QString();
    // Ends as a missing catalog does, after its own message.
    QTest::newRow("image unreadable, OK: shown and closed") << false << false << "kein Abbild";
}

// Builds the disc the row describes, runs the complete routine on it and compares one log, in
// which shown windows, message texts and facts about the main window stand in the order they
// happened.
void StartupTest::entryRoutine()
{
    QFETCH(bool, catalog);
    QFETCH(bool, searching);
    QFETCH(QString, image);
    FakeDisc disc;
    if (catalog)
        disc.addCatalog();
    const QString imagePath = disc.dir.filePath(QStringLiteral("disc.iso"));
    // A null string, not merely an empty one, means that the row uses the folder; the same test
    // later chooses between the two kinds of Environment.
    if (!image.isNull())
        disc.add(QStringLiteral("disc.iso"), image.toUtf8());
    QTemporaryDir runtime;

    QStringList log;
    struct ShowLog : QObject
    {
        QStringList* log = nullptr;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            // Only these three object names are logged. Message boxes and helper widgets are shown
            // as well and would otherwise disturb the expected order.
            static const QStringList windows = {"Form1", "Suchen", "Bildanzeige"};
            if (e->type() == QEvent::Show && windows.contains(o->objectName()))
                *log << QStringLiteral("shown ") + o->objectName();
            return false;
        }
    } showLog;
    showLog.log = &log;
    // A filter on the application object sees the events of widgets that do not exist yet, which
    // is needed because the windows are created inside run().
    qApp->installEventFilter(&showLog);

    if (!catalog) {
        onNextModal([&](QWidget* box) {
            log << static_cast<QMessageBox*>(box)->text().section(u'\n', 0, 0);
            // Escape presses a message box's escape button, and a lone button counts as that one.
            // The same key therefore answers Nein to the question and OK to the message about the
            // image.
            QTest::keyClick(box, Qt::Key_Escape);
        });
    } else {
        // Queued before run() but executed by the loop inside it, when the main window is already
        // up: "shown Form1" is expected in the log ahead of these entries.
        QTimer::singleShot(0, [&] {
            QStringList windows;
            const auto all = QApplication::topLevelWidgets();
            for (const QWidget* w : all)
                if (!w->objectName().isEmpty())
                    windows << w->objectName() + (w->isVisible() ? "+" : "-");
            // topLevelWidgets() promises no order, so the names are sorted to get a stable line;
            // "+" marks a visible window and "-" a hidden one, as in "Form1+ Suchen-".
            windows.sort();
            log << windows.join(u' ');
            MainWindow* form = nullptr;
            for (QWidget* w : all)
                form = form ? form : qobject_cast<MainWindow*>(w);
            QVERIFY(form);
            log << QStringLiteral("drive ") + form->discDriveLetter();
            log << QStringLiteral("picture window ") +
                       (form->pictureWindow() ? form->pictureWindow()->objectName() : QString());
            if (searching) {
                QTest::mouseClick(control<QPushButton>(*form, "Suchenb"), Qt::LeftButton);
                // The main window's close box; the window stays until the loop ends.
                form->close();
            } else {
                QTest::mouseClick(control<QPushButton>(*form, "Endeb"), Qt::LeftButton);
            }
        });
    }

    // The lock lies in a temporary directory, so a copy of the program already running for the
    // same user cannot hold it and change the outcome.
    InstanceLock lock(QStringLiteral("veltrana"), runtime.path());
    QCOMPARE(lock.state(), InstanceLock::State::Held);
    const Environment environment =
        image.isNull()
            ? disc.environment(m_starter, m_currentDirectory)
            : Environment::ofDiscImage(imagePath, disc.data.filePath(QStringLiteral("cache")),
                                       m_starter, m_currentDirectory);
    EntryRoutine::Opening opening;
    opening.disc.emplace(environment);
    // The second service stays empty here; laterStartHandsItsDiscOver() fills it with a reader of
    // catalog entries.
    const ProgramWindows::Services services{[&](const QString& other) {
                                                return Environment::ofDiscFolder(
                                                    other, m_starter, m_currentDirectory);
                                            },
                                            {},
                                            IndexLocation(runtime.path())};
    const int code = EntryRoutine(lock, runtime.path(), opening, services).run();
    qApp->removeEventFilter(&showLog);

    QCOMPARE(code, 0);
    QCOMPARE(ApplicationShell::title(), QStringLiteral("Veltrana"));
    const auto remaining = QApplication::topLevelWidgets();
    // The EntryRoutine was a temporary, so it is already destroyed at this point, and a main
    // window or search dialog still listed would have outlived it.
    QVERIFY(std::none_of(remaining.cbegin(), remaining.cend(), [](const QWidget* w) {
        return qobject_cast<const MainWindow*>(w) || qobject_cast<const SearchDialog*>(w);
    }));
    // With a catalog the log holds four entries, from the first show to the picture window.
    // Without one it holds the first line of the message and then "shown Form1", since the window
    // still appears after the answer.
    QStringList expected =
        catalog
            ? QStringList{"shown Form1", "Bildanzeige- Form1+ PopupMenu1- Suchen-",
                          "drive " + disc.executable().left(1), "picture window Bildanzeige"}
            : QStringList{
                  image.isNull()
                      ? CatalogStartup::openFailureQuestion(disc.dir.path() + u'/')
                            .section(u'\r', 0, 0)
                      : QStringLiteral("Das Abbild %1 kann nicht gelesen werden.").arg(imagePath),
                  "shown Form1"};
    if (searching)
        expected << QStringLiteral("shown Suchen");
    QCOMPARE(log, expected);
    QVERIFY(m_starter.started.isEmpty());
}

void StartupTest::laterStartHandsItsDiscOver_data()
{
    QTest::addColumn<bool>("asCollection"); // the later start names the disc's collection
    QTest::newRow("another disc") << false;
    QTest::newRow("a collection") << true;
}

// A second start of the real program with another disc, or a collection, while this process
// runs: it ends at once, and this one opens what it names.
void StartupTest::laterStartHandsItsDiscOver()
{
    QFETCH(bool, asCollection);
    FakeDisc first;
    first.addCatalog();
    QTemporaryDir other;
    // The disc lies one level below "sammlung", so one directory tree serves both rows: the inner
    // folder is named as a disc, the outer one as a collection.
    const QString secondDisc = other.filePath(QStringLiteral("sammlung/heft-02"));
    QVERIFY(QDir().mkpath(secondDisc));
    CatalogEntry entry;
    entry.name = QStringLiteral("Textmeister");
    writeCatalog(secondDisc + QStringLiteral("/PROGRAMM.DBF"), {entry});
    QTemporaryDir runtime;

    QProcess later;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The child gets the directory in which this process holds its lock, which is how it can find
    // out that an instance is already running. The cache directory is shared in the same way.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), other.filePath(QStringLiteral("cache")));
    later.setProcessEnvironment(environment);
    const QStringList arguments = asCollection
                                      ? QStringList{QStringLiteral("--collection"),
                                                    other.filePath(QStringLiteral("sammlung"))}
                                      : QStringList{secondDisc};
    bool opened = false;
    // A check that fails inside the loop returns before the end request: the loop still ends.
    QTimer::singleShot(60000, [] { ApplicationShell::requestEnd(); });
    QTimer::singleShot(0, [&] {
        later.start(QStringLiteral(VELTRANA_EXECUTABLE), arguments);
        // The macro goes on processing events while it polls, so this process can answer the child
        // it is waiting for. A blocking wait would stop that.
        QTRY_COMPARE_WITH_TIMEOUT(later.state(), QProcess::NotRunning, 30000);
        QCOMPARE(later.exitCode(), 0);
        // Asks for the list anew at each poll, because windows come and go meanwhile. A main
        // window counts only if its current record is "Textmeister", since the first disc has a
        // main window too.
        const auto findOpened = [&] {
            const auto windows = QApplication::topLevelWidgets();
            for (QWidget* window : windows) {
                if (!window->isVisible())
                    continue;
                if (asCollection && window->objectName() == QStringLiteral("CollectionWindow"))
                    return true;
                const auto* form = qobject_cast<MainWindow*>(window);
                if (!asCollection && form &&
                    form->table().field(CatalogColumn::Name).asString() == entry.name)
                    return true;
            }
            return false;
        };
        // The assignment inside the macro carries the result out of the lambda. If an earlier
        // check returned from it, opened stays false and the last check of the test fails.
        QTRY_VERIFY(opened = findOpened());
        ApplicationShell::requestEnd();
    });

    InstanceLock lock(QStringLiteral("veltrana"), runtime.path());
    QCOMPARE(lock.state(), InstanceLock::State::Held);
    EntryRoutine::Opening opening;
    opening.disc.emplace(first.environment(m_starter, m_currentDirectory));
    const QString cacheRoot = other.filePath(QStringLiteral("cache"));
    const ProgramWindows::Services services{
        [&](const QString& disc) {
            return Environment::ofDisc(disc, cacheRoot, m_starter, m_currentDirectory);
        },
        [cacheRoot](const QString& disc) { return CatalogEntries::read(disc, cacheRoot); },
        IndexLocation(cacheRoot)};
    QCOMPARE(EntryRoutine(lock, runtime.path(), opening, services).run(), 0);
    QVERIFY(opened);
}

int main(int argc, char* argv[])
{
    // The application object has to exist before a widget is made, and it has to be this class,
    // because the exception test relies on the application to catch what a handler throws.
    VeltranaApplication app(argc, argv);
    StartupTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "StartupTest.moc"
