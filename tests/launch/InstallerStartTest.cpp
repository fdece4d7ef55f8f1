// How an entry's installer is started: its header decides between DOSBox and Wine, Wine's
// prefix is made by Wine before anything is added to it, each start's output goes to a log of
// its own, and what cannot work says so instead of starting.
#include "launch/DiscPrograms.h"
#include "launch/ExecutableHeader.h"
#include "launch/StartLogs.h"
#include "launch/WineBoot.h"
#include "launch/WineInstallation.h"
#include "launch/WinePrefix.h"
#include "platform/CurrentDirectory.h"
#include "platform/DetachedProgramStarter.h"
#include "tests/support/RecordingStarter.h"
#include "tests/support/RowName.h"
#include "tests/support/WineFixture.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Rows of the tables print as their names in failure messages.
using rowprinting::PrintTo;

using Format = ExecutableHeader::Format;
using wine_fixture::Kind;

// Creates missing parent folders first, so callers can name a deep path on an empty temporary
// folder, and truncates a file that exists. A failed ASSERT records the failure but leaves just
// this helper; the calling test goes on, so later checks may fail as a consequence.
void write(const QString& path, const QByteArray& bytes)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Gives an empty array for a file that cannot be opened as well as for an empty one. Comparing the
// result with expected bytes therefore turns a missing file into a plain test failure.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Qt's processes and signals need an application object.
class WithApplication : public testing::Test
{
protected:
    // QCoreApplication keeps references to the argument count and vector, so these members must
    // outlive it. Members are built in order of declaration and destroyed in reverse, which is why
    // m_app has to stay last.
    int m_argc = 1;
    char m_name[24] = "installer_start_test";
    char* m_argv[2] = {m_name, nullptr};
    QCoreApplication m_app{m_argc, m_argv};
};

// ---- The installer's header ----

struct HeaderCase
{
    const char* name;
    QByteArray bytes;
    Format expected;
};

class Headers : public testing::TestWithParam<HeaderCase>
{};

TEST_P(Headers, TellTheSystemTheProgramWasBuiltFor)
{
    EXPECT_EQ(ExecutableHeader::formatOf(GetParam().bytes), GetParam().expected);
}

// Takes the bytes by value, so the shortening works on a copy. A size beyond the end changes
// nothing.
QByteArray cut(QByteArray bytes, qsizetype size)
{
    bytes.truncate(size);
    return bytes;
}

// The cut rows show that a damaged Windows header has two outcomes. Windows32 cut to 0x90 = 144
// bytes is Unknown, while Windows16 cut to 0x70 = 112 bytes, where the pointer leads past the end,
// counts as a DOS program. The two bytes "MZ" alone are enough for Dos; without them the result is
// Unknown.
INSTANTIATE_TEST_SUITE_P(
    Installers, Headers,
    testing::Values(
        HeaderCase{"DosWithCodeWherePointerWouldBe", wine_fixture::program(Kind::Dos), Format::Dos},
        HeaderCase{"DosExtender", wine_fixture::program(Kind::DosExtender), Format::Dos},
        HeaderCase{"Windows16", wine_fixture::program(Kind::Windows16), Format::Windows16},
        HeaderCase{"Windows32", wine_fixture::program(Kind::Windows32), Format::Windows32},
        HeaderCase{"Windows64", wine_fixture::program(Kind::Windows64), Format::Windows64},
        HeaderCase{"PortableCutBeforeItsMagic", cut(wine_fixture::program(Kind::Windows32), 0x90),
                   Format::Unknown},
        HeaderCase{"PointerPastTheEnd", cut(wine_fixture::program(Kind::Windows16), 0x70),
                   Format::Dos},
        HeaderCase{"ShortestDosProgram", QByteArray("MZ"), Format::Dos},
        HeaderCase{"Script", QByteArray("#!/bin/sh\nexit 0\n"), Format::Unknown},
        HeaderCase{"Empty", QByteArray(), Format::Unknown}),
    RowName());

// ---- Wine's prefix and its halves ----

