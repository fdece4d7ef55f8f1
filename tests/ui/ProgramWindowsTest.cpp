// The windows of a collection and of the discs its hits are opened on: a hit shown on its disc
// as that disc's own window shows it, a disc changed since it was read, and which window's
// closing ends the program.
#include "ui/ProgramWindows.h"

#include "collection/BackgroundIndexing.h"
#include "collection/CatalogEntries.h"
#include "generators/dbasewriter/CatalogFixture.h"
#include "platform/CurrentDirectory.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/RecordingStarter.h"
#include "tests/support/UnexpectedWarnings.h"
#include "ui/ApplicationShell.h"
#include "ui/CollectionWindow.h"
#include "ui/widgets/MultiRowTabControl.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Fills only the four fields these tests look at; the rest keep their defaults. The texts go
// through fromUtf8 because some hold umlauts or ß, as "Jörg Müller" does.
CatalogEntry entry(const char* name, const char* author, int system, int typ)
{
    CatalogEntry made;
    made.name = QString::fromUtf8(name);
    made.autor = QString::fromUtf8(author);
    made.system = system;
    made.typ = typ;
    return made;
}

} // namespace

// Each test gets two freshly written discs from init(). All but the refusal test then call
// openCollection(), search() and chooseFirstHit() in that order, and only after that does
// mainWindow() give a disc's window that mainControl() can look into.
class ProgramWindowsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void hitIsShownOnItsDiscInItsOwnView();
    void hitOnAnotherDiscReplacesTheDisc();
    void discChangedSinceIsSaidAndReadAgain();
    void closingTheDiscLeavesTheCollection();
    void windowOpenedLastComesForward();
    void collectionWhoseIndexCannotBeOpenedIsRefused();

private:
    QString disc(const char* name) const
    {
        return m_dir->filePath(QStringLiteral("sammlung/") + QLatin1String(name));
    }
    // Opens the collection and waits until its index is up to date.
    void openCollection();
    void search(const QString& text) const;
    void chooseFirstHit() const;
    // Looks the control up anew on each call, because a hit on another disc replaces the main
    // window. A hit must have been opened first.
    template <class T> T* mainControl(const char* name) const
    {
        T* found = m_windows->mainWindow()->findChild<T*>(QLatin1String(name));
        Q_ASSERT(found);
        return found;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    RecordingStarter m_starter;
    CurrentDirectory m_currentDirectory;
    // Declared last and so destroyed first: the function that makes an Environment reaches
    // m_starter and m_currentDirectory through this object.
    std::unique_ptr<ProgramWindows> m_windows;
};

void ProgramWindowsTest::init()
{
    failOnUnexpectedWarnings();
    m_dir = std::make_unique<QTemporaryDir>();
    QDir().mkpath(disc("heft-01"));
    QDir().mkpath(disc("heft-02"));
    // Schach is a game: it is not on the first tab.
    writeCatalog(disc("heft-01/PROGRAMM.DBF"),
                 {entry("Adressen", "Petra Weiß", 1, 1), entry("Schach", "Jörg Müller", 3, 2)});
    // The two catalog names differ in letter case, so the "2 CDs" in openCollection() holds only
    // if both spellings are found.
    writeCatalog(disc("heft-02/programm.dbf"), {entry("Kassenbuch", "Uwe Fuchs", 1, 1)});

    const QString cacheRoot = m_dir->filePath(QStringLiteral("cache"));
    // The functions are called after init() has returned, so they hold cacheRoot by value. All
    // three services share this one folder under m_dir, which keeps the index of one test out of
    // the next.
    ProgramWindows::Services services{
        [this, cacheRoot](const QString& path) {
            return Environment::ofDisc(path, cacheRoot, m_starter, m_currentDirectory);
        },
        [cacheRoot](const QString& path) { return CatalogEntries::read(path, cacheRoot); },
        IndexLocation(cacheRoot)};
    m_windows = std::make_unique<ProgramWindows>(services);
}

void ProgramWindowsTest::cleanup()
{
    // The windows go before the folder that holds their catalogs and index. The end request is
    // taken up last of the two, because closingTheDiscLeavesTheCollection() finishes with one
    // pending and the next test must start without it.
    stopModalWatches();
    m_windows.reset();
    consumeEndRequest();
    m_dir.reset();
}

void ProgramWindowsTest::openCollection()
{
    QVERIFY(m_windows->openCollection(m_dir->filePath(QStringLiteral("sammlung"))));
    // The index is read in the background and its end arrives while wait() runs the event loop, so
    // a spy set up after the call still catches it.
    QSignalSpy indexed(m_windows->indexing(), &BackgroundIndexing::finished);
    QVERIFY(indexed.wait());
    // Both discs count as new because each test starts without an index. The label is polled,
    // since its text may follow the signal a little later.
    QTRY_COMPARE(
        m_windows->collectionWindow()->findChild<QLabel*>(QStringLiteral("IndexStatus"))->text(),
        QStringLiteral("2 CDs: 2 neu, 0 geändert, 0 entfernt"));
}

void ProgramWindowsTest::search(const QString& text) const
{
    auto* line = m_windows->collectionWindow()->findChild<QLineEdit*>(QStringLiteral("SearchLine"));
    line->clear();
    line->insert(text);
}

void ProgramWindowsTest::chooseFirstHit() const
{
    auto* line = m_windows->collectionWindow()->findChild<QLineEdit*>(QStringLiteral("SearchLine"));
    // Return acts on the text already in the line, so a second call without search() opens the
    // same hit again.
    QTest::keyClick(line, Qt::Key_Return);
}

