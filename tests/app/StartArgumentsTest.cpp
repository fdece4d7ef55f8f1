/*
 * Tests how the command line becomes a disc folder, a disc image, a collection folder or an error
 * line, and what the program does with it. parse() and imageFile() look at the parsed values
 * alone, environment() follows them to the catalog and the engine installer, and the last two
 * tests run the real executable. Place builds the files on disk anew for a test run, and '@' in
 * the rows is replaced by its folder just before use. The working directory is shared by the whole
 * process, so init() saves it and cleanup() restores it.
 */
#include "app/StartArguments.h"

#include "catalog/CatalogTable.h"
#include "generators/dbasewriter/CatalogFixture.h"
#include "launch/DiscPrograms.h"
#include "platform/CurrentDirectory.h"
#include "platform/InstanceLock.h"
#include "tests/support/RecordingStarter.h"
#include "tests/support/UnexpectedWarnings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

constexpr int processTimeoutMs = 30000;

// A place with a disc folder (catalog and engine installer), a folder named like an option,
// a plain file and a program folder without a catalog. '@' in a test row stands for it.
class Place
{
public:
    // The QVERIFY and QCOMPARE macros leave with a plain return, which a constructor allows; a
    // helper that returns a value could not use them.
    Place()
    {
        QVERIFY(m_dir.isValid());
        const QDir root(m_dir.path());
        QVERIFY(root.mkpath(QStringLiteral("disc/Share/BDE")));
        QVERIFY(root.mkpath(QStringLiteral("-disc")));
        QVERIFY(root.mkpath(QStringLiteral("bin")));
        // One entry is enough for environment() to open a real catalog.
        CatalogEntry entry;
        entry.name = QStringLiteral("Dateimanager");
        writeCatalog(path(QStringLiteral("@/disc/programm.DBF")), {entry});
        QFile setup(path(QStringLiteral("@/disc/Share/BDE/Setup.exe")));
        QVERIFY(setup.open(QIODevice::WriteOnly));
        setup.write("#!/bin/sh\n");
        setup.close();
        QVERIFY(setup.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // Opening for writing creates the file; it stays empty, since only its kind matters.
        QFile file(path(QStringLiteral("@/file.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A FIFO has the name of an image but is not a plain file. Opening one for reading blocks
        // until a writer comes, so its kind has to be found out without opening it.
        QCOMPARE(mkfifo(QFile::encodeName(path(QStringLiteral("@/pipe.iso"))).constData(), 0600),
                 0);
    }

    QString root() const { return m_dir.path(); }
    // Works on its own copy of the text and replaces every '@'. A text without one, such as
    // "--collection", "disc" or "", comes back unchanged, so options and relative names can go
    // through it too.
    QString path(QString text) const { return text.replace(u'@', m_dir.path()); }
    QStringList paths(const QStringList& texts) const
    {
        QStringList result;
        for (const QString& text : texts)
            result << path(text);
        return result;
    }

private:
    // Deletes the whole folder when the Place goes out of scope, so a process using it has to end
    // before that.
    QTemporaryDir m_dir;
};

struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// An environment for the real executable that needs no display. The runtime folder holds the
// instance lock, so a folder of the test's own keeps it apart from a Veltrana already running in
// the user's session.
QProcessEnvironment offscreen(const QString& runtime)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    return env;
}

} // namespace

class StartArgumentsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each row, as cleanup() runs after it, even when the row failed. parse() and
    // imageFile() move into a Place that is deleted when they return; without the way back the
    // next row would start in a folder that no longer exists.
    void init()
    {
        failOnUnexpectedWarnings();
        m_savedDirectory = QDir::currentPath();
    }
    void cleanup() { QDir::setCurrent(m_savedDirectory); }

    void parse_data();
    void parse();
    void imageFile_data();
    void imageFile();
    void environment_data();
    void environment();
    void realExecutable_data();
    void realExecutable();
    void secondStartWithAFolderEnds();

private:
    QString m_savedDirectory;
};

void StartArgumentsTest::parse_data()
{
    QTest::addColumn<QStringList>("arguments"); // after the program's name
    QTest::addColumn<QString>("discFolder");
    QTest::addColumn<QString>("error"); // the whole line, or a part of it after '~'

    QTest::newRow("none") << QStringList{} << ""
                          << "";
    QTest::newRow("folder") << QStringList{"@/disc"} << "@/disc"
                            << "";
    // The expected folder is the tidied path: this row and the next lose the trailing slash and
    // the "..".
    QTest::newRow("folder with a trailing slash") << QStringList{"@/disc/"} << "@/disc"
                                                  << "";
    QTest::newRow("folder given with ..") << QStringList{"@/bin/../disc"} << "@/disc"
                                          << "";
    // Resolved against the working directory, which parse() sets to the root of the Place.
    QTest::newRow("relative folder") << QStringList{"disc"} << "@/disc"
                                     << "";
    QTest::newRow("folder named like an option, after --")
        << QStringList{"--", "@/-disc"} << "@/-disc"
        << "";
    QTest::newRow("a file") << QStringList{"@/file.txt"} << ""
                            << "veltrana: @/file.txt: not a folder";
    QTest::newRow("a FIFO named like an image") << QStringList{"@/pipe.iso"} << ""
                                                << "veltrana: @/pipe.iso: not a plain file";
    QTest::newRow("missing") << QStringList{"@/nothing"} << ""
                             << "veltrana: @/nothing: no such folder";
    // An empty argument is an error and is not taken for the working directory; the message then
    // has nothing between its two colons.
    QTest::newRow("empty") << QStringList{""} << ""
                           << "veltrana: : no such folder";
    // The line end inside the name is shown as '?', so whoever reads stderr gets one line for one
    // error.
    QTest::newRow("line end in the name stays on one line") << QStringList{"@/a\nb"} << ""
                                                            << "veltrana: @/a?b: no such folder";
    QTest::newRow("two folders") << QStringList{"@/disc", "@/bin"} << ""
                                 << "veltrana: one disc folder at most (usage: veltrana "
                                    "[DISC-FOLDER | IMAGE | --collection FOLDER])";
    // Only the option's name is looked for, so the rest of the wording may change.
    QTest::newRow("unknown option") << QStringList{"--bogus"} << ""
                                    << "~bogus";
    // '#' in the folder column: the folder is a collection's.
    QTest::newRow("collection") << QStringList{"--collection", "@/bin"} << "#@/bin"
                                << "";
    // The root has no catalog itself, but its subfolder disc has one, so it counts as a collection
    // without the option.
    QTest::newRow("folder of discs without a catalog") << QStringList{"@"} << "#@"
                                                       << "";
    // An empty folder is still accepted as a disc folder here; the same folder is a collection in
    // the row that gives --collection.
    QTest::newRow("folder without catalog or discs") << QStringList{"@/bin"} << "@/bin"
                                                     << "";
    QTest::newRow("collection and a disc")
        << QStringList{"--collection", "@/bin", "@/disc"} << ""
        << "veltrana: one disc or collection at most (usage: veltrana [DISC-FOLDER | IMAGE | "
           "--collection FOLDER])";
    QTest::newRow("collection missing") << QStringList{"--collection", "@/nothing"} << ""
                                        << "veltrana: @/nothing: no such folder";
}

void StartArgumentsTest::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, discFolder);
    QFETCH(QString, error);
    Place place;
    // Needed by the row with a relative folder; the Place has to exist first.
    QDir::setCurrent(place.root());

    // The first entry is the program's name, as in the argument list of a running program, and
    // must not be taken for a folder.
    const StartArguments parsed =
        StartArguments::parse(QStringList{"/usr/bin/veltrana"} + place.paths(arguments));

    // For "#@/bin" the disc folder has to be empty and the collection folder is the path of
    // "@/bin". For a row without '#' it is the other way round, so each row also checks that the
    // other folder stays unset. In the error rows both are empty.
    const bool collection = discFolder.startsWith(u'#');
    QCOMPARE(parsed.discFolder(), collection ? QString() : place.path(discFolder));
    QCOMPARE(parsed.collectionFolder(), collection ? place.path(discFolder.mid(1)) : QString());
    QVERIFY(!parsed.isHelpRequested());
    // "~bogus" asks for three things: the program's prefix, the text "bogus" somewhere in the
    // message, and the usage.
    if (error.startsWith(u'~')) {
        QVERIFY2(parsed.errorText().startsWith(QStringLiteral("veltrana: ")),
                 qPrintable(parsed.errorText()));
        QVERIFY(parsed.errorText().contains(error.mid(1)));
        QVERIFY(parsed.errorText().contains(QStringLiteral("usage: veltrana [DISC-FOLDER | IMAGE | "
                                                           "--collection FOLDER]")));
    } else {
        // Compares the whole line; for a row without an error this means that there is no error
        // text.
        QCOMPARE(parsed.errorText(), place.path(error));
    }
    // Holds for every row, also for those where only a part of the message was compared.
    QVERIFY(!parsed.errorText().contains(u'\n'));
}

