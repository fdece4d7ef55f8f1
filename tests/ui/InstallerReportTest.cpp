// Nothing about an installer's start fails silently: the desktop's opener that fails, an
// installer or emulator that ends with an error at once, a second DOSBox on the same drive C:,
// a Windows program that needs the 32-bit Wine; Wine's prefix is made in a wait window first,
// and for Wine an image is copied whole, so that the installer finds the rest of its disc.
#include "catalog/CatalogTable.h"
#include "launch/WineInstallation.h"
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
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using wine_fixture::Kind;

// Qt Test runs the tests among these slots in turn, with init() before and cleanup() after each
// test and each data row. The tests start installers through a recording starter rather than for
// real, and read the messages by a ModalWatch, as "title|text|button".
class InstallerReportTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void openerFailures_data();
    void openerFailures();
    void failedEnds_data();
    void failedEnds();
    void secondDosBoxOnDriveC();
    void thirtyTwoBitProgramWithoutItsWine();
    void wineSetupFailureShowsWinesLastLines();
    void wineSetupThenInstaller();
    void imageIsCopiedWholeForWine();
    void isoIsMountedWhereTheDesktopCan_data();
    void isoIsMountedWhereTheDesktopCan();

private:
    QString m_savedDirectory;
};

namespace {

// A stand-in program at `path` that runs `script`.
void writeScript(const QString& path, const QByteArray& script)
{
    QFile file(path);
    // QVERIFY returns from this helper, not from the test that called it: on a failure the test is
    // marked as failed but its code goes on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + script);
    file.close();
    // The shell opens the script itself, so it needs the read bit besides the execute bit. Without
    // a write bit the same path cannot be written a second time by an ordinary user.
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::ExeOwner));
}

// A disc with one entry, its catalog open, and the entry's disc operations.
struct OneEntryDisc
{
    explicit OneEntryDisc(const CatalogEntry& entry) { disc.writeCatalog({entry}); }
    // Builds the parts in the order in which they depend on each other: the environment, the
    // catalog read into `table`, then the disc operations with the drive letter found on opening.
    // The returned reference is valid as long as `content` is not replaced.
    DiscContent& open()
    {
        environment = std::make_unique<Environment>(disc.environment(starter, currentDirectory));
        const CatalogStartup::Result result = CatalogStartup(*environment).open(table);
        content = std::make_unique<DiscContent>(*environment, table);
        content->setDriveLetter(result.driveLetter);
        return *content;
    }
    // Spelled out rather than read from the environment, because tests call it before open() has
    // made one, for example to put a ready prefix there.
    QString prefix() const { return disc.data.filePath(QStringLiteral("veltrana/wine")); }
    // A Windows entry whose wineboot is a stand-in running `script`.
    void addWindowsInstallerAndWineboot(const QByteArray& script)
    {
        disc.add(QStringLiteral("PROGS/ABC/SETUP.EXE"), wine_fixture::program(Kind::Windows64));
        const QString wineboot = disc.data.filePath(QStringLiteral("wineboot"));
        writeScript(wineboot, script);
        starter.installed << QStringLiteral("wineboot");
        starter.paths.insert(QStringLiteral("wineboot"), wineboot);
    }

    FakeDisc disc;
    RecordingStarter starter;
    CurrentDirectory currentDirectory;
    std::unique_ptr<Environment> environment;
    CatalogTable table;
    // Declared last and so destroyed first, while the environment and the table it was built on
    // still exist.
    std::unique_ptr<DiscContent> content;
};

// `system` picks the way of starting, as the rows of failedEnds show: 0 a shell script, 1 DOSBox,
// 3 Wine. `pfad` is the installer's path from the root of the disc, with backslashes, or empty
// when a test needs none.
CatalogEntry installerEntry(int system, const QString& pfad)
{
    CatalogEntry entry;
    entry.name = QStringLiteral("Alpha");
    entry.verz = QStringLiteral("ABC");
    entry.pfad = pfad;
    entry.system = system;
    return entry;
}