struct PrefixCase
{
    const char* name;
    // Puts the prefix into the row's starting condition. It is also handed the inf file's path
    // because two rows derive their stamp from that file's modification time.
    std::function<void(const QString& prefix, const QString& inf)> make;
    WinePrefix::State expected;
    // The one argument Wine's boot program is to get: "-i" to create, "-u" to update. In the table
    // just the Outdated rows expect "-u".
    const char* bootArgument;
};

class Prefixes : public testing::TestWithParam<PrefixCase>
{};

void stamp(const QString& prefix, const QByteArray& text)
{
    write(prefix + QStringLiteral("/.update-timestamp"), text);
}

// Gives the modification time as decimal text in whole seconds, the form in which the rows put it
// into the stamp file.
QByteArray secondsOf(const QString& file)
{
    return QByteArray::number(QFileInfo(file).lastModified().toSecsSinceEpoch());
}

TEST_P(Prefixes, AreMadeByWineBeforeTheyAreUsed)
{
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("wine"));
    const QString inf = dir.filePath(QStringLiteral("wine.inf"));
    // The inf file has to exist before make() runs, since the rows read its time, and must not be
    // written again afterwards: a newer time would turn the row made by this Wine into an outdated
    // one.
    write(inf, "[Version]\n");
    GetParam().make(prefix, inf);
    const WinePrefix wine(prefix, inf);
    EXPECT_EQ(wine.state(), GetParam().expected);
    EXPECT_EQ(wine.bootArguments(), QStringList{QString::fromLatin1(GetParam().bootArgument)});
}

INSTANTIATE_TEST_SUITE_P(
    States, Prefixes,
    testing::Values(
        PrefixCase{"Missing", [](const QString&, const QString&) {}, WinePrefix::State::Missing,
                   "-i"},
        // What the program's earlier versions left: the drive link made before Wine's first
        // start, and no drive C:.
        PrefixCase{"DriveLinkWithoutDriveC",
                   [](const QString& prefix, const QString&) {
                       // The prefix folder exists here but has no drive_c, which is what separates
                       // Unfinished from Outdated. A drive link alone does not count as a prefix
                       // Wine has made.
                       QDir().mkpath(prefix + QStringLiteral("/dosdevices"));
                       QFile::link(QStringLiteral("/"), prefix + QStringLiteral("/dosdevices/d:"));
                   },
                   WinePrefix::State::Unfinished, "-i"},
        PrefixCase{"MadeByThisWine",
                   [](const QString& prefix, const QString& inf) {
                       QDir().mkpath(prefix + QStringLiteral("/drive_c/windows/system32"));
                       // The stamp ends in a line break here and has none in the next row, so
                       // reading it has to ignore white space around the number.
                       stamp(prefix, secondsOf(inf) + '\n');
                   },
                   WinePrefix::State::Ready, "-i"},
        PrefixCase{"MadeByAnotherWine",
                   [](const QString& prefix, const QString& inf) {
                       QDir().mkpath(prefix + QStringLiteral("/drive_c/windows/system32"));
                       // One day less than the inf file's time: with the file at 1000000 seconds
                       // the stamp says 913600. The two differ, so the prefix belongs to another
                       // Wine and needs an update.
                       stamp(prefix, QByteArray::number(secondsOf(inf).toLongLong() - 86400));
                   },
                   WinePrefix::State::Outdated, "-u"},
        PrefixCase{"StampNotYetWritten",
                   [](const QString& prefix, const QString&) {
                       // With drive_c present and no stamp the state is Outdated and not
                       // Unfinished. The difference matters: an unfinished prefix may be deleted,
                       // an outdated one is updated in place and keeps its files.
                       QDir().mkpath(prefix + QStringLiteral("/drive_c/windows/system32"));
                   },
                   WinePrefix::State::Outdated, "-u"},
        PrefixCase{
            "UpdatesDisabledByTheUser",
            [](const QString& prefix, const QString&) { wine_fixture::makeReadyPrefix(prefix); },
            WinePrefix::State::Ready, "-i"}),
    RowName());