// A file named .iso, .bin or .cue is a disc too; whether it can be read is found out later.
void StartArgumentsTest::imageFile_data()
{
    QTest::addColumn<QString>("create"); // a file, or a folder when it ends in '/'
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("discImage");
    QTest::addColumn<QString>("discFolder");

    QTest::newRow("iso") << "@/disc.iso"
                         << "@/disc.iso"
                         << "@/disc.iso"
                         << "";
    QTest::newRow("cue sheet, upper case") << "@/DISC.CUE"
                                           << "@/DISC.CUE"
                                           << "@/DISC.CUE"
                                           << "";
    // The relative name comes back as a full path, so it stays valid if the working directory
    // changes later.
    QTest::newRow("bin, relative") << "@/disc.bin"
                                   << "disc.bin"
                                   << "@/disc.bin"
                                   << "";
    // imageFile() creates every file empty, so the result rests on the name and the kind of the
    // file and not on its contents.
    QTest::newRow("damaged image: still a disc") << "@/empty.iso"
                                                 << "@/empty.iso"
                                                 << "@/empty.iso"
                                                 << "";
    // What is on disk decides before the name does: a folder is a disc folder even when it ends in
    // .iso.
    QTest::newRow("a folder named like an image") << "@/mounted.iso/"
                                                  << "@/mounted.iso"
                                                  << ""
                                                  << "@/mounted.iso";
}

