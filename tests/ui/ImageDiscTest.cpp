// The program's disc operations on a disc image instead of a folder: the catalog opens, the
// description and the installer are started from their extracted copies, a second "Text lesen"
// extracts nothing again, and an image that cannot be read says why.
#include "catalog/CatalogTable.h"
#include "disc/ExtractionCache.h"
#include "disc/ImageVolume.h"
#include "platform/CurrentDirectory.h"
#include "tests/support/FakeDisc.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/RecordingStarter.h"
#include "tests/support/UnexpectedWarnings.h"
#include "tests/support/WineFixture.h"
#include "ui/ApplicationShell.h"
#include "ui/CatalogStartup.h"
#include "ui/DiscContent.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using wine_fixture::Kind;

// Each test writes a FakeDisc folder, packs it with makeIso and drives CatalogStartup and then
// DiscContent on an Environment made for that image. RecordingStarter notes what would be started,
// so the tests compare its records and the files left on disk.
class ImageDiscTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void entryOperationsUseExtractedCopies();
    void oldSystemInstallersReachTheImage();
    void installerThatCannotBeCopiedSaysWhy();
    void unreadableImageSaysWhy_data();
    void unreadableImageSaysWhy();

private:
    // The working directory belongs to the whole process and openDescription() changes it, so
    // init() saves it here and cleanup() puts it back for the next test.
    QString m_savedDirectory;
};

namespace {

// The disc's folder as an .iso with Joliet and Rock Ridge names.
QString makeIso(const FakeDisc& disc, const QString& iso)
{
    // The exit code is read after waiting up to 60 seconds for the process. A code other than 0
    // gives an empty string, which callers check with isEmpty().
    QProcess process;
    process.start(QStringLiteral("genisoimage"),
                  {QStringLiteral("-quiet"), QStringLiteral("-J"), QStringLiteral("-R"),
                   QStringLiteral("-o"), iso, disc.dir.path()});
    process.waitForFinished(60000);
    return process.exitCode() == 0 ? iso : QString();
}

} // namespace

void ImageDiscTest::init()
{
    failOnUnexpectedWarnings();
    m_savedDirectory = QDir::currentPath();
    ApplicationShell::setTitle(QStringLiteral("Veltrana"));
}

void ImageDiscTest::cleanup()
{
    // Qt Test calls cleanup() even when a failed check has left the test function early, so
    // leftovers are cleared here and not at the end of each test.
    stopModalWatches();
    consumeEndRequest();
    QDir::setCurrent(m_savedDirectory);
}