// An unfinished prefix goes whole, its drive links removed and not followed; a ready one stays.
TEST(WinePrefixRemoval, TakesOnlyAnUnfinishedPrefix)
{
    QTemporaryDir dir;
    const QString outside = dir.filePath(QStringLiteral("disc"));
    // This file is reachable through the drive link made below. Reading it back after the removal
    // shows whether the link itself was deleted or the folder behind it was emptied.
    write(outside + QStringLiteral("/SETUP.EXE"), "MZ");
    const QString half = dir.filePath(QStringLiteral("half"));
    ASSERT_TRUE(QDir().mkpath(half + QStringLiteral("/dosdevices")));
    ASSERT_TRUE(QFile::link(outside, half + QStringLiteral("/dosdevices/d:")));
    EXPECT_TRUE(WinePrefix(half, {}).removeUnfinished());
    EXPECT_FALSE(QFileInfo::exists(half));
    EXPECT_EQ(readAll(outside + QStringLiteral("/SETUP.EXE")), QByteArray("MZ"));

    const QString ready = dir.filePath(QStringLiteral("ready"));
    ASSERT_TRUE(wine_fixture::makeReadyPrefix(ready));
    // The return value tells whether a prefix was removed, so a ready one gives false. The check
    // of drive_c then confirms that the refusal left the folder in place.
    EXPECT_FALSE(WinePrefix(ready, {}).removeUnfinished());
    EXPECT_TRUE(QFileInfo(ready + QStringLiteral("/drive_c")).isDir());
}

struct HalvesCase
{
    const char* name;
    QStringList loaders;
    bool lacksThirtyTwoBit;
};

class WineHalves : public testing::TestWithParam<HalvesCase>
{};

TEST_P(WineHalves, AreToldByTheLoadersInstalled)
{
    QTemporaryDir dir;
    for (const QString& loader : GetParam().loaders) {
        write(dir.filePath(loader), "#!/bin/sh\n");
        // setPermissions replaces the whole set, and a freshly written file has no execute bit.
        // The loader ends up readable and executable by its owner, as an installed program would
        // be. For the row without loaders the loop does nothing and the folder stays empty.
        QFile(dir.filePath(loader)).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    }
    // The answer is true just for a folder with wine64 and no wine. An empty folder gives false,
    // so the absence of a known layout is not taken as proof that the 32-bit half is missing.
    EXPECT_EQ(WineInstallation(dir.path()).lacksThirtyTwoBit(), GetParam().lacksThirtyTwoBit);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, WineHalves,
    testing::Values(HalvesCase{"SixtyFourBitOnly", {QStringLiteral("wine64")}, true},
                    HalvesCase{"Both", {QStringLiteral("wine64"), QStringLiteral("wine")}, false},
                    // Another layout is not refused on a guess.
                    HalvesCase{"NeitherHere", {}, false}),
    RowName());

// ---- Logs ----