// A Windows entry whose installer reads a file elsewhere on its disc, the disc an .iso, its
// Wine prefix ready.
struct ImageDiscForWine
{
    // The disc is first a plain folder; isMade() packs it into the image, so what is added after
    // that call is not in the .iso. INHALT.TXT lies outside the installer's own folder, so a copy
    // of PROGS/ABC alone would lack it.
    ImageDiscForWine()
    {
        disc.writeCatalog({installerEntry(3, QStringLiteral("\\PROGS\\ABC\\SETUP.EXE"))});
        disc.add(QStringLiteral("PROGS/ABC/SETUP.EXE"), wine_fixture::program(Kind::Windows64));
        disc.add(QStringLiteral("DATEN/INHALT.TXT"), "Inhalt");
    }
    QString iso() const { return work.filePath(QStringLiteral("disc.iso")); }
    bool isMade() const
    {
        // Packs the folder anew on each call and waits for genisoimage to end. A program that is
        // not installed gives -2 from execute(), hence false, like a failed run. -J and -R keep
        // long names beside the short ISO 9660 ones.
        return QProcess::execute(QStringLiteral("genisoimage"),
                                 {QStringLiteral("-quiet"), QStringLiteral("-J"),
                                  QStringLiteral("-R"), QStringLiteral("-o"), iso(),
                                  disc.dir.path()}) == 0;
    }
    DiscContent& open()
    {
        environment = std::make_unique<Environment>(Environment::ofDiscImage(
            iso(), work.filePath(QStringLiteral("cache")), starter, currentDirectory));
        environment->dataFolder = work.filePath(QStringLiteral("data"));
        environment->logFolder = work.filePath(QStringLiteral("state"));
        wine_fixture::makeReadyPrefix(environment->dataFolder + QStringLiteral("/wine"));
        driveLetter = CatalogStartup(*environment).open(table).driveLetter;
        content = std::make_unique<DiscContent>(*environment, table);
        content->setDriveLetter(driveLetter);
        return *content;
    }
    // Where Wine's drive D: leads.
    QString driveD() const
    {
        // symLinkTarget() is empty when there is no such link, so a drive that was not set up
        // fails the comparisons in the tests instead of passing by chance.
        return QFileInfo(environment->dataFolder + QStringLiteral("/wine/dosdevices/d:"))
            .symLinkTarget();
    }

    FakeDisc disc;
    QTemporaryDir work;
    RecordingStarter starter;
    CurrentDirectory currentDirectory;
    std::unique_ptr<Environment> environment;
    QString driveLetter;
    CatalogTable table;
    // Destroyed before the table and the environment; isoIsMountedWhereTheDesktopCan resets it by
    // hand, since its end is what unmounts the image.
    std::unique_ptr<DiscContent> content;
};

} // namespace

void InstallerReportTest::init()
{
    failOnUnexpectedWarnings();
    m_savedDirectory = QDir::currentPath();
    ApplicationShell::setTitle(QStringLiteral("Veltrana"));
}

// Qt Test calls this after a failed test as well, so a watch or a changed directory left behind by
// an early return does not reach the next test.
void InstallerReportTest::cleanup()
{
    stopModalWatches();
    consumeEndRequest();
    QDir::setCurrent(m_savedDirectory);
}

void InstallerReportTest::openerFailures_data()
{
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("seen");
    // The opener's status 3 and the -1 for no opener lead to the same message; with status 4 the
    // message says that the program failed, and shows the number.
    QTest::newRow("no program for the type")
        << 3 << "Fehler|Für Dateien vom Typ .wri ist kein Programm eingerichtet.|OK";
    QTest::newRow("no opener at all")
        << -1 << "Fehler|Für Dateien vom Typ .wri ist kein Programm eingerichtet.|OK";
    QTest::newRow("the program failed")
        << 4
        << "Fehler|<disc>/share/Texte/ABC.wri konnte nicht geöffnet werden: Das Programm für "
           "Dateien vom Typ .wri ist fehlgeschlagen (xdg-open: 4).|OK";
}

void InstallerReportTest::openerFailures()
{
    QFETCH(int, exitCode);
    QFETCH(QString, seen);
    OneEntryDisc disc(installerEntry(1, {}));
    disc.disc.add(QStringLiteral("share/Texte/ABC.wri"));
    disc.starter.openerExitCode = exitCode;
    ModalWatch watch;
    disc.open().openDescription();
    QCOMPARE(disc.disc.onDisc(watch.seen), QStringList{seen});
}

