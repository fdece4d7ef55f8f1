/*
 * Follows a catalog's line from text to a started program and checks each stage on its own. Tables
 * compare the paths and command lines that are built from it; a recording starter then shows what
 * would be run or opened on a disc laid out in a temporary folder. The real starter runs small
 * shell scripts, whose output files and exit codes tell what reached them. The last tests cover
 * the text of DOSBox's configuration and the folders made for DOSBox and Wine. Current directory,
 * search path and child processes belong to the whole test process, so tests that change them
 * restore them, and two tests wait for the children they started.
 */
#include "launch/CommandLine.h"
#include "launch/CommandLineStarter.h"
#include "launch/DiscPath.h"
#include "launch/DiscPrograms.h"
#include "launch/DosBoxLaunch.h"
#include "launch/WineLaunch.h"
#include "platform/CurrentDirectory.h"
#include "platform/DetachedProgramStarter.h"
#include "platform/InOutError.h"
#include "platform/ProgramStarter.h"
#include "tests/support/RowName.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Rows of the tables print as their names in failure messages.
using rowprinting::PrintTo;

const QString e = QStringLiteral("E");

struct PathCase
{
    const char* name;
    // A function and not a finished string, so the path is built inside the test that checks it
    // and a failure there belongs to the row's name.
    std::function<QString()> build;
    const char* expected;
};

class DiscPaths : public testing::TestWithParam<PathCase>
{};

TEST_P(DiscPaths, AreBuiltFromTheDriveLetter)
{
    EXPECT_EQ(GetParam().build(), QString::fromUtf8(GetParam().expected));
}

// The three shapes an installer entry can have: a path from the root, a bare file name and a
// folder ending in a backslash. The rows below run each through both the directory and the path
// function.
const QString pfad = QStringLiteral("\\ABC\\SETUP.EXE");
const QString bare = QStringLiteral("SETUP.EXE");
const QString folder = QStringLiteral("\\ABC\\");

// The directory is what stands up to and including the last backslash: "\ABC\SETUP.EXE" gives
// "E:\ABC\". A bare "SETUP.EXE" has none, so its directory is "E:" and its path "E:SETUP.EXE",
// with no backslash put in. The letter is used unchecked, hence "\:\Share\BDE\" for a backslash,
// and empty names still give a path.
INSTANTIATE_TEST_SUITE_P(
    DriveE, DiscPaths,
    testing::Values(
        PathCase{"EngineDir", [] { return DiscPath::engineInstallerDirectory(e); },
                 "E:\\Share\\BDE\\"},
        PathCase{"EnginePath", [] { return DiscPath::engineInstallerPath(e); },
                 "E:\\Share\\BDE\\Setup.exe"},
        PathCase{"EngineDirNetwork",
                 [] { return DiscPath::engineInstallerDirectory(QStringLiteral("\\")); },
                 "\\:\\Share\\BDE\\"},
        PathCase{"Screenshot", [] { return DiscPath::screenshot(e, QStringLiteral("ABC")); },
                 "E:\\share\\Screens\\ABC.gif"},
        PathCase{"ScreenshotEmpty", [] { return DiscPath::screenshot(e, QString()); },
                 "E:\\share\\Screens\\.gif"},
        PathCase{"TextsDir", [] { return DiscPath::textsDirectory(e); }, "E:\\share\\Texte"},
        PathCase{"DescriptionBase",
                 [] { return DiscPath::descriptionBasePath(e, QStringLiteral("ABC")); },
                 "E:\\share\\Texte\\ABC"},
        PathCase{"DescriptionBaseEmpty", [] { return DiscPath::descriptionBasePath(e, QString()); },
                 "E:\\share\\Texte\\"},
        PathCase{"InstallerDir", [] { return DiscPath::installerDirectory(e, pfad); }, "E:\\ABC\\"},
        PathCase{"InstallerPath", [] { return DiscPath::installerPath(e, pfad); },
                 "E:\\ABC\\SETUP.EXE"},
        PathCase{"BareDir", [] { return DiscPath::installerDirectory(e, bare); }, "E:"},
        PathCase{"BarePath", [] { return DiscPath::installerPath(e, bare); }, "E:SETUP.EXE"},
        PathCase{"FolderDir", [] { return DiscPath::installerDirectory(e, folder); }, "E:\\ABC\\"},
        PathCase{"FolderPath", [] { return DiscPath::installerPath(e, folder); }, "E:\\ABC\\"}),
    RowName());