TEST(StartLogs, KeepTheNewestTenInAFolderOfTheUsersOwn)
{
    QTemporaryDir dir;
    const StartLogs logs(dir.filePath(QStringLiteral("state/veltrana")));
    const QDateTime first(QDate(2026, 12, 18), QTime(4, 0));
    QStringList made;
    // Two logs more than are kept, one second apart. With ten kept this makes twelve, from
    // 04:00:00 to 04:00:11, and the first two have to disappear.
    for (int i = 0; i < StartLogs::kept + 2; ++i) {
        const QString log = logs.create(QStringLiteral("wine"), first.addSecs(i));
        ASSERT_FALSE(log.isEmpty());
        // The log gets content so that it is on the disk when the next create() looks for old
        // ones. The names are remembered in order of creation for the comparison below.
        write(log, "output");
        made << QFileInfo(log).fileName();
    }
    // Sorting by name equals sorting by time, because date and time stand in the name with a fixed
    // number of digits. That is why the remaining names can be compared directly with the made
    // ones from index 2 on.
    QStringList left = QDir(logs.folder()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(left, made.mid(2));
    EXPECT_EQ(made.first(), QStringLiteral("start-20261218-040000-000-wine.log"));
    // Qt's permission flags give owner, user, group and others one hexadecimal digit each, so the
    // mask 0x0077 picks out the last two. Nothing may be left of them: a log can hold private
    // paths and output.
    EXPECT_EQ(QFileInfo(logs.folder()).permissions() & 0x0077,
              QFile::Permissions()); // group and others

    // The same moment twice gets two files; a program's name cannot leave the folder.
    const QString again =
        logs.create(QStringLiteral("../wine"), first.addSecs(StartLogs::kept + 1));
    // The moment is first plus eleven seconds, the same as in the loop's last pass, so the plain
    // name is taken and "-2" is added. The "../" is gone from the program's name, and the next
    // check confirms that the folder is still the log folder.
    EXPECT_EQ(QFileInfo(again).fileName(), QStringLiteral("start-20261218-040011-000-wine-2.log"));
    EXPECT_EQ(QFileInfo(again).path(), logs.folder());
}

struct LoggedCase
{
    const char* name;
    QString program;
    QStringList arguments;
    ProgramStarter::Ending::How how;
    // What it holds depends on how: the program's exit status after Exited, the signal's number
    // after Crashed, and -1 when the program did not start.
    int exitCode;
    // A part of the log, compared by contains(). It ends before the running time, which differs
    // from run to run.
    QByteArray logHolds;
};

// Derives from WithParamInterface and not from TestWithParam, because the latter already contains
// testing::Test. Together with WithApplication that would give the fixture two Test bases.
class LoggedStarts : public WithApplication, public testing::WithParamInterface<LoggedCase>
{};

TEST_P(LoggedStarts, KeepTheOutputAndReportTheEnd)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("start.log"));
    DetachedProgramStarter starter;
    std::optional<ProgramStarter::Ending> ending;
    // The end is reported through the callback, which stores it in a local variable by reference.
    // The optional therefore stays empty until the report comes, and the loop below can use it as
    // its condition.
    starter.startLogged(GetParam().program, GetParam().arguments,
                        {QStringLiteral("GREETING=hallo")}, log,
                        [&ending](const ProgramStarter::Ending& ended) { ending = ended; });
    const QDeadlineTimer deadline(20000);
    // The report arrives through Qt's event loop, so the events have to be processed while
    // waiting; a plain sleep would run into the deadline. Twenty seconds bound the wait if no
    // report comes.
    while (!ending && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // No event loop is running at this level, so processEvents() leaves objects given to
    // deleteLater() alone. Sending their deletion events by hand frees them before the application
    // object goes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(ending);
    EXPECT_EQ(ending->how, GetParam().how);
    EXPECT_EQ(ending->exitCode, GetParam().exitCode);
    const QByteArray text = readAll(log);
    // The program's path heads the log in all four rows, also when the start fails, so a log says
    // what was tried even if there is no output.
    EXPECT_TRUE(text.startsWith("veltrana: " + GetParam().program.toUtf8())) << text.data();
    EXPECT_TRUE(text.contains(GetParam().logHolds)) << text.data();
    EXPECT_EQ(QFileInfo(log).permissions() & 0x0077, QFile::Permissions()); // group and others
}

const QString sh = QStringLiteral("/bin/sh");
// With -c the shell takes the next argument as its script, so the rows need no script files.
const QString dashC = QStringLiteral("-c");