void InstallerReportTest::failedEnds_data()
{
    QTest::addColumn<int>("system");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("how");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("seen"); // "" for no message; "<log>" stands for the log
    using How = ProgramStarter::Ending::How;
    const QString failed = QStringLiteral("Fehler|Das Installationsprogramm %1. Was es "
                                          "ausgegeben hat, steht in:\n<log>|OK");
    // A script's failure is reported even after 60 seconds, whereas Wine's status 1 after that
    // time is not: the last row below expects no message.
    QTest::newRow("script fails after a while")
        << 0 << "install.sh" << int(How::Exited) << 2 << 60 << failed.arg("endete mit Status 2");
    QTest::newRow("script succeeds") << 0 << "install.sh" << int(How::Exited) << 0 << 1 << "";
    QTest::newRow("DOSBox fails at once")
        << 1 << "INSTALL.EXE" << int(How::Exited) << 1 << 1 << failed.arg("endete mit Status 1");
    QTest::newRow("Wine crashes at once")
        << 3 << "SETUP.EXE" << int(How::Crashed) << 0 << 2 << failed.arg("ist abgestürzt");
    QTest::newRow("Wine cannot start") << 3 << "SETUP.EXE" << int(How::FailedToStart) << -1 << 0
                                       << failed.arg("konnte nicht gestartet werden");
    // The installer ran and the user saw it; its status is its own business then.
    QTest::newRow("Wine fails after a while")
        << 3 << "SETUP.EXE" << int(How::Exited) << 1 << 60 << "";
}

void InstallerReportTest::failedEnds()
{
    QFETCH(int, system);
    QFETCH(QString, file);
    QFETCH(int, how);
    QFETCH(int, exitCode);
    QFETCH(int, seconds);
    QFETCH(QString, seen);
    OneEntryDisc disc(installerEntry(system, QStringLiteral("\\PROGS\\ABC\\") + file));
    disc.disc.add(QStringLiteral("PROGS/ABC/") + file,
                  wine_fixture::program(system == 3 ? Kind::Windows64 : Kind::Dos));
    QVERIFY(wine_fixture::makeReadyPrefix(disc.prefix()));
    DiscContent& content = disc.open();
    content.startInstaller();
    QCOMPARE(disc.starter.starts.size(), 1);
    const QString log = disc.starter.starts.first().logFile;
    QCOMPARE(QFileInfo(log).path(), disc.environment->logFolder);

    ModalWatch watch;
    disc.starter.end({ProgramStarter::Ending::How(how), exitCode, seconds * 1000});
    // No message gives an empty list, which joins to the "" of the quiet rows; two messages would
    // be joined by a line break and match no row.
    QCOMPARE(watch.seen.join(u'\n').replace(log, QStringLiteral("<log>")), seen);
}

// Two DOS emulators writing one drive C: lose files: the second start says so instead.
void InstallerReportTest::secondDosBoxOnDriveC()
{
    OneEntryDisc disc(installerEntry(1, QStringLiteral("\\PROGS\\ABC\\INSTALL.EXE")));
    disc.disc.add(QStringLiteral("PROGS/ABC/INSTALL.EXE"), wine_fixture::program(Kind::Dos));
    DiscContent& content = disc.open();
    ModalWatch watch;
    content.startInstaller();
    content.startInstaller();
    QCOMPARE(disc.starter.starts.size(), 1);
    QCOMPARE(watch.seen, QStringList{QStringLiteral(
                             "Fehler|DOSBox läuft noch mit Laufwerk C:. Bitte DOSBox erst beenden: "
                             "zwei DOSBox auf einem Laufwerk C: verlieren Dateien.|OK")});
    // Once the first DOSBox has ended, drive C: is free again, and the next request counts as
    // start number two.
    disc.starter.end({ProgramStarter::Ending::How::Exited, 0, 60000});
    content.startInstaller();
    QCOMPARE(disc.starter.starts.size(), 2);
}