TEST(DiscPathDescriptions, KindsAreTriedInOrder)
{
    // The order is part of the result: for an entry with several descriptions the plain text comes
    // before the help file and the .wri file.
    EXPECT_EQ(
        DiscPath::descriptionExtensions(),
        QStringList({QStringLiteral(".txt"), QStringLiteral(".hlp"), QStringLiteral(".wri")}));
}

struct SplitCase
{
    const char* name;
    const char* line;
    const char* program;
    // The rest of the line as it was written, quotes included, while arguments holds the same text
    // split at blanks with the quotes taken off.
    const char* argumentText;
    QStringList arguments;
};

class CommandLineSplit : public testing::TestWithParam<SplitCase>
{};

TEST_P(CommandLineSplit, TakesTheFirstTokenAsProgram)
{
    const CommandLine line(QString::fromUtf8(GetParam().line));
    EXPECT_EQ(line.program(), QString::fromUtf8(GetParam().program));
    EXPECT_EQ(line.argumentText(), QString::fromUtf8(GetParam().argumentText));
    EXPECT_EQ(line.arguments(), GetParam().arguments);
}

// "Viewer" shows why both forms exist: the text keeps "A B.txt" whole, the list breaks it into two
// arguments. In "QuotedProgram" the quotes hold the program's blank together, and both blanks
// behind it are skipped. Shell characters pass through unchanged, with "q r" as one argument in
// the list. An empty line gives an empty program and no arguments.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineSplit,
    testing::Values(
        SplitCase{"ProgramOnly", "E:\\Share\\BDE\\Setup.exe", "E:\\Share\\BDE\\Setup.exe", "", {}},
        SplitCase{"Viewer",
                  "notepad E:\\share\\Texte\\A B.txt",
                  "notepad",
                  "E:\\share\\Texte\\A B.txt",
                  {"E:\\share\\Texte\\A", "B.txt"}},
        SplitCase{"QuotedProgram", "\"E:\\a b\\x.exe\"  /s", "E:\\a b\\x.exe", "/s", {"/s"}},
        SplitCase{"ShellCharactersStayData",
                  "E:x.exe a;b $(rm -rf ~) \"q r\" `id`",
                  "E:x.exe",
                  "a;b $(rm -rf ~) \"q r\" `id`",
                  {"a;b", "$(rm", "-rf", "~)", "q r", "`id`"}},
        SplitCase{"Empty", "", "", "", {}}),
    RowName());

// Records what would have been started.
class RecordingStarter : public ProgramStarter
{
public:
    // Writes a start as one string with bars between the parts. The bar after the program is there
    // even without arguments, so "run /x/run.sh|" means none, and an argument containing a blank
    // stays distinguishable from two. The environment is not recorded.
    void startProgram(const QString& program, const QStringList& arguments,
                      const QStringList&) override
    {
        started << QStringLiteral("run ") + program + u'|' + arguments.join(u'|');
    }
    // Recorded like an ordinary start; the log and the callback are dropped. The end is never
    // reported, so code that waits for it would not get on with this starter.
    void startLogged(const QString& program, const QStringList& arguments,
                     const QStringList& environment, const QString&, const EndReport&) override
    {
        startProgram(program, arguments, environment);
    }
    // Records the file and does not call the failure callback, so to the caller the opening looks
    // successful.
    void openDocument(const QString& file, const OpenerFailure&) override
    {
        started << QStringLiteral("open ") + file;
    }
    QString programPath(const QString&) const override { return {}; }
    QStringList started;
};

struct StartCase
{
    const char* name;
    const char* commandLine; // "@" stands for the drive letter
    const char* expected;    // "<root>" stands for the disc's folder; empty: nothing started
};