// The first row writes "hallo" to standard output and "fehlt" to standard error and expects both
// in this order, so the two streams have to share one log. In "Killed" the shell sends signal 9 to
// itself by way of $$, its own process number; that is a crash with code 9 and not an exit status.
INSTANTIATE_TEST_SUITE_P(
    Ends, LoggedStarts,
    testing::Values(LoggedCase{"CleanEnd",
                               sh,
                               {dashC, QStringLiteral("echo \"$GREETING\"; echo fehlt >&2")},
                               ProgramStarter::Ending::How::Exited,
                               0,
                               "hallo\nfehlt\nveltrana: exit status 0 after "},
                    LoggedCase{"FailingEnd",
                               sh,
                               {dashC, QStringLiteral("echo kaputt >&2; exit 5")},
                               ProgramStarter::Ending::How::Exited,
                               5,
                               "kaputt\nveltrana: exit status 5 after "},
                    LoggedCase{"Killed",
                               sh,
                               {dashC, QStringLiteral("kill -9 $$")},
                               ProgramStarter::Ending::How::Crashed,
                               9,
                               "veltrana: ended abnormally"},
                    LoggedCase{"NoSuchProgram",
                               QStringLiteral("/nonexistent/wine"),
                               {},
                               ProgramStarter::Ending::How::FailedToStart,
                               -1,
                               "veltrana: cannot be started: "}),
    RowName());

// ---- Which program runs an installer ----

struct RunnerCase
{
    const char* name;
    DiscPrograms::System system;
    Kind kind;
    // Adds the loader wine beside wine64, which is there in all rows. Without it the installation
    // counts as lacking its 32-bit half.
    bool bothWineHalves;
    DiscPrograms::InstallerStart expected;
    const char* program; // what was started; empty: nothing
};

class Runners : public testing::TestWithParam<RunnerCase>
{
protected:
    // The current directory belongs to the whole process, and starting an installer may move it
    // into the test's temporary folder. Putting it back keeps later tests from running in a folder
    // that has been deleted.
    void SetUp() override { m_savedDirectory = QDir::currentPath(); }
    void TearDown() override { QDir::setCurrent(m_savedDirectory); }

    QString m_savedDirectory;
};

TEST_P(Runners, AreChosenByTheHeaderAndWhatIsInstalled)
{
    const RunnerCase& row = GetParam();
    QTemporaryDir dir;
    const QString disc = dir.filePath(QStringLiteral("disc"));
    write(disc + QStringLiteral("/PROGS/ABC/SETUP.EXE"), wine_fixture::program(row.kind));
    const QString data = dir.filePath(QStringLiteral("data"));
    // With a ready prefix the result depends on the header and the loaders alone. Without one, a
    // program for Wine would end in WineNeedsSetup before anything is started.
    ASSERT_TRUE(wine_fixture::makeReadyPrefix(data + QStringLiteral("/wine")));
    const QString loaders = dir.filePath(QStringLiteral("loaders"));
    write(loaders + QStringLiteral("/wine64"), "");
    if (row.bothWineHalves)
        write(loaders + QStringLiteral("/wine"), "");
    const QDir loaderFolder(loaders);
    for (const QString& loader : loaderFolder.entryList(QDir::Files))
        QFile(loaders + u'/' + loader).setPermissions(QFile::ReadOwner | QFile::ExeOwner);

    RecordingStarter starter;
    CurrentDirectory currentDirectory;
    DiscPrograms programs(Disc(QStringLiteral("E"), disc), starter, currentDirectory);
    // Hands in an installation built on the temporary loader folder, so the row decides which
    // halves of Wine are found and not the machine the test runs on.
    programs.setWine(WineInstallation(loaders), {});
    QString failed;
    // The installer's path is given as the catalog has it, from the disc's root and with
    // backslashes. The empty last member is the report of the end, which these rows do not need.
    const DiscPrograms::InstallerStart result =
        programs.startInstaller({QStringLiteral("\\PROGS\\ABC\\SETUP.EXE"),
                                 row.system,
                                 QStringLiteral("ABC"),
                                 data,
                                 dir.filePath(QStringLiteral("logs")),
                                 std::make_shared<int>(0),
                                 {}},
                                &failed);
    EXPECT_EQ(result, row.expected);
    // An empty program name marks a refusal. The result code alone would not show a start that
    // happened anyway, so the recorder has to be empty as well.
    if (*row.program == '\0') {
        EXPECT_TRUE(starter.starts.isEmpty());
        return;
    }
    ASSERT_EQ(starter.starts.size(), 1);
    EXPECT_EQ(starter.starts.first().program, QStringLiteral("/usr/bin/") + row.program);
    EXPECT_TRUE(starter.starts.first().logFile.startsWith(dir.filePath(QStringLiteral("logs/"))));
}