void ImageDiscTest::entryOperationsUseExtractedCopies()
{
    FakeDisc disc;
    CatalogEntry entry;
    entry.name = QStringLiteral("Sternenjäger");
    entry.verz = QStringLiteral("STERNE");
    entry.pfad = QStringLiteral("\\PROGS\\STERNE\\install.sh");
    // The value 1 also stands in the DOS entry of the next test, where a DOS program leads to
    // DOSBox; here the install.sh is expected to be started directly.
    entry.system = 1;
    disc.writeCatalog({entry});
    // A help file: it goes to the desktop's opener, which needs a real file.
    disc.add(QStringLiteral("share/Texte/STERNE.hlp"), "Weltraum");
    disc.add(QStringLiteral("PROGS/STERNE/install.sh"));
    // The catalog does not name this file. Finding it in the cache later shows that the
    // installer's whole folder was copied, subfolders included.
    disc.add(QStringLiteral("PROGS/STERNE/DATA/LEVEL.DAT"), "level");
    QTemporaryDir work;
    const QString iso = makeIso(disc, work.filePath(QStringLiteral("disc.iso")));
    QVERIFY(!iso.isEmpty());
    const QString cache = work.filePath(QStringLiteral("cache"));

    RecordingStarter starter;
    CurrentDirectory currentDirectory;
    Environment environment = Environment::ofDiscImage(iso, cache, starter, currentDirectory);
    // Placed inside the temporary folder, so that the listing at the end of the test accounts for
    // it as "state".
    environment.logFolder = work.filePath(QStringLiteral("state"));
    CatalogTable table;
    const CatalogStartup::Result result = CatalogStartup(environment).open(table);
    QVERIFY(!result.loadFailed);
    QCOMPARE(table.recordCount(), 1);
    // The image is addressed like a folder: the catalog's path is the image's path with the file
    // name appended, although no such path exists on the real file system.
    QCOMPARE(table.filePath(), iso + QStringLiteral("/programm.DBF"));

    DiscContent content(environment, table);
    content.setDriveLetter(result.driveLetter);
    content.openDescription();
    QCOMPARE(starter.started.size(), 1);
    const QString text = starter.started.first().mid(5); // after "open "
    // The slash after the cache path keeps a sibling folder whose name merely begins with "cache"
    // from matching.
    QVERIFY2(text.startsWith(cache + u'/'), qPrintable(text));
    QVERIFY(text.endsWith(QStringLiteral("/share/Texte/STERNE.hlp")));
    QFile file(text);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("Weltraum"));
    // Opening the description also makes the folder of the extracted copy the current directory.
    QCOMPARE(QDir::currentPath(), QFileInfo(text).path());

    // A second "Text lesen" hands over the same copy without extracting it again.
    const auto& volume = static_cast<const ImageVolume&>(environment.disc.volume());
    // Taken after the first opening, so the comparison below shows that the second one added no
    // extraction. The cast to ImageVolume holds because the environment was made by ofDiscImage().
    const int extracted = volume.extractedFiles();
    content.openDescription();
    QCOMPARE(starter.started.last(), starter.started.first());
    QCOMPARE(volume.extractedFiles(), extracted);

    // The installer runs from its extracted folder, with everything below it.
    content.startInstaller();
    // Both copies share one root in the cache. Cutting <root>/share/Texte/STERNE.hlp at "/share/"
    // leaves <root>, and the installer's folder is then <root>/PROGS/STERNE.
    const QString folder =
        text.left(text.indexOf(QStringLiteral("/share/"))) + QStringLiteral("/PROGS/STERNE");
    // The record has three parts divided by bars: the script, an empty middle part and the
    // script's own folder.
    QCOMPARE(starter.started.last(), folder + QStringLiteral("/install.sh||") + folder);
    QFile level(folder + QStringLiteral("/DATA/LEVEL.DAT"));
    QVERIFY(level.open(QIODevice::ReadOnly));
    QCOMPARE(level.readAll(), QByteArray("level"));
    // Nothing was written beside the image.
    QCOMPARE(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             (QStringList{"cache", "disc.iso", "state"}));
}