// A real 32-bit Windows program, built here: with the 64-bit Wine alone (this machine's Wine)
// the message names what is missing and how to install it.
void InstallerReportTest::thirtyTwoBitProgramWithoutItsWine()
{
    // A missing compiler fails the test, as the project's set-up provides it; a 32-bit Wine on the
    // machine only skips it, because the message cannot appear then.
    if (QStandardPaths::findExecutable(QStringLiteral("i686-w64-mingw32-gcc")).isEmpty())
        QFAIL("i686-w64-mingw32-gcc is not installed (scripts/setup installs it)");
    if (!WineInstallation().lacksThirtyTwoBit())
        QSKIP("this machine has the 32-bit Wine");
    OneEntryDisc disc(installerEntry(3, QStringLiteral("\\PROGS\\ABC\\SETUP.EXE")));
    QTemporaryDir build;
    const QString source = build.filePath(QStringLiteral("setup.c"));
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("int main(void) { return 0; }\n");
    file.close();
    QDir().mkpath(disc.disc.root() + QStringLiteral("/PROGS/ABC"));
    QCOMPARE(QProcess::execute(QStringLiteral("i686-w64-mingw32-gcc"),
                               {QStringLiteral("-o"),
                                disc.disc.root() + QStringLiteral("/PROGS/ABC/SETUP.EXE"), source}),
             0);
    // With the prefix ready, the missing start comes from the program's 32-bit format and not from
    // Wine's set-up.
    QVERIFY(wine_fixture::makeReadyPrefix(disc.prefix()));
    ModalWatch watch;
    disc.open().startInstaller();
    QVERIFY(disc.starter.starts.isEmpty());
    QCOMPARE(watch.seen,
             QStringList{QStringLiteral(
                 "Fehler|Dieses Installationsprogramm ist für 16- oder 32-Bit-Windows geschrieben. "
                 "Installiert ist nur das 64-Bit-Wine; das 32-Bit-Wine fehlt. Als "
                 "Administrator:\n\ndpkg --add-architecture i386 && apt-get update && apt-get "
                 "install wine32:i386|OK")});
}

void InstallerReportTest::wineSetupFailureShowsWinesLastLines()
{
    OneEntryDisc disc(installerEntry(3, QStringLiteral("\\PROGS\\ABC\\SETUP.EXE")));
    disc.addWindowsInstallerAndWineboot(
        "mkdir -p \"$WINEPREFIX/drive_c\"\n"
        "echo \"wine: failed to create C:\\\\windows\\\\system32 (error=3)\" >&2\n"
        "exit 1\n");
    ModalWatch watch;
    disc.open().startInstaller();
    QVERIFY(disc.starter.starts.isEmpty());
    QCOMPARE(watch.seen, QStringList{QStringLiteral(
                             "Fehler|Wine konnte nicht eingerichtet werden. Wine meldete zuletzt:"
                             "\n\nwine: failed to create C:\\windows\\system32 (error=3)|OK")});
    // The script had made drive_c, yet nothing may stay at the prefix's place, or a later start
    // might take the half-made folder for a ready one.
    QVERIFY(!QFileInfo::exists(disc.prefix()));
}

// The first Windows installer waits for Wine's prefix, in a window that can be cancelled, and
// then starts with the disc as drive D:.
void InstallerReportTest::wineSetupThenInstaller()
{
    OneEntryDisc disc(installerEntry(3, QStringLiteral("\\PROGS\\ABC\\SETUP.EXE")));
    // It ends when the test has seen the wait window.
    disc.addWindowsInstallerAndWineboot(
        "test -e \"$WINEPREFIX/dosdevices/d:\" && exit 7\n"
        "for i in $(seq 600); do test -e \"$WINEPREFIX.seen\" && break; "
        "sleep 0.05; done\n"
        "mkdir -p \"$WINEPREFIX/drive_c/windows/system32\"\n"
        "echo disable > \"$WINEPREFIX/.update-timestamp\"\n");
    QString waitText;
    bool cancellable = false;
    onNextModal([&](QWidget* window) {
        waitText = window->findChild<QLabel*>(QStringLiteral("WaitText"))->text();
        cancellable = window->findChild<QPushButton*>(QStringLiteral("WaitCancel")) != nullptr;
        QDir().mkpath(QFileInfo(disc.prefix()).path());
        // Opening for writing creates the empty file that the script waits for; the temporary
        // QFile closes it at once.
        QFile(disc.prefix() + QStringLiteral(".seen")).open(QIODevice::WriteOnly);
    });
    disc.open().startInstaller();
    QCOMPARE(waitText, QStringLiteral("Wine wird eingerichtet …"));
    QVERIFY(cancellable);
    QCOMPARE(disc.starter.starts.size(), 1);
    QCOMPARE(disc.starter.starts.first().program, QStringLiteral("/usr/bin/wine"));
    QCOMPARE(QFileInfo(disc.prefix() + QStringLiteral("/dosdevices/d:")).symLinkTarget(),
             disc.disc.root());
}

