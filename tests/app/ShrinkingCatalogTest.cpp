// The catalog file shrinks under the open program: the list's next repaint reads records that
// are gone. The read error reaches the user once, through the application's exception box, and
// the list goes on painting what was read. The same holds for a damaged record that the table
// comes to only after the window shows, among the records it reads on a thread.
#include "app/VeltranaApplication.h"
#include "catalog/CatalogTable.h"
#include "generators/dbasewriter/CatalogFixture.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/UnexpectedWarnings.h"
#include "ui/ApplicationShell.h"
#include "ui/widgets/CatalogList.h"
#include "ui/widgets/DataLabel.h"
#include "ui/widgets/RowPanel.h"

#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

namespace {
// programm.DBF in the folder with the entries "Programm 0", "Programm 1", ...; its path.
QString writeNumberedCatalog(const QTemporaryDir& dir, int records)
{
    const QString file = dir.filePath(QStringLiteral("programm.DBF"));
    QList<CatalogEntry> entries;
    for (int i = 0; i < records; ++i) {
        CatalogEntry entry;
        entry.name = QStringLiteral("Programm %1").arg(i);
        entries.append(entry);
    }
    writeCatalog(file, entries);
    return file;
}
} // namespace

class ShrinkingCatalogTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { failOnUnexpectedWarnings(); }
    void cleanup() { stopModalWatches(); }

    void repaint_data();
    void repaint();
    void damagedRecordReadAfterShowing();
    void cutWhileTheRestIsRead_data();
    void cutWhileTheRestIsRead();
};

void ShrinkingCatalogTest::repaint_data()
{
    QTest::addColumn<qint64>("size"); // -1: in the middle of the last record
    QTest::addColumn<int>("record");  // the first the list cannot read: its top row, or the last
    QTest::newRow("empty") << qint64{0} << 295;
    QTest::newRow("in the header") << qint64{400} << 295;
    QTest::newRow("in the last record") << qint64{-1} << 300;
}

void ShrinkingCatalogTest::repaint()
{
    QFETCH(qint64, size);
    QFETCH(int, record);
    ApplicationShell::setTitle(QStringLiteral("Veltrana"));
    QTemporaryDir dir;
    const QString file = writeNumberedCatalog(dir, 300); // more than the file reads at once
    const qint64 openedSize = QFileInfo(file).size();
    if (size < 0)
        size = openedSize - 1 - catalogRecordLength() / 2;

    CatalogTable table;
    table.setDatabaseName(dir.path());
    table.setFilter(QString());
    table.open();
    CatalogList list;
    list.setTable(&table);
    list.panel()->resize(380, 40);
    auto* name = new DataLabel(list.panel());
    name->setField(&table, CatalogColumn::Name);
    name->setGeometry(4, 4, 300, 20);
    list.resize(400, 300);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.repaint(); // the first rows read while the file is whole

    QVERIFY(QFile::resize(file, size));
    QStringList boxes;
    const auto answer = [&](QWidget* box) {
        boxes << static_cast<QMessageBox*>(box)->text();
        QTest::keyClick(box, Qt::Key_Return);
    };
    onNextModal(answer);
    table.last();
    list.repaint();
    QTRY_COMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first(), QStringLiteral("%1: record %2 cannot be read: the file now has %3 "
                                           "bytes, it had %4 when it was opened.")
                                .arg(file)
                                .arg(record)
                                .arg(size)
                                .arg(openedSize));

    // Later repaints over the lost records, and over the first ones, bring no other box.
    onNextModal(answer);
    list.repaint();
    table.first();
    list.repaint();
    QCoreApplication::processEvents();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(table.text(0, CatalogColumn::Name), QStringLiteral("Programm 0"));
    QCOMPARE(QFileInfo(file).size(), size); // nothing written
}

void ShrinkingCatalogTest::damagedRecordReadAfterShowing()
{
    ApplicationShell::setTitle(QStringLiteral("Veltrana"));
    const int damaged = CatalogTable::firstRecords + 20; // 0-based
    QTemporaryDir dir;
    const QString file = writeNumberedCatalog(dir, CatalogTable::firstRecords + 50);
    QFile damage(file);
    QVERIFY(damage.open(QIODevice::ReadWrite));
    const QByteArray head = damage.read(12);
    const qint64 at = (static_cast<quint8>(head[8]) | static_cast<quint8>(head[9]) << 8) +
                      qint64{damaged} * catalogRecordLength();
    QVERIFY(damage.seek(at));
    damage.write("X", 1);
    damage.close();

    QStringList boxes;
    onNextModal([&](QWidget* box) {
        boxes << static_cast<QMessageBox*>(box)->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    CatalogTable table;
    table.setDatabaseName(dir.path());
    table.setFilter(QString());
    table.open(CatalogTable::RecordReading::FirstRecordsFirst);
    CatalogList list;
    list.setTable(&table);
    list.resize(400, 300);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    table.startReadingRecords(); // as the main window does once it is drawn
    QTRY_COMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first(), QStringLiteral("%1: record %2 (byte %3) has the flag byte 0x58, "
                                           "neither ' ' nor '*': the file is damaged or "
                                           "misaligned.")
                                .arg(file)
                                .arg(damaged + 1)
                                .arg(at));
    // The records before it are in the view; nothing more is reported.
    QCOMPARE(table.viewCount(), damaged);
    table.last();
    QCOMPARE(table.field(CatalogColumn::Name).asString(),
             QStringLiteral("Programm %1").arg(damaged - 1));
    QCoreApplication::processEvents();
    QCOMPARE(boxes.size(), 1);
}

void ShrinkingCatalogTest::cutWhileTheRestIsRead_data()
{
    QTest::addColumn<qint64>("size");
    QTest::newRow("empty") << qint64{0};
    QTest::newRow("100 bytes") << qint64{100};
}

// Cut after the first records are in the window and before the thread reads the rest: the box
// says where the read stopped and how long the file is now, not how long it was.
void ShrinkingCatalogTest::cutWhileTheRestIsRead()
{
    QFETCH(qint64, size);
    ApplicationShell::setTitle(QStringLiteral("Veltrana"));
    QTemporaryDir dir;
    const QString file = writeNumberedCatalog(dir, CatalogTable::firstRecords + 50);
    const qint64 openedSize = QFileInfo(file).size();
    QFile header(file);
    QVERIFY(header.open(QIODevice::ReadOnly));
    const QByteArray head = header.read(12);
    header.close();
    const qint64 stop = (static_cast<quint8>(head[8]) | static_cast<quint8>(head[9]) << 8) +
                        qint64{CatalogTable::firstRecords} * catalogRecordLength();

    QStringList boxes;
    onNextModal([&](QWidget* box) {
        boxes << static_cast<QMessageBox*>(box)->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    CatalogTable table;
    table.setDatabaseName(dir.path());
    table.setFilter(QString());
    table.open(CatalogTable::RecordReading::FirstRecordsFirst);
    CatalogList list;
    list.setTable(&table);
    list.resize(400, 300);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QVERIFY(QFile::resize(file, size));
    table.startReadingRecords();
    QTRY_COMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first(), QStringLiteral("%1: the read stopped at byte %2: the file now has %3 "
                                           "bytes, it had %4 when it was opened.")
                                .arg(file)
                                .arg(stop)
                                .arg(size)
                                .arg(openedSize));
}

int main(int argc, char* argv[])
{
    VeltranaApplication app(argc, argv);
    ShrinkingCatalogTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ShrinkingCatalogTest.moc"