using Start = DiscPrograms::InstallerStart;
using System = DiscPrograms::System;

// The header outranks the entry's system: a DOS program on a Windows95 entry goes to DOSBox. With
// wine64 alone, 16-bit and 32-bit programs are refused and a 64-bit one starts. The program
// started is called wine even there, although the loader folder holds just wine64: the command and
// the loaders checked are separate things.
INSTANTIATE_TEST_SUITE_P(
    Installers, Runners,
    testing::Values(RunnerCase{"DosEntry", System::Dos, Kind::Dos, false, Start::Started, "dosbox"},
                    RunnerCase{"DosProgramOnAWindowsEntry", System::Windows95, Kind::Dos, false,
                               Start::Started, "dosbox"},
                    RunnerCase{"DosExtenderOnAWindowsEntry", System::Windows31, Kind::DosExtender,
                               false, Start::Started, "dosbox"},
                    RunnerCase{"Windows16WithoutThe32BitWine", System::Windows31, Kind::Windows16,
                               false, Start::ThirtyTwoBitWineMissing, ""},
                    RunnerCase{"Windows32WithoutThe32BitWine", System::Windows95, Kind::Windows32,
                               false, Start::ThirtyTwoBitWineMissing, ""},
                    RunnerCase{"Windows32WithBothHalves", System::Windows95, Kind::Windows32, true,
                               Start::Started, "wine"},
                    RunnerCase{"Windows64WithThe64BitWine", System::Windows95, Kind::Windows64,
                               false, Start::Started, "wine"}),
    RowName());

// Borrows the saving and restoring of the current directory from Runners. Its tests are TEST_F and
// have no parameter, so they must not call GetParam().
class WineStarts : public Runners
{};

// Wine makes its prefix before anything is added to it: a missing prefix gets no drive link.
TEST_F(WineStarts, WaitForThePrefixBeforeTheDriveLink)
{
    QTemporaryDir dir;
    const QString disc = dir.filePath(QStringLiteral("disc"));
    // A 64-bit installer needs no 32-bit half, as the table above shows, so the missing prefix is
    // what decides the first result.
    write(disc + QStringLiteral("/PROGS/ABC/SETUP.EXE"), wine_fixture::program(Kind::Windows64));
    const QString data = dir.filePath(QStringLiteral("data"));
    RecordingStarter starter;
    CurrentDirectory currentDirectory;
    DiscPrograms programs(Disc(QStringLiteral("E"), disc), starter, currentDirectory);
    const DiscPrograms::Installer installer{QStringLiteral("\\PROGS\\ABC\\SETUP.EXE"),
                                            System::Windows95,
                                            QStringLiteral("ABC"),
                                            data,
                                            dir.filePath(QStringLiteral("logs")),
                                            std::make_shared<int>(0),
                                            {}};
    QString failed;
    EXPECT_EQ(programs.startInstaller(installer, &failed), Start::WineNeedsSetup);
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("/wine")));
    EXPECT_TRUE(starter.starts.isEmpty());

    // The fixture does what Wine would do between the two attempts. The same programs object and
    // the same installer are used again, so the prefix's state has to be read anew at each start
    // and not remembered.
    ASSERT_TRUE(wine_fixture::makeReadyPrefix(data + QStringLiteral("/wine")));
    EXPECT_EQ(programs.startInstaller(installer, &failed), Start::Started);
    EXPECT_EQ(QFileInfo(data + QStringLiteral("/wine/dosdevices/d:")).symLinkTarget(), disc);
}