void StartArgumentsTest::imageFile()
{
    QFETCH(QString, create);
    QFETCH(QString, argument);
    QFETCH(QString, discImage);
    QFETCH(QString, discFolder);
    Place place;
    QDir::setCurrent(place.root());
    // A trailing '/' in the row asks for a folder; otherwise opening for writing leaves an empty
    // file of that name.
    if (create.endsWith(u'/')) {
        QVERIFY(QDir().mkpath(place.path(create)));
    } else {
        QFile file(place.path(create));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    const StartArguments parsed =
        StartArguments::parse(QStringList{"veltrana"} + place.paths({argument}));

    QCOMPARE(parsed.errorText(), QString());
    QCOMPARE(parsed.discImage(), place.path(discImage));
    QCOMPARE(parsed.discFolder(), place.path(discFolder));
}

void StartArgumentsTest::environment_data()
{
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QStringList>("arguments");

    // Place creates no file under either executable path; in the second row the path only tells
    // which folder the program is in.
    QTest::newRow("a folder: the disc is there, not beside the program")
        << "@/bin/veltrana" << QStringList{"@/disc"};
    QTest::newRow("no folder: the disc holds the program") << "@/disc/veltrana" << QStringList{};
}

// Both the catalog and the engine installer are found on the disc the arguments name.
void StartArgumentsTest::environment()
{
    QFETCH(QString, executable);
    QFETCH(QStringList, arguments);
    Place place;
    RecordingStarter starter;
    CurrentDirectory currentDirectory;

    const Environment environment =
        StartArguments::parse(QStringList{"veltrana"} + place.paths(arguments))
            .environment(place.path(executable), place.path(QStringLiteral("@/cache")), starter,
                         currentDirectory);

    // The disc's location has no trailing slash while the catalog directory has one. The drive
    // letter is the first character of the path, here "/".
    const QString disc = place.path(QStringLiteral("@/disc"));
    QCOMPARE(environment.disc.location(), disc);
    QCOMPARE(environment.disc.driveLetter(), disc.left(1));
    QCOMPARE(environment.catalogDirectory, disc + u'/');

    CatalogTable table;
    table.setDatabaseName(environment.catalogDirectory);
    // An exception must not leave a test function, so it becomes a failure that shows its text.
    try {
        table.open();
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
    QCOMPARE(table.filePath(), disc + QStringLiteral("/programm.DBF"));

    // The starter records the start as one text with '|' between its parts: the installer's path,
    // an empty part, and the folder the installer lies in. Comparing the whole list also shows
    // that nothing else was started.
    DiscPrograms(environment.disc, starter, currentDirectory).startEngineInstaller();
    QCOMPARE(starter.started, QStringList{disc + QStringLiteral("/Share/BDE/Setup.exe||") + disc +
                                          QStringLiteral("/Share/BDE")});
}

void StartArgumentsTest::realExecutable_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stderrLine"); // "" for no output on stderr
    QTest::addColumn<QString>("stdoutPart"); // "" for no output on stdout

    QTest::newRow("a file") << QStringList{"@/file.txt"} << 64
                            << "veltrana: @/file.txt: not a folder"
                            << "";
    QTest::newRow("missing folder")
        << QStringList{"@/nothing"} << 64 << "veltrana: @/nothing: no such folder"
        << "";
    // Help that was asked for is no error: it goes to stdout, stderr stays empty and the exit code
    // is 0.
    QTest::newRow("help") << QStringList{"--help"} << 0 << ""
                          << "DISC-FOLDER";
    QTest::newRow("help with Qt's options") << QStringList{"--help-all"} << 0 << ""
                                            << "DISC-FOLDER";
}

// The program ends by itself, so it never entered its event loop and showed no window.
void StartArgumentsTest::realExecutable()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, stderrLine);
    QFETCH(QString, stdoutPart);
    Place place;

    QProcess process;
    process.setProcessEnvironment(offscreen(place.root()));
    // VELTRANA_EXECUTABLE has to be defined by the build as a string literal.
    process.start(QStringLiteral(VELTRANA_EXECUTABLE), place.paths(arguments));
    // Fails when the program is still running after the time limit, as it would be with a window
    // open.
    QVERIFY(process.waitForFinished(processTimeoutMs));

    // Checked first because the exit code means nothing after a crash.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), exitCode);
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
    // Compares all of stderr with its single line end, so an additional warning from the program
    // or from Qt fails the row too.
    QCOMPARE(err, stderrLine.isEmpty() ? QString() : place.path(stderrLine) + u'\n');
    // The empty case needs its own check: every text contains the empty one, so contains() would
    // accept any output.
    if (stdoutPart.isEmpty())
        QCOMPARE(out, QString());
    else
        QVERIFY2(out.contains(stdoutPart), qPrintable(out));
}