class Starting : public testing::TestWithParam<StartCase>
{
protected:
    // Lays out a disc whose names differ in case, permission and content, because these decide
    // together whether a file is run, opened or ignored. A failed ASSERT here makes the test stop
    // before its body.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QDir root(m_dir.path());
        ASSERT_TRUE(root.mkpath(QStringLiteral("INST/Sub")));
        ASSERT_TRUE(root.mkpath(QStringLiteral("INST/FAT")));
        ASSERT_TRUE(root.mkpath(QStringLiteral("share/Texte")));
        const auto runnable = QFile::ExeOwner | QFile::ReadOwner;
        const auto plain = QFile::ReadOwner | QFile::WriteOwner;
        write(QStringLiteral("INST/run.sh"), runnable);
        write(QStringLiteral("INST/SETUP.EXE"), plain, "MZ\x90");
        write(QStringLiteral("INST/a;b $(touch x).sh"), runnable);
        // The literal is split on purpose: a hexadecimal escape takes as many hex digits as
        // follow, so the E of ELF would otherwise become part of \x7f. The execute bit together
        // with this header makes the file a program of the host.
        write(QStringLiteral("INST/tool"), runnable,
              "\x7f"
              "ELF\x02\x01\x01");
        // What a FAT or ISO mount shows: every file carries the execute bit.
        write(QStringLiteral("INST/FAT/SETUP.EXE"), runnable, "MZ\x90");
        write(QStringLiteral("share/Texte/A B.txt"), plain);
        // Links: to a program of the host, into a folder and to a text outside the disc, and
        // one that stays on it.
        ASSERT_TRUE(m_outside.isValid());
        ASSERT_TRUE(QDir(m_outside.path()).mkpath(QStringLiteral("Setup")));
        // Lies in a second temporary folder and is runnable, so following a link to it would work.
        // That it is still not started can thus only come from its place outside the disc.
        QFile outsideScript(m_outside.filePath(QStringLiteral("Setup/install.sh")));
        ASSERT_TRUE(outsideScript.open(QIODevice::WriteOnly));
        outsideScript.write("#!/bin/sh\n");
        outsideScript.close();
        ASSERT_TRUE(outsideScript.setPermissions(runnable));
        ASSERT_TRUE(
            QFile::link(QStringLiteral("/bin/sh"), m_dir.filePath(QStringLiteral("INST/sh"))));
        ASSERT_TRUE(QFile::link(m_outside.filePath(QStringLiteral("Setup")),
                                m_dir.filePath(QStringLiteral("INST/Linked"))));
        ASSERT_TRUE(QFile::link(m_outside.filePath(QStringLiteral("Setup/install.sh")),
                                m_dir.filePath(QStringLiteral("share/Texte/OUT.txt"))));
        // The target is relative and is resolved from the link's own folder, so INST/go leads to
        // INST/run.sh and stays on the disc.
        ASSERT_TRUE(
            QFile::link(QStringLiteral("run.sh"), m_dir.filePath(QStringLiteral("INST/go"))));
    }
    // The file is closed before its permissions are set, so the content is on the disk by then and
    // a set without the write bit does not get in the way. The default content makes a runnable
    // shell script.
    void write(const QString& relative, QFile::Permissions permissions,
               const QByteArray& content = "#!/bin/sh\n")
    {
        QFile f(m_dir.filePath(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        ASSERT_TRUE(f.setPermissions(permissions));
    }
    QTemporaryDir m_dir;
    QTemporaryDir m_outside;
};

TEST_P(Starting, RunsExecutablesAndOpensEverythingElse)
{
    // The file veltrana does not exist; its path serves to make the folder it would stand in the
    // disc's root. The letter is then asked from the disc, and the rows' "@" takes its place.
    const Disc disc = Disc::ofExecutable(m_dir.filePath(QStringLiteral("veltrana")));
    RecordingStarter starter;
    QString line = QString::fromUtf8(GetParam().commandLine);
    line.replace(u'@', disc.driveLetter());

    CommandLineStarter(disc, starter).start(line);

    QString expected = QString::fromUtf8(GetParam().expected);
    expected.replace(QStringLiteral("<root>"), m_dir.path());
    // An empty expectation means an empty list, not a list holding an empty string, so a row
    // without a start fails if anything at all was recorded.
    EXPECT_EQ(starter.started, expected.isEmpty() ? QStringList() : QStringList{expected});
}

// Names are found without regard to case, and the disc's own spelling is what gets started:
// "@:\inst\RUN.SH" runs INST/run.sh. An "MZ" program is opened even when it carries the execute
// bit, so the bit alone does not decide. A link is run under its own name, INST/go, provided its
// target stays on the disc. "OtherDrive" relies on the disc's letter not being E.
INSTANTIATE_TEST_SUITE_P(
    Lines, Starting,
    testing::Values(StartCase{"Executable", "@:\\inst\\RUN.SH", "run <root>/INST/run.sh|"},
                    StartCase{"ExecutableWithArguments", "@:\\INST\\run.sh -x \"a b\"",
                              "run <root>/INST/run.sh|-x|a b"},
                    StartCase{"ElfImage", "@:\\INST\\tool /q", "run <root>/INST/tool|/q"},
                    StartCase{"ForeignInstaller", "@:\\INST\\setup.exe",
                              "open <root>/INST/SETUP.EXE"},
                    StartCase{"ForeignInstallerMarkedExecutable", "@:\\INST\\FAT\\Setup.exe",
                              "open <root>/INST/FAT/SETUP.EXE"},
                    StartCase{"Missing", "@:\\INST\\gone.exe", ""},
                    StartCase{"Folder", "@:\\INST\\Sub\\", ""},
                    StartCase{"OtherDrive", "E:\\INST\\run.sh", ""},
                    StartCase{"ShellCharactersInName", "\"@:\\INST\\a;b $(touch x).sh\"",
                              "run <root>/INST/a;b $(touch x).sh|"},
                    // The old viewers' names mean nothing special in a catalog's line: the
                    // program is looked for on the disc like any other.
                    StartCase{"ViewerNameIsNoProgramHere", "notepad @:\\share\\Texte\\A B.txt", ""},
                    StartCase{"LinkToHostProgram", "@:\\INST\\sh -c \"touch x\"", ""},
                    StartCase{"LinkedFolderOutside", "@:\\INST\\Linked\\install.sh", ""},
                    StartCase{"LinkWithinDisc", "@:\\INST\\GO -x", "run <root>/INST/go|-x"}),
    RowName());

// The real starter: the program runs in the current directory, gets its arguments as data and
// no shell ever sees the line.
TEST(DetachedStart, RunsTheProgramInTheCurrentDirectoryWithoutAShell)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("INST")));
    const QString script = dir.filePath(QStringLiteral("INST/run.sh"));
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script prints its folder and then each argument on a line of its own. It writes to a
        // .tmp file and renames it at the end, so the waiting test cannot read a half-written
        // result. $0 is the script's path, which makes the result INST/run.sh.out.
        f.write("#!/bin/sh\n{ pwd; for a; do printf '%s\\n' \"$a\"; done; } > \"$0.tmp\" && "
                "mv \"$0.tmp\" \"$0.out\"\n");
        f.close();
        ASSERT_TRUE(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    const QString saved = QDir::currentPath();
    const Disc disc = Disc::ofExecutable(dir.filePath(QStringLiteral("veltrana")));
    DetachedProgramStarter starter;
    // The start takes no folder of its own: the program inherits the current one. It is therefore
    // set before the start, and the old one was saved above because the change affects the whole
    // test process.
    CurrentDirectory().set(disc.hostPath(disc.driveLetter() + QStringLiteral(":\\INST\\")));

    CommandLineStarter(disc, starter)
        .start(disc.driveLetter() + QStringLiteral(":\\INST\\run.sh a;b $(touch pwned) \"c d\""));
    // Put back before the script's result is awaited. The expected folder is still INST, so it
    // must have been taken over by the time start() returned.
    QDir::setCurrent(saved);

    QFile out(script + QStringLiteral(".out"));
    const QDeadlineTimer deadline(20000);
    while (!out.exists() && !deadline.hasExpired())
        QThread::msleep(10);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(out.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // The canonical path is compared because the shell may print the folder with links resolved.
    // Of the line's parts just the quoted "c d" keeps its blank; "$(touch pwned)" arrives as two
    // plain words.
    EXPECT_EQ(lines, QStringList({QDir(dir.filePath(QStringLiteral("INST"))).canonicalPath(),
                                  QStringLiteral("a;b"), QStringLiteral("$(touch"),
                                  QStringLiteral("pwned)"), QStringLiteral("c d")}));
    // A shell reading the line would have run the touch and left this file in the folder the
    // program was started in.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("INST/pwned"))));
}

// States ('R', 'S', 'Z', ...) of this process's children, read from /proc.
QList<char> childStates()
{
    QList<char> states;
    const QString self = QString::number(QCoreApplication::applicationPid());
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    // The list also holds folders that are not processes, and a process may end between listing
    // and reading. Both show as a stat file that cannot be opened and are skipped.
    for (const QString& pid : entries) {
        QFile stat(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (comm) state ppid ...": the command name may hold blanks and parentheses.
        const QByteArray line = stat.readAll();
        // Searches for the last parenthesis and skips it and the blank behind it. From "42 (my
        // (sh) S 7 1" this leaves "S 7 1", so field 0 is the state S and field 1 the parent 7.
        // Splitting the whole line would go wrong as soon as a command name has a blank.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(1) == self.toLatin1())
            states << fields.at(0).at(0);
    }
    return states;
}

TEST(DetachedStart, LeavesNoZombieBehind)
{
    // The count covers the whole process, so a child left by an earlier test would spoil the
    // result. The test insists on starting without one.
    ASSERT_TRUE(childStates().isEmpty());
    DetachedProgramStarter starter;

    starter.startProgram(QStringLiteral("/bin/true"), {}, {});

    // Wait until no child is left running; one that has ended but was never reaped stays.
    const QDeadlineTimer deadline(20000);
    // Goes on while some child is in a state other than Z. With {S} it is 1 > 0 and the wait
    // continues; with {Z} it is 1 > 1 and it ends, so a zombie does not use up the deadline but
    // fails the comparison below.
    while (childStates().size() > childStates().count('Z') && !deadline.hasExpired())
        QThread::msleep(10);
    EXPECT_EQ(childStates(), QList<char>());
}

// The desktop's opener runs while the event loop goes on; a non-zero exit code (3: no program
// for the type, 4: the program failed) is reported afterwards with the code, a clean end is
// not. A program started with additions to the environment finds them there.
TEST(DetachedStart, OpenerWithoutHandlerIsReportedLater)
{
    int argc = 1;
    char name[] = "launch_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    QFile opener(bin.filePath(QStringLiteral("xdg-open")));
    ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
    // Takes the place of the desktop's opener and chooses its exit code by the file's ending: 3
    // for .hlp, 4 for .wri and 0 otherwise. The documents named below need not exist, since the
    // script looks just at the name.
    opener.write("#!/bin/sh\ncase \"$1\" in *.hlp) exit 3;; *.wri) exit 4;; esac\nexit 0\n");
    opener.close();
    ASSERT_TRUE(opener.setPermissions(QFile::ReadOwner | QFile::ExeOwner));
    const QByteArray path = qgetenv("PATH");
    // The folder goes in front of the old search path, so this xdg-open is found before an
    // installed one while the other programs stay reachable. The old value is kept to be restored
    // at the end.
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
    DetachedProgramStarter starter;
    QStringList reported;
    const QString written = bin.filePath(QStringLiteral("prefix"));

    // Makes a callback for one file. The inner function copies the pointer to the name, which is a
    // literal and outlives it, and refers to the list, so the list must exist until the last
    // opener has been reaped.
    const auto reportAs = [&reported](const char* file) {
        return [&reported, file](int exitCode) {
            reported << QString::fromLatin1(file) + u' ' + QString::number(exitCode);
        };
    };
    starter.openDocument(QStringLiteral("/disc/share/Texte/A.txt"), reportAs("A.txt"));
    starter.openDocument(QStringLiteral("/disc/share/Texte/B.hlp"), reportAs("B.hlp"));
    starter.openDocument(QStringLiteral("/disc/share/Texte/C.wri"), reportAs("C.wri"));
    // What follows the script text fills $0 and then $1, so the word "sh" is needed as a
    // placeholder in front of the file's path. The script writes the variable it finds in its
    // environment to that file.
    starter.startProgram(QStringLiteral("/bin/sh"),
                         {QStringLiteral("-c"),
                          QStringLiteral("printf %s \"$WINEPREFIX\" > \"$1\""),
                          QStringLiteral("sh"), written},
                         {QStringLiteral("WINEPREFIX=/home/u/.local/share/veltrana/wine")});
    EXPECT_EQ(reported, QStringList()); // nothing is waited for

    // Until the openers have ended and been reaped, which reports them.
    const QDeadlineTimer deadline(20000);
    // Two conditions, as the wait has two aims: the openers must be reaped, and the shell's file
    // must be there. Events are processed meanwhile because the openers' ends are reported through
    // them.
    while ((!childStates().isEmpty() || !QFileInfo::exists(written)) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // One more round delivers a report that the last reaping may have left in the queue after the
    // loop's condition was already met.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the openers' objects
    qputenv("PATH", path);

    // The openers run side by side and may end in either order, so the reports are sorted before
    // the comparison. A.txt is missing from the list because its opener ended with 0.
    reported.sort();
    EXPECT_EQ(reported, (QStringList{QStringLiteral("B.hlp 3"), QStringLiteral("C.wri 4")}));
    QFile prefix(written);
    ASSERT_TRUE(prefix.open(QIODevice::ReadOnly));
    EXPECT_EQ(prefix.readAll(), QByteArray("/home/u/.local/share/veltrana/wine"));
}

// Enters the folder it is handed without changing the process's current directory.
class RecordingCurrentDirectory : public CurrentDirectory
{
public:
    // A folder that cannot be entered is passed to the real class for its exception, and entered
    // then stays empty. An existing one is merely noted, which leaves the other tests' current
    // directory alone.
    void set(const QString& hostPath) override
    {
        if (!QFileInfo(hostPath).isDir())
            CurrentDirectory::set(hostPath); // throws as entering it would
        entered = hostPath;
    }
    QString entered;
};

struct FolderCase
{
    const char* name;
    const char* share; // what "share" is: "folder", "out" (a link to a folder outside)
    const char* texte; // what "share/Texte" is: "folder", "out", "within", "missing"
    int code;          // the error entering it, 0 for none
};

class DescriptionFolder : public testing::TestWithParam<FolderCase>
{};

// A texts folder that leads out of the disc fails as a missing one does, with the same code.
TEST_P(DescriptionFolder, LeadingOutOfTheDiscReadsAsMissing)
{
    QTemporaryDir dir;
    QTemporaryDir outside;
    ASSERT_TRUE(QDir(outside.path()).mkpath(QStringLiteral("share/Texte")));
    // This description lies where a followed link would lead. If the search went there, it would
    // find ABC.txt instead of failing.
    QFile text(outside.filePath(QStringLiteral("share/Texte/ABC.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.close();
    const QDir disc(dir.path());
    // Makes one level of the disc by its kind and tells whether that worked. "missing" and the
    // empty string make nothing and count as success. For "within" a real folder, share/Other, is
    // made beside the link, whose relative target is resolved from share.
    const auto make = [&](const char* kind, const QString& relative) {
        const QByteArray k(kind);
        if (k == "folder")
            return disc.mkpath(relative);
        if (k == "out")
            return QFile::link(outside.filePath(relative), disc.filePath(relative));
        if (k == "within")
            return disc.mkpath(QStringLiteral("share/Other")) &&
                   QFile::link(QStringLiteral("Other"), disc.filePath(relative));
        return true;
    };
    ASSERT_TRUE(make(GetParam().share, QStringLiteral("share")));
    // When share is itself a link, the folder outside already has a Texte in it. Making another
    // would write through the link.
    if (QByteArray(GetParam().share) == "folder") {
        ASSERT_TRUE(make(GetParam().texte, QStringLiteral("share/Texte")));
    }
    const Disc onDisc = Disc::ofExecutable(dir.filePath(QStringLiteral("veltrana")));
    RecordingStarter starter;
    RecordingCurrentDirectory currentDirectory;

    int code = 0;
    try {
        // The empty result is checked just when no exception comes: in "LinkWithinDisc" the folder
        // can be entered but holds no description. In the other rows the exception skips the
        // comparison and its code is kept.
        EXPECT_EQ(
            DiscPrograms(onDisc, starter, currentDirectory).findDescription(QStringLiteral("ABC")),
            QString());
    } catch (const InOutError& error) {
        code = int(error.code());
    }

    EXPECT_EQ(code, GetParam().code);
    if (code != 0) {
        // After an error no folder may have been entered, so a link leading out is refused before
        // the change of directory and not undone after it.
        EXPECT_TRUE(currentDirectory.entered.isEmpty());
    }
    EXPECT_EQ(starter.started, QStringList());
}

// The code depends on the level that fails: 2 when share is there and Texte is missing or leads
// out, 3 when share itself leads out.
INSTANTIATE_TEST_SUITE_P(Folders, DescriptionFolder,
                         testing::Values(FolderCase{"Missing", "folder", "missing", 2},
                                         FolderCase{"TexteLinksOut", "folder", "out", 2},
                                         FolderCase{"ShareLinksOut", "out", "", 3},
                                         FolderCase{"LinkWithinDisc", "folder", "within", 0}),
                         RowName());

// What DOSBox is told for each kind of disc and each end of the session.
struct DosBoxCase
{
    const char* name;
    DosBoxLaunch::DiscKind kind;
    const char* disc;
    // Taken with or without a leading and a closing backslash. The configuration puts it into one
    // form, so "\PROGS\ABC\" and "DOS" become "cd \PROGS\ABC" and "cd \DOS", and the root stays
    // "\".
    const char* folder;
    const char* program; // on D:, from its root
    const char* arguments;
    const char* title;
    DosBoxLaunch::AtEnd atEnd;
    const char* autoexec; // behind "[autoexec]"
};

class DosBoxConfiguration : public testing::TestWithParam<DosBoxCase>
{};

TEST_P(DosBoxConfiguration, MountsTheDiscAsDAndStartsTheInstaller)
{
    DosBoxLaunch launch(QStringLiteral("/home/u/.local/share/veltrana"));
    launch.setDisc(GetParam().kind, QString::fromUtf8(GetParam().disc));
    launch.setCurrentFolder(QString::fromUtf8(GetParam().folder));
    launch.setProgram(QString::fromUtf8(GetParam().program));
    launch.setArguments(QString::fromUtf8(GetParam().arguments));
    launch.setTitle(QString::fromUtf8(GetParam().title));
    launch.setAtEnd(GetParam().atEnd);

    const QByteArray config = launch.config();
    // "[autoexec]" and its line break are eleven characters, so the comparison begins with the
    // first command. Converting to std::string makes a failure print the text readably.
    EXPECT_EQ(config.mid(config.indexOf("[autoexec]\n") + 11).toStdString(), GetParam().autoexec);
    // Only the configuration's own sections: DOSBox takes any line that starts with a
    // section's name in brackets as the start of that section.
    QList<QByteArray> sections;
    // Blanks in front are trimmed before the test, so an indented section name counts as well. A
    // value from the catalog that opened a section would appear as an extra element in this list.
    for (const QByteArray& line : config.split('\n'))
        if (line.trimmed().startsWith('['))
            sections.append(line);
    EXPECT_EQ(sections, QList<QByteArray>({"[sdl]", "[dosbox]", "[cpu]", "[dos]", "[autoexec]"}));
    EXPECT_EQ(launch.arguments(),
              QStringList({QStringLiteral("-conf"),
                           QStringLiteral("/home/u/.local/share/veltrana/dos/dosbox.conf")}));
}

// Titles are written in DOS's character set, where ü is the byte 0x81, so "Mühle" becomes
// "M\x81hle". Carriage return and line feed each turn into a blank: "A\r\nB" gives "A  B" with
// two. Percent signs are doubled, and > and | become blanks, so "%PATH% >C:" ends as "%%PATH%%
// C:".
INSTANTIATE_TEST_SUITE_P(
    Discs, DosBoxConfiguration,
    testing::Values(
        DosBoxCase{"Folder", DosBoxLaunch::DiscKind::Folder, "/media/cdrom", "\\PROGS\\ABC\\",
                   "\\PROGS\\ABC\\INSTALL.EXE", "", "Mühle", DosBoxLaunch::AtEnd::StayAtPrompt,
                   "@echo off\nmount c \"/home/u/.local/share/veltrana/dos/c\"\n"
                   "mount d \"/media/cdrom\" -t cdrom\nd:\ncd \\PROGS\\ABC\ncls\necho.M\x81hle\n"
                   "echo.\nD:\\PROGS\\ABC\\INSTALL.EXE\n"},
        DosBoxCase{"Image", DosBoxLaunch::DiscKind::Image, "/home/u/Meine CDs/Spiele 1995.iso",
                   "\\", "SETUP.EXE", "/Q", "Mühle", DosBoxLaunch::AtEnd::StayAtPrompt,
                   "@echo off\nmount c \"/home/u/.local/share/veltrana/dos/c\"\n"
                   "imgmount d \"/home/u/Meine CDs/Spiele 1995.iso\" -t iso\nd:\ncd \\\n"
                   "cls\necho.M\x81hle\necho.\nD:\\SETUP.EXE /Q\n"},
        DosBoxCase{"ExitAfterwards", DosBoxLaunch::DiscKind::Folder, "/media/cdrom", "DOS",
                   "DOS\\INSTALL.COM", "", "Mühle", DosBoxLaunch::AtEnd::Exit,
                   "@echo off\nmount c \"/home/u/.local/share/veltrana/dos/c\"\n"
                   "mount d \"/media/cdrom\" -t cdrom\nd:\ncd \\DOS\ncls\necho.M\x81hle\n"
                   "echo.\nD:\\DOS\\INSTALL.COM\nexit\n"},
        // The installer is named by its path on D:, so a file named like one of DOSBox's own
        // commands is that file, never the command of the same name.
        DosBoxCase{"BuiltInName", DosBoxLaunch::DiscKind::Folder, "/media/cdrom", "\\PROGS\\X\\",
                   "\\PROGS\\X\\MOUNT", "e /", "Mühle", DosBoxLaunch::AtEnd::StayAtPrompt,
                   "@echo off\nmount c \"/home/u/.local/share/veltrana/dos/c\"\n"
                   "mount d \"/media/cdrom\" -t cdrom\nd:\ncd \\PROGS\\X\ncls\necho.M\x81hle\n"
                   "echo.\nD:\\PROGS\\X\\MOUNT e /\n"},
        // A line break in the catalog's values adds no command of its own.
        DosBoxCase{"LineBreaks", DosBoxLaunch::DiscKind::Folder, "/media/cd\nrom", "A\r\nB",
                   "A\r\nB\\SETUP.EXE\nmount e /", "/Q\nmount f /", "M\nmount g /",
                   DosBoxLaunch::AtEnd::StayAtPrompt,
                   "@echo off\nmount c \"/home/u/.local/share/veltrana/dos/c\"\n"
                   "mount d \"/media/cd rom\" -t cdrom\nd:\ncd \\A  B\ncls\necho.M mount g /\n"
                   "echo.\nD:\\A  B\\SETUP.EXE mount e / /Q mount f /\n"},
        // A file or folder named like a section of the configuration stays a word of a
        // command line.
        DosBoxCase{"SectionNames", DosBoxLaunch::DiscKind::Folder, "/media/cdrom", "[dosbox]",
                   "[autoexec]", "[sdl]", "[cpu]", DosBoxLaunch::AtEnd::Exit,
                   "@echo off\nmount c \"/home/u/.local/share/veltrana/dos/c\"\n"
                   "mount d \"/media/cdrom\" -t cdrom\nd:\ncd \\[dosbox]\ncls\necho.[cpu]\n"
                   "echo.\nD:\\[autoexec] [sdl]\nexit\n"},
        // The autoexec section runs as a batch file: its percent signs are the catalog's own
        // characters, never variables, and nothing redirects or pipes. A title of "ON" or
        // "/?" is shown, not taken as an option of echo.
        DosBoxCase{"ShellCharacters", DosBoxLaunch::DiscKind::Folder, "/media/cdrom", "\\100%\\",
                   "\\100%\\SETUP.EXE", "/D=%PATH% >C:\\X.TXT|mount e /", "ON",
                   DosBoxLaunch::AtEnd::StayAtPrompt,
                   "@echo off\nmount c \"/home/u/.local/share/veltrana/dos/c\"\n"
                   "mount d \"/media/cdrom\" -t cdrom\nd:\ncd \\100%%\ncls\necho.ON\n"
                   "echo.\nD:\\100%%\\SETUP.EXE /D=%%PATH%%  C:\\X.TXT mount e /\n"}),
    RowName());

// Drive C: and the Wine prefix are the user's alone; what exists already is left as it is.
TEST(PrivateFolders, AreMadeForTheUserOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("share")));
    // Taken before anything is made, to show later that a folder which already existed keeps its
    // permissions. Just the folders below it are new.
    const QFile::Permissions before =
        QFileInfo(dir.filePath(QStringLiteral("share"))).permissions();
    const QString data = dir.filePath(QStringLiteral("share/veltrana"));
    QString failed;

    ASSERT_TRUE(DosBoxLaunch(data).prepare(&failed));
    // The disc's folder does not exist. The link to it is made all the same, and its target can be
    // read from a dangling link.
    ASSERT_TRUE(WineLaunch(data).prepare(dir.filePath(QStringLiteral("disc")), &failed));

    // Qt reports the rights of the owner and those of the current user separately. The test is the
    // owner of what it makes, so both groups of flags are set and have to be listed; group and
    // others are absent.
    const auto userOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser |
                          QFile::WriteUser | QFile::ExeUser;
    for (const char* made : {"share/veltrana", "share/veltrana/dos", "share/veltrana/dos/c",
                             "share/veltrana/wine", "share/veltrana/wine/dosdevices"})
        EXPECT_EQ(QFileInfo(dir.filePath(QString::fromLatin1(made))).permissions(), userOnly)
            << made;
    EXPECT_EQ(QFileInfo(dir.filePath(QStringLiteral("share"))).permissions(), before);
    EXPECT_EQ(QFileInfo(data + QStringLiteral("/wine/dosdevices/d:")).symLinkTarget(),
              dir.filePath(QStringLiteral("disc")));

    // A second disc takes drive D: over; a file where C: should be is reported.
    ASSERT_TRUE(WineLaunch(data).prepare(dir.filePath(QStringLiteral("other")), &failed));
    EXPECT_EQ(QFileInfo(data + QStringLiteral("/wine/dosdevices/d:")).symLinkTarget(),
              dir.filePath(QStringLiteral("other")));
    const QString blocked = dir.filePath(QStringLiteral("blocked"));
    // A plain file takes the place of the folder dos, so dos/c cannot be made below it. The
    // failure is reported with the path of the folder that was wanted, dos/c, and not with that of
    // the file in its way.
    QFile file(blocked + QStringLiteral("/dos"));
    ASSERT_TRUE(QDir().mkpath(blocked));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(DosBoxLaunch(blocked).prepare(&failed));
    EXPECT_EQ(failed, blocked + QStringLiteral("/dos/c"));
}

} // namespace
