/*
 * Drives the collection search window through its own controls, against a small index built afresh
 * for each test. Two discs with five entries in all go into a temporary database, the window opens
 * on that index, and the tests type, untick boxes or click and then read the rows back from the
 * list's model. The entries differ in spelling, platform, category and top mark, so each filter
 * step removes known rows. The window uses the index and the index has its file in the folder,
 * which fixes the order of building and of tearing down.
 */
#include "ui/CollectionWindow.h"

#include "collection/CollectionIndex.h"
#include "collection/IndexUpdate.h"
#include "tests/support/UnexpectedWarnings.h"
#include "ui/HitListModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <memory>

namespace {

IndexedEntry entry(int record, const char* name, const char* author, int platform, int category,
                   bool top = false)
{
    IndexedEntry e;
    e.record = record;
    e.name = QString::fromUtf8(name);
    e.version = QStringLiteral("1.0");
    e.author = QString::fromUtf8(author);
    e.platform = platform;
    e.category = category;
    e.top = top;
    return e;
}

} // namespace

class CollectionWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void typingFindsAsYouType();
    void boxesAndChoiceNarrow();
    void enterChoosesTheCurrentHit();
    void doubleClickChoosesTheHit();

private:
    template <class T> T* control(const char* name) const
    {
        // Looked up by object name, so renaming a control in the window breaks the tests at run
        // time and not when they are compiled.
        T* found = m_window->findChild<T*>(QLatin1String(name));
        Q_ASSERT(found);
        return found;
    }
    QStringList listedNames() const
    {
        QStringList names;
        // The rows are read from the model the view shows, in its order, whether or not they are
        // scrolled into sight.
        const QAbstractItemModel* model = control<QTreeView>("HitList")->model();
        for (int row = 0; row < model->rowCount(); ++row)
            names.append(model->index(row, HitListModel::Name).data().toString());
        return names;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CollectionIndex> m_index;
    std::unique_ptr<CollectionWindow> m_window;
};

void CollectionWindowTest::init()
{
    failOnUnexpectedWarnings();
    m_dir = std::make_unique<QTemporaryDir>();
    m_index = std::make_unique<CollectionIndex>(m_dir->filePath(QStringLiteral("index.sqlite")));
    IndexUpdate update(*m_index);
    update.putDisc(QStringLiteral("/sammlung/heft-01.iso"), {},
                   {entry(0, "Müller Adressen", "Petra Weiß", 1, 1),
                    entry(1, "Schach", "Jörg Müller", 2, 2),
                    entry(2, "Kassenbuch", "Uwe Fuchs", 3, 1, true)});
    // Record numbers start again at 0 on each disc, so only disc path and record together identify
    // an entry.
    update.putDisc(QStringLiteral("/sammlung/heft-02"), {},
                   {entry(0, "Mueller Kartei", "Anna Roth", 3, 1),
                    entry(1, "Virenjäger", "Ralf Strauß", 2, 3)});
    update.commit();
    m_window = std::make_unique<CollectionWindow>(*m_index, QStringLiteral("/sammlung"));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void CollectionWindowTest::cleanup()
{
    // The window was given a reference to the index, so it goes first; the folder goes last
    // because the index has its file there.
    m_window.reset();
    m_index.reset();
    m_dir.reset();
}

void CollectionWindowTest::typingFindsAsYouType()
{
    QCOMPARE(listedNames().size(), 5);
    // The count is polled with the event loop running, since it may change later than the rows do.
    QTRY_COMPARE(control<QLabel>("HitCount")->text(), QStringLiteral("5 Treffer"));
    QLineEdit* line = control<QLineEdit>("SearchLine");
    line->setFocus();
    QTest::keyClicks(line, QStringLiteral("m"));
    line->insert(QStringLiteral("ü")); // as an input method gives it: QTest types Latin-1 keys only
    QTest::keyClicks(line, QStringLiteral("ll"));
    // "müll" also finds the spelling "Mueller", and Schach is listed for its author, Jörg Müller.
    QCOMPARE(listedNames(), (QStringList{"Mueller Kartei", "Müller Adressen", "Schach"}));
    QTRY_COMPARE(control<QLabel>("HitCount")->text(), QStringLiteral("3 Treffer"));
    QTest::keyClicks(line, QStringLiteral("xyz"));
    QVERIFY(listedNames().isEmpty());
    QCOMPARE(control<QLabel>("HitCount")->text(), QStringLiteral("Kein Treffer"));
}

void CollectionWindowTest::boxesAndChoiceNarrow()
{
    control<QCheckBox>("DosBox")->setChecked(false);
    // Platform 1 drops out, and with it Müller Adressen, the one entry that has it.
    QCOMPARE(listedNames(), (QStringList{"Kassenbuch", "Mueller Kartei", "Schach", "Virenjäger"}));
    control<QComboBox>("CategoryChoice")->setCurrentIndex(1); // Anwendungen
    // The filters add up: of the four rows left, two have category 1.
    QCOMPARE(listedNames(), (QStringList{"Kassenbuch", "Mueller Kartei"}));
    control<QComboBox>("CategoryChoice")->setCurrentIndex(4); // Top 10
    QCOMPARE(listedNames(), QStringList{"Kassenbuch"});
    // Kassenbuch, the one top entry, has platform 3, so taking that platform away as well empties
    // the list.
    control<QCheckBox>("Windows95Box")->setChecked(false);
    QVERIFY(listedNames().isEmpty());
}

void CollectionWindowTest::enterChoosesTheCurrentHit()
{
    QSignalSpy chosen(m_window.get(), &CollectionWindow::hitChosen);
    QLineEdit* line = control<QLineEdit>("SearchLine");
    line->setFocus();
    QTest::keyClicks(line, QStringLiteral("mueller"));
    // The first hit is already current after typing, so one Down reaches the second, Müller
    // Adressen.
    QTest::keyClick(line, Qt::Key_Down); // the list follows the line's arrow keys
    QTest::keyClick(line, Qt::Key_Return);
    QCOMPARE(chosen.size(), 1);
    // The signal's first argument carries the whole hit, which is compared below by name, disc
    // path and record.
    const auto hit = chosen.front().front().value<SearchHit>();
    QCOMPARE(hit.entry.name, QStringLiteral("Müller Adressen"));
    QCOMPARE(hit.discPath, QStringLiteral("/sammlung/heft-01.iso"));
    QCOMPARE(hit.entry.record, 0);
    // The list names the disc below the collection's folder.
    const QAbstractItemModel* hits = control<QTreeView>("HitList")->model();
    QCOMPARE(hits->index(1, HitListModel::Disc).data().toString(), QStringLiteral("heft-01.iso"));
}

void CollectionWindowTest::doubleClickChoosesTheHit()
{
    QSignalSpy chosen(m_window.get(), &CollectionWindow::hitChosen);
    QTreeView* list = control<QTreeView>("HitList");
    // With no search text all five entries are listed by name, so row 1 is Mueller Kartei. The
    // rectangle is in viewport coordinates, hence the clicks go to the viewport.
    const QRect second = list->visualRect(list->model()->index(1, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second.center());
    // A single emission for the click and the double click together shows that a plain click
    // chooses nothing.
    QTRY_COMPARE(chosen.size(), 1);
    QCOMPARE(chosen.front().front().value<SearchHit>().entry.name,
             QStringLiteral("Mueller Kartei"));
}

QTEST_MAIN(CollectionWindowTest)
#include "CollectionWindowTest.moc"