// While one instance runs, a second one with another folder has to end by itself with exit code 0
// and leave the first running. Both get the same runtime folder and so meet at the same lock.
void StartArgumentsTest::secondStartWithAFolderEnds()
{
    Place place;
    QTemporaryDir runtime;
    const QString program = QStringLiteral(VELTRANA_EXECUTABLE);
    QProcess first;
    first.setProcessEnvironment(offscreen(runtime.path()));
    // Passes the first instance's messages on to the test's own stderr, where they help when the
    // lock never appears.
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    first.start(program, {place.path(QStringLiteral("@/disc"))});
    QVERIFY(first.waitForStarted());
    // Reads who holds the lock without trying to take it, which would get in the way of the first
    // instance. Gives 0 as long as there is no readable lock file.
    const auto lockHolder = [&] {
        QLockFile lock(InstanceLock::filePath(runtime.path(), QFileInfo(program).fileName()));
        qint64 pid = 0;
        QString host, app;
        return lock.getLockInfo(&pid, &host, &app) ? pid : 0;
    };
    // waitForStarted() only says that the process exists. Without this wait the second instance
    // could reach the lock before the first and stay open itself.
    QTRY_COMPARE_WITH_TIMEOUT(lockHolder(), first.processId(), processTimeoutMs);

    QProcess second;
    second.setProcessEnvironment(offscreen(runtime.path()));
    second.start(program, {place.path(QStringLiteral("@/bin"))});
    QVERIFY(second.waitForFinished(processTimeoutMs));

    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(first.state(), QProcess::Running);
    // The first instance would go on running, so it is killed, and waited for so that it is gone
    // before its folders are deleted.
    first.kill();
    first.waitForFinished();
}

QTEST_MAIN(StartArgumentsTest)
#include "StartArgumentsTest.moc"