// An installer that reads the rest of its disc finds it: Wine's D: is the whole image, copied
// once in a wait window.
void InstallerReportTest::imageIsCopiedWholeForWine()
{
    ImageDiscForWine image;
    QVERIFY(image.isMade());
    DiscContent& content = image.open();

    content.startInstaller();
    QCOMPARE(image.starter.starts.size(), 1);
    const QString driveD = image.driveD();
    QVERIFY2(driveD.startsWith(image.work.filePath(QStringLiteral("cache/"))), qPrintable(driveD));
    QFile data(driveD + QStringLiteral("/DATEN/INHALT.TXT"));
    QVERIFY(data.open(QIODevice::ReadOnly));
    QCOMPARE(data.readAll(), QByteArray("Inhalt"));

    // A second start finds the copy.
    QVERIFY(!image.environment->disc.needsCopy(image.driveLetter + QStringLiteral(":\\"),
                                               DiscVolume::Contents::Everything));
    content.startInstaller();
    QCOMPARE(image.starter.starts.size(), 2);
}

void InstallerReportTest::isoIsMountedWhereTheDesktopCan_data()
{
    QTest::addColumn<bool>("daemonRuns");
    QTest::newRow("udisks2 mounts it") << true;
    QTest::newRow("no udisks2 daemon: the image is copied") << false;
}

// Where the desktop's udisks2 runs, an .iso is mounted read-only for Wine instead of copied,
// and unmounted when the disc's content goes. The stand-in for udisksctl answers as udisks2
// does and records what it was asked; the image's own folder stands in for its mount point.
void InstallerReportTest::isoIsMountedWhereTheDesktopCan()
{
    QFETCH(bool, daemonRuns);
    ImageDiscForWine image;
    QVERIFY(image.isMade());
    const QString record = image.work.filePath(QStringLiteral("udisksctl.log"));
    const QString udisksctl = image.work.filePath(QStringLiteral("udisksctl"));
    // The script notes its arguments first, so a refused request is recorded too. Without a daemon
    // it then complains and exits with 1 before the answers; otherwise loop-setup, called with -r
    // -f and the image, finds the image in $4 and answers with /dev/loop7.
    writeScript(udisksctl,
                "echo \"$*\" >> '" + QFile::encodeName(record) + "'\n" +
                    (daemonRuns ? QByteArray()
                                : "echo 'Error connecting to the udisks daemon' >&2; exit 1\n") +
                    "case \"$1\" in\n"
                    "loop-setup) echo \"Mapped file $4 as /dev/loop7.\" ;;\n"
                    "mount) echo 'Mounted /dev/loop7 at " +
                    QFile::encodeName(image.disc.dir.path()) +
                    "' ;;\n"
                    "unmount) echo 'Unmounted /dev/loop7.' ;;\n"
                    "esac\n");
    image.starter.installed << QStringLiteral("udisksctl");
    image.starter.paths.insert(QStringLiteral("udisksctl"), udisksctl);
    image.open().startInstaller();
    QCOMPARE(image.starter.starts.size(), 1);
    const QString driveD = image.driveD();
    // Exactly one of the two holds: with the daemon D: is the mount point, here the folder the
    // image was made from; without it D: lies in the cache.
    QCOMPARE(driveD == image.disc.dir.path(), daemonRuns);
    QCOMPARE(driveD.startsWith(image.work.filePath(QStringLiteral("cache/"))), !daemonRuns);
    // The record is complete only after this, because the end of the content is what unmounts the
    // image and frees the loop device.
    image.content.reset();

    QFile asked(record);
    QVERIFY(asked.open(QIODevice::ReadOnly));
    const QString options = QStringLiteral(" --no-user-interaction");
    const QString iso = image.iso();
    // The image is released in reverse order: unmounted before its loop device is deleted. Without
    // a daemon the first refusal is enough, and no further request follows.
    const QStringList expected =
        daemonRuns ? QStringList{QStringLiteral("loop-setup -r -f ") + iso + options,
                                 QStringLiteral("mount -b /dev/loop7") + options,
                                 QStringLiteral("unmount -b /dev/loop7") + options,
                                 QStringLiteral("loop-delete -b /dev/loop7") + options}
                   : QStringList{QStringLiteral("loop-setup -r -f ") + iso + options};
    // trimmed() drops the last line break, which would otherwise give an extra empty entry after
    // the split.
    QCOMPARE(QString::fromUtf8(asked.readAll()).trimmed().split(u'\n'), expected);
}

QTEST_MAIN(InstallerReportTest)
#include "InstallerReportTest.moc"