// DOSBox mounts the image itself as its CD drive; Wine's D: is the private copy of the whole
// image.
void ImageDiscTest::oldSystemInstallersReachTheImage()
{
    FakeDisc disc;
    CatalogEntry dos;
    dos.name = QStringLiteral("Rechner");
    dos.pfad = QStringLiteral("\\PROGS\\RECHNER\\SETUP.EXE");
    dos.system = 1;
    CatalogEntry windows;
    windows.name = QStringLiteral("Zeichner");
    windows.pfad = QStringLiteral("\\PROGS\\ZEICHNER\\SETUP.EXE");
    windows.system = 3;
    disc.writeCatalog({dos, windows});
    disc.add(QStringLiteral("PROGS/RECHNER/SETUP.EXE"), wine_fixture::program(Kind::Dos));
    disc.add(QStringLiteral("PROGS/ZEICHNER/SETUP.EXE"), wine_fixture::program(Kind::Windows64));
    QTemporaryDir work;
    const QString iso = makeIso(disc, work.filePath(QStringLiteral("disc.iso")));
    QVERIFY(!iso.isEmpty());
    const QString cache = work.filePath(QStringLiteral("cache"));

    RecordingStarter starter;
    CurrentDirectory currentDirectory;
    Environment environment = Environment::ofDiscImage(iso, cache, starter, currentDirectory);
    environment.dataFolder = work.filePath(QStringLiteral("data"));
    environment.logFolder = work.filePath(QStringLiteral("data/state"));
    // The prefix has to be in place before the Windows installer is started; its dosdevices folder
    // is where the D: link is looked up below.
    QVERIFY(wine_fixture::makeReadyPrefix(environment.dataFolder + QStringLiteral("/wine")));
    CatalogTable table;
    const CatalogStartup::Result result = CatalogStartup(environment).open(table);
    QVERIFY(!result.loadFailed);
    DiscContent content(environment, table);
    content.setDriveLetter(result.driveLetter);

    // startInstaller() works on the table's current record. The records keep the order given to
    // writeCatalog, so first() selects the DOS entry and moveBy(1) below the Windows one.
    table.first();
    content.startInstaller();
    QCOMPARE(starter.starts.size(), 1);
    QCOMPARE(starter.starts.last().program, QStringLiteral("/usr/bin/dosbox"));
    // The starter only records, so DOSBox never runs and the configuration stays on disk to be
    // examined.
    QFile configuration(environment.dataFolder + QStringLiteral("/dos/dosbox.conf"));
    QVERIFY(configuration.open(QIODevice::ReadOnly));
    const QString autoexec = QString::fromUtf8(configuration.readAll());
    QVERIFY2(autoexec.contains(QStringLiteral("imgmount d \"") + iso + QStringLiteral("\" -t iso")),
             qPrintable(autoexec));
    // The folder comes from the entry's path without its last part: \PROGS\RECHNER\SETUP.EXE gives
    // cd \PROGS\RECHNER.
    QVERIFY(autoexec.contains(QStringLiteral("cd \\PROGS\\RECHNER")));

    table.moveBy(1);
    content.startInstaller();
    QCOMPARE(starter.starts.size(), 2);
    QCOMPARE(starter.starts.last().program, QStringLiteral("/usr/bin/wine"));
    // value(0) yields an empty string when there are no arguments, so a missing one fails the
    // comparison instead of reading past the end of the list.
    QCOMPARE(starter.starts.last().arguments.value(0),
             QStringLiteral("D:\\PROGS\\ZEICHNER\\SETUP.EXE"));
    // Wine's drives are symbolic links in dosdevices. The target must lie in the cache, since Wine
    // needs a real folder where DOSBox can mount the image file.
    const QString driveD =
        QFileInfo(environment.dataFolder + QStringLiteral("/wine/dosdevices/d:")).symLinkTarget();
    QVERIFY2(driveD.startsWith(cache + u'/'), qPrintable(driveD));
    QFile installer(driveD + QStringLiteral("/PROGS/ZEICHNER/SETUP.EXE"));
    QVERIFY(installer.open(QIODevice::ReadOnly));
    QCOMPARE(installer.readAll(), wine_fixture::program(Kind::Windows64));
    // Nothing was written beside the image.
    QCOMPARE(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             (QStringList{"cache", "data", "disc.iso"}));
}

// An installer's folder that exists on the image but cannot be copied out of it: the message
// says so, and the folder is not named missing.
void ImageDiscTest::installerThatCannotBeCopiedSaysWhy()
{
    FakeDisc disc;
    CatalogEntry entry;
    entry.name = QStringLiteral("Sternenjäger");
    entry.pfad = QStringLiteral("\\PROGS\\STERNE\\install.sh");
    disc.writeCatalog({entry});
    disc.add(QStringLiteral("PROGS/STERNE/install.sh"));
    disc.add(QStringLiteral("PROGS/STERNE/DATA/LEVEL.DAT"), "level");
    QTemporaryDir work;
    const QString iso = makeIso(disc, work.filePath(QStringLiteral("disc.iso")));
    QVERIFY(!iso.isEmpty());
    const QString cache = work.filePath(QStringLiteral("cache"));
    // Something the copy cannot replace where one of the installer's files goes.
    const QString blocked = cache + u'/' + ExtractionCache::identityKey(iso) +
                            QStringLiteral("/tree/PROGS/STERNE/DATA/LEVEL.DAT");
    // Creates a folder, itself not empty, under the name of the file to be copied, so a file
    // cannot simply be put in its place.
    QVERIFY(QDir().mkpath(blocked + QStringLiteral("/in the way")));

    RecordingStarter starter;
    CurrentDirectory currentDirectory;
    const Environment environment = Environment::ofDiscImage(iso, cache, starter, currentDirectory);
    CatalogTable table;
    const CatalogStartup::Result result = CatalogStartup(environment).open(table);
    QVERIFY(!result.loadFailed);
    DiscContent content(environment, table);
    content.setDriveLetter(result.driveLetter);
    // The watch must exist before startInstaller(), because the message box appears during that
    // call. Each entry in seen reads title|text|buttons.
    ModalWatch watch;
    content.startInstaller();
    QCOMPARE(watch.seen,
             QStringList{QStringLiteral("Fehler|Die Datei %1 kann nicht aus dem Abbild kopiert "
                                        "werden.|OK")
                             .arg(blocked)});
    // The script itself is not blocked, yet it must not run when part of its folder could not be
    // copied.
    QVERIFY(starter.started.isEmpty());
}