// Two DOSBox sessions on one drive C: lose files: a second waits until the first has ended.
TEST_F(WineStarts, DosBoxRunsOnceOnDriveC)
{
    QTemporaryDir dir;
    const QString disc = dir.filePath(QStringLiteral("disc"));
    write(disc + QStringLiteral("/PROGS/ABC/INSTALL.EXE"), wine_fixture::program(Kind::Dos));
    RecordingStarter starter;
    CurrentDirectory currentDirectory;
    const DiscPrograms programs(Disc(QStringLiteral("E"), disc), starter, currentDirectory);
    QStringList ends;
    const DiscPrograms::Installer installer{QStringLiteral("\\PROGS\\ABC\\INSTALL.EXE"),
                                            System::Dos,
                                            QStringLiteral("ABC"),
                                            dir.filePath(QStringLiteral("data")),
                                            dir.filePath(QStringLiteral("logs")),
                                            std::make_shared<int>(0),
                                            [&ends](DiscPrograms::Runner runner,
                                                    const ProgramStarter::Ending& ending,
                                                    const QString& log) {
                                                ends << QStringLiteral("%1 %2 %3")
                                                            .arg(int(runner))
                                                            .arg(ending.exitCode)
                                                            .arg(QFileInfo(log).path());
                                            }};
    QString failed;
    EXPECT_EQ(programs.startInstaller(installer, &failed), Start::Started);
    // The first session has been started but its end not reported, so the second request is
    // refused, and the count below stays at one.
    EXPECT_EQ(programs.startInstaller(installer, &failed), Start::DosBoxStillRunning);
    EXPECT_EQ(starter.starts.size(), 1);
    // Plays the end of the session. It has to do two things: pass the ending on to the installer's
    // own callback, with the log's path, and release drive C: so that the next start is accepted.
    starter.end({ProgramStarter::Ending::How::Exited, 0, 90000});
    EXPECT_EQ(ends, QStringList{QStringLiteral("1 0 ") + dir.filePath(QStringLiteral("logs"))});
    EXPECT_EQ(programs.startInstaller(installer, &failed), Start::Started);
    EXPECT_EQ(starter.starts.size(), 2);
}

// ---- Making the prefix ----

class WineBoots : public WithApplication
{
protected:
    // A stand-in for wineboot that runs `script` with the prefix in $WINEPREFIX.
    QString fakeWineboot(const QByteArray& script)
    {
        // Meant to be called once in a test: the file is left without write permission, so writing
        // it a second time fails for an ordinary user.
        const QString path = m_bin.filePath(QStringLiteral("wineboot"));
        write(path, "#!/bin/sh\n" + script);
        QFile(path).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
        return path;
    }
    WineBoot::Result run(WineBoot& boot, const std::function<void()>& whileRunning = {})
    {
        // The spy must exist before start(), or an early signal would be lost. wait() counts just
        // signals that arrive after it is called, so whileRunning must not process events past the
        // end of the run. If nothing arrives, the tolerant value() calls give a default result and
        // the EXPECT above them reports the failure.
        QSignalSpy finished(&boot, &WineBoot::finished);
        boot.start();
        if (whileRunning)
            whileRunning();
        EXPECT_TRUE(finished.wait(20000));
        return finished.value(0).value(0).value<WineBoot::Result>();
    }

    QTemporaryDir m_bin;
    QTemporaryDir m_home;
    // Initialised from m_home and therefore declared after it. Neither veltrana nor wine exists at
    // first, so the tests begin with a missing prefix unless they make one.
    QString m_prefix = m_home.filePath(QStringLiteral("veltrana/wine"));
};

TEST_F(WineBoots, ThatSucceedLeaveAReadyPrefix)
{
    // The script exits with 9 unless it is called with -i, the argument for a missing prefix. It
    // then leaves the two things a ready prefix needs: drive_c and a stamp. The stamp "disable"
    // counts as Ready although no inf file is given to compare it with.
    const QString wineboot = fakeWineboot("test \"$1\" = -i || exit 9\n"
                                          "mkdir -p \"$WINEPREFIX/drive_c/windows/system32\"\n"
                                          "echo disable > \"$WINEPREFIX/.update-timestamp\"\n");
    WineBoot boot(wineboot, {}, WinePrefix(m_prefix, {}));
    EXPECT_EQ(run(boot), WineBoot::Result::Succeeded);
    EXPECT_EQ(WinePrefix(m_prefix, {}).state(), WinePrefix::State::Ready);
}