void ProgramWindowsTest::hitIsShownOnItsDiscInItsOwnView()
{
    openCollection();
    QSignalSpy opened(m_windows.get(), &ProgramWindows::hitOpened);
    // Typed with "ue", the text must still find "Müller", as the catalog spells it.
    search(QStringLiteral("mueller")); // the author of Schach
    chooseFirstHit();

    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first().first().toBool(), true);
    MainWindow* form = m_windows->mainWindow();
    QVERIFY(form);
    QVERIFY(form->isVisible());
    QCOMPARE(form->table().field(CatalogColumn::Name).asString(), QStringLiteral("Schach"));
    // Schach has typ 2, which is the second tab at index 1, so a window left on its first tab
    // would not list it.
    QCOMPARE(mainControl<MultiRowTabControl>("TabControl1")->currentIndex(), 1); // "Spiele"
    QVERIFY(mainControl<QCheckBox>("CB_WIN95")->isChecked());
    QCOMPARE(form->closeAction(), MainWindow::CloseAction::CloseWindow);
}

void ProgramWindowsTest::hitOnAnotherDiscReplacesTheDisc()
{
    openCollection();
    search(QStringLiteral("Schach"));
    chooseFirstHit();
    // Changes the first window's state, so that the ticked box at the end proves that the second
    // disc's window starts afresh.
    mainControl<QCheckBox>("CB_DOS")->setChecked(false);
    QPointer<MainWindow> first = m_windows->mainWindow();

    search(QStringLiteral("Kasse"));
    chooseFirstHit();

    // The QPointer turns null once the old window is destroyed, which may wait for the event loop.
    QTRY_VERIFY(!first);
    QCOMPARE(m_windows->mainWindow()->table().field(CatalogColumn::Name).asString(),
             QStringLiteral("Kassenbuch"));
    QVERIFY(mainControl<QCheckBox>("CB_DOS")->isChecked());
}

void ProgramWindowsTest::discChangedSinceIsSaidAndReadAgain()
{
    openCollection();
    // Schach is gone from the disc since it was read.
    writeCatalog(disc("heft-01/PROGRAMM.DBF"), {entry("Adressen", "Petra Weiß", 1, 1)});
    QString said;
    // Set before the hit is chosen: the message box holds up chooseFirstHit() until this handler
    // closes it.
    onNextModal([&said](QWidget* box) {
        said = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    QSignalSpy opened(m_windows.get(), &ProgramWindows::hitOpened);
    search(QStringLiteral("Schach"));
    chooseFirstHit();

    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first().first().toBool(), false);
    QCOMPARE(said, QStringLiteral("„Schach“ steht nicht mehr im Katalog dieser CD. Die Sammlung "
                                  "wird neu eingelesen."));
    QSignalSpy indexed(m_windows->indexing(), &BackgroundIndexing::finished);
    QVERIFY(indexed.wait());
    // The search line still says "Schach", so after the second reading the same search comes up
    // empty.
    QTRY_COMPARE(
        m_windows->collectionWindow()->findChild<QLabel*>(QStringLiteral("HitCount"))->text(),
        QStringLiteral("Kein Treffer"));
}

void ProgramWindowsTest::closingTheDiscLeavesTheCollection()
{
    openCollection();
    search(QStringLiteral("Kasse"));
    chooseFirstHit();
    QPointer<MainWindow> form = m_windows->mainWindow();

    QTest::mouseClick(mainControl<QPushButton>("Endeb"), Qt::LeftButton);

    QTRY_VERIFY(!form);
    QVERIFY(!ApplicationShell::isEndPending());
    QVERIFY(m_windows->collectionWindow()->isVisible());
    QCOMPARE(m_windows->frontWindow(), m_windows->collectionWindow());

    // The collection's window is now the only one left, so closing it is what asks the program to
    // end.
    m_windows->collectionWindow()->close();
    QVERIFY(ApplicationShell::isEndPending());
}

// A second start brings forward what it opened last: the collection handed over while the
// disc's window is shown, then the disc again when a hit opens on it.
void ProgramWindowsTest::windowOpenedLastComesForward()
{
    openCollection();
    search(QStringLiteral("Kasse"));
    chooseFirstHit();
    QCOMPARE(m_windows->frontWindow(), m_windows->mainWindow());

    QVERIFY(m_windows->openCollection(m_dir->filePath(QStringLiteral("sammlung"))));
    QVERIFY(m_windows->mainWindow()->isVisible());
    QCOMPARE(m_windows->frontWindow(), m_windows->collectionWindow());

    chooseFirstHit();
    QCOMPARE(m_windows->frontWindow(), m_windows->mainWindow());
}

void ProgramWindowsTest::collectionWhoseIndexCannotBeOpenedIsRefused()
{
    // A file where the index's folder belongs.
    QFile blocker(m_dir->filePath(QStringLiteral("cache")));
    // Opening for writing creates an empty file, and no folder of that name can then be made. The
    // open would fail if a folder were there already.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString said;
    onNextModal([&said](QWidget* box) {
        said = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text();
        QTest::keyClick(box, Qt::Key_Return);
    });

    QVERIFY(!m_windows->openCollection(m_dir->filePath(QStringLiteral("sammlung"))));

    QVERIFY2(said.startsWith(QStringLiteral("Der Index der Sammlung ")), qPrintable(said));
    QVERIFY(!m_windows->collectionWindow());
    QVERIFY(!m_windows->frontWindow());
}

QTEST_MAIN(ProgramWindowsTest)
#include "ProgramWindowsTest.moc"