void ImageDiscTest::unreadableImageSaysWhy_data()
{
    QTest::addColumn<QString>("image");
    QTest::addColumn<QString>("message"); // "@" stands for the image's path; "" for the question
    const QString noVolume = QStringLiteral(
        "Das Abbild @ kann nicht gelesen werden.\nKein ISO-9660-Dateisystem (das Abbild ist "
        "abgeschnitten, beschädigt oder von anderer Art).");
    // The image column names one of the files that unreadableImageSaysWhy() creates; it builds all
    // of them for every row and opens only the one named.
    QTest::newRow("truncated") << "cut.iso" << noVolume;
    QTest::newRow("garbage named .iso") << "text.iso" << noVolume;
    QTest::newRow("cue sheet without its .bin")
        << "lost.cue"
        << "Das Abbild @ kann nicht gelesen werden.\nlost.bin fehlt neben der .cue-Datei.";
    // A disc that can be read but has no catalog may lack only the database engine.
    QTest::newRow("readable, without a catalog: the question") << "empty.iso"
                                                               << "";
}

// An image that cannot be read at all says why, as veltrana-catalog does, instead of offering
// the database engine; it starts nothing.
void ImageDiscTest::unreadableImageSaysWhy()
{
    QFETCH(QString, image);
    QFETCH(QString, message);
    FakeDisc disc;
    // The image has a catalog before it is cut, so the truncation alone accounts for the failure.
    disc.addCatalog();
    QTemporaryDir work;
    QVERIFY(!makeIso(disc, work.filePath(QStringLiteral("cut.iso"))).isEmpty());
    // ISO 9660 uses sectors of 2048 bytes and puts its volume descriptors from sector 16 on, at
    // byte 32768. Keeping 10 sectors, 20480 bytes, leaves none of them.
    QFile::resize(work.filePath(QStringLiteral("cut.iso")), 10 * 2048);
    FakeDisc empty;
    empty.add(QStringLiteral("README.TXT"));
    QVERIFY(!makeIso(empty, work.filePath(QStringLiteral("empty.iso"))).isEmpty());
    QFile text(work.filePath(QStringLiteral("text.iso")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    // At 100000 bytes the file reaches well past byte 32768, so there is data where the first
    // volume descriptor belongs, but it is not one. This differs from the truncated case, where
    // nothing is there.
    text.write(QByteArray(100000, 'x'));
    text.close();
    QFile cue(work.filePath(QStringLiteral("lost.cue")));
    QVERIFY(cue.open(QIODevice::WriteOnly));
    // lost.bin is never created, so the cue sheet itself is readable but refers to a file that is
    // absent.
    cue.write("FILE \"lost.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n");
    cue.close();

    RecordingStarter starter;
    CurrentDirectory currentDirectory;
    const QString path = work.filePath(image);
    const Environment environment = Environment::ofDiscImage(
        path, work.filePath(QStringLiteral("cache")), starter, currentDirectory);
    QString shown;
    QStringList buttons;
    // Registered before open(), which shows the box and waits for it. Text and buttons are copied
    // out while the box exists, then Escape closes it so that open() can return.
    onNextModal([&](QWidget* box) {
        shown = static_cast<QMessageBox*>(box)->text();
        buttons = buttonTexts(box);
        QTest::keyClick(box, Qt::Key_Escape);
    });
    CatalogTable table;
    // Loading fails in every row, also for the readable image without a catalog; the rows differ
    // only in the box shown.
    QVERIFY(CatalogStartup(environment).open(table).loadFailed);
    if (message.isEmpty()) {
        // The image's path gets a trailing slash, as a disc folder would, and carriage returns in
        // the question are compared as line feeds.
        QCOMPARE(shown, CatalogStartup::openFailureQuestion(path + u'/').replace(u'\r', u'\n'));
        // The ampersands are Qt's mnemonic markers, which are part of a button's text.
        QCOMPARE(buttons, (QStringList{"&Ja", "&Nein"}));
    } else {
        // The temporary folder's path is known only at run time, so the "@" from the data row is
        // filled in here.
        QCOMPARE(shown, message.replace(u'@', path));
        QCOMPARE(buttons, QStringList{"OK"});
    }
    QVERIFY(starter.started.isEmpty());
}

QTEST_MAIN(ImageDiscTest)
#include "ImageDiscTest.moc"