// A creation that fails says what Wine said last and leaves nothing for the next try; a half
// prefix of an earlier try is removed before Wine starts.
TEST_F(WineBoots, ThatFailLeaveNoHalfPrefix)
{
    ASSERT_TRUE(QDir().mkpath(m_prefix + QStringLiteral("/dosdevices")));
    ASSERT_TRUE(QFile::link(m_home.path(), m_prefix + QStringLiteral("/dosdevices/d:")));
    // If the old drive link were still there, the script would exit with 7 before printing
    // anything. That is a failure too, so the result alone would not tell; the check of the last
    // line does.
    const QString wineboot =
        fakeWineboot("test -e \"$WINEPREFIX/dosdevices/d:\" && exit 7\n"
                     "mkdir -p \"$WINEPREFIX/drive_c\"\n"
                     "for i in 1 2 3 4 5 6 7 8 9 10 11 12 13 14; do echo line $i; done\n"
                     "echo 'could not load kernel32.dll, status c0000135' >&2\nexit 1\n");
    WineBoot boot(wineboot, {}, WinePrefix(m_prefix, {}));
    EXPECT_EQ(run(boot), WineBoot::Result::Failed);
    EXPECT_FALSE(QFileInfo::exists(m_prefix));
    const QStringList lines = boot.lastLines().split(u'\n');
    // The script prints fifteen lines, fourteen numbered ones and the error. Just the newest are
    // kept, and the count also shows that no empty line follows a final line break.
    EXPECT_EQ(lines.size(), WineBoot::keptLines);
    EXPECT_EQ(lines.last(), QStringLiteral("could not load kernel32.dll, status c0000135"));
    EXPECT_TRUE(QFileInfo(m_home.path()).isDir()); // the link's target
}

TEST_F(WineBoots, ThatAreCancelledLeaveNoHalfPrefix)
{
    // exec replaces the shell by sleep, so stopping the started process stops the sleep itself and
    // leaves no child running on for a minute.
    const QString wineboot = fakeWineboot("mkdir -p \"$WINEPREFIX/drive_c/windows\"\n"
                                          "echo started\nexec sleep 60\n");
    WineBoot boot(wineboot, {}, WinePrefix(m_prefix, {}));
    const WineBoot::Result result = run(boot, [&boot, this] {
        // Cancelling at once could hit a run that has not made anything. Waiting for
        // drive_c/windows ensures that there is a half prefix to remove, and processing events
        // lets the start go on meanwhile.
        const QDeadlineTimer deadline(20000);
        while (!QFileInfo::exists(m_prefix + QStringLiteral("/drive_c/windows")) &&
               !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        boot.cancel();
    });
    EXPECT_EQ(result, WineBoot::Result::Cancelled);
    EXPECT_FALSE(QFileInfo::exists(m_prefix));
}

// An update that fails keeps the prefix: it holds what the user installed.
TEST_F(WineBoots, ThatUpdateAndFailKeepThePrefix)
{
    // A drive_c without a stamp is Outdated, so this run is an update with -u. Failure deletes a
    // prefix that was being created, but here the installed program has to survive it.
    ASSERT_TRUE(QDir().mkpath(m_prefix + QStringLiteral("/drive_c/windows/system32")));
    write(m_prefix + QStringLiteral("/drive_c/Programme/ABC/ABC.EXE"), "MZ");
    const QString wineboot = fakeWineboot("test \"$1\" = -u || exit 9\nexit 1\n");
    WineBoot boot(wineboot, {}, WinePrefix(m_prefix, {}));
    EXPECT_EQ(run(boot), WineBoot::Result::Failed);
    EXPECT_EQ(readAll(m_prefix + QStringLiteral("/drive_c/Programme/ABC/ABC.EXE")),
              QByteArray("MZ"));
}

} // namespace
