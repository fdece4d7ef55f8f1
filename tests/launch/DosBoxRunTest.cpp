// A real DOSBox, without a screen or sound, runs the demo disc's DOS installer the way the
// program sets it up: from the disc's folder as drive D:, writing to the private drive C:.
#include "generators/doswriter/DosInstallerWriter.h"
#include "launch/DosBoxLaunch.h"
#include "tests/support/RowName.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write(const QString& path, const QByteArray& bytes)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Runs DOSBox on a configuration without a screen, sound or the user's home; its output.
QByteArray runDosBox(const QString& dosbox, const QStringList& arguments, const QString& home)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SDL_VIDEODRIVER"), QStringLiteral("dummy"));
    environment.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    // DOSBox must not touch the user's home: its own configuration is all it reads.
    environment.insert(QStringLiteral("HOME"), home);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(dosbox, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << process.readAll().toStdString();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return process.readAll();
}

class DosBoxRun : public testing::Test
{
protected:
    void SetUp() override
    {
        m_dosbox = QStandardPaths::findExecutable(QStringLiteral("dosbox"));
        if (m_dosbox.isEmpty())
            GTEST_SKIP() << "dosbox is not installed (scripts/setup installs it)";
    }

    QString m_dosbox;
    int m_argc = 1;
    char m_name[16] = "dosbox_run_test";
    char* m_argv[2] = {m_name, nullptr};
    QCoreApplication m_app{m_argc, m_argv};
};

TEST_F(DosBoxRun, DemoInstallerCopiesFromTheDiscToDriveC)
{
    const QString dosbox = m_dosbox;

    // Blanks in both folders: the mount commands quote the host paths.
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const QString disc = temporary.filePath(QStringLiteral("Meine CD"));
    const QString data = temporary.filePath(QStringLiteral("Eigene Daten/veltrana"));
    const QByteArray payload = DosInstallerWriter::cp437(QStringLiteral("Mühle 1.0\r\n"));
    write(disc + QStringLiteral("/PROGS/MUEHLE/INSTALL.COM"),
          DosInstallerWriter::program(QStringLiteral("MUEHLE"), QStringLiteral("Mühle")));
    write(disc + QStringLiteral("/PROGS/MUEHLE/INSTALL.DAT"), payload);

    DosBoxLaunch launch(data);
    launch.setDisc(DosBoxLaunch::DiscKind::Folder, disc);
    launch.setCurrentFolder(QStringLiteral("\\PROGS\\MUEHLE\\"));
    launch.setProgram(QStringLiteral("\\PROGS\\MUEHLE\\INSTALL.COM"));
    launch.setTitle(QStringLiteral("Mühle"));
    launch.setAtEnd(DosBoxLaunch::AtEnd::Exit);
    QString failed;
    ASSERT_TRUE(launch.prepare(&failed)) << failed.toStdString();

    const QByteArray output =
        runDosBox(dosbox, launch.arguments(), temporary.filePath(QStringLiteral("home")));

    EXPECT_EQ(readAll(data + QStringLiteral("/dos/c/MUEHLE/INSTALL.TXT")), payload)
        << output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(temporary.filePath(QStringLiteral("home/.dosbox"))));
}

// An installer named like a command of DOSBox's shell or a program of its drive Z:, as a
// plain file of the disc. DOSBox runs only .COM, .EXE and .BAT files, as DOS did, so the file
// does not run either: the session says "Illegal command" and stays at its prompt.
struct BuiltInCase
{
    const char* name;
    const char* file;      // in PROGS\X on the disc
    const char* arguments; // "<host>" stands for a host folder that holds PROBE.TXT
    const char* trace;     // on drive C:, there had DOSBox run its own command
};

// Rows of the tables print as their names in failure messages.
using rowprinting::PrintTo;

class DosBoxBuiltInName : public DosBoxRun, public testing::WithParamInterface<BuiltInCase>
{};

TEST_P(DosBoxBuiltInName, IsTheDiscsFileNotDosBoxsCommand)
{
    const BuiltInCase& row = GetParam();
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const QString disc = temporary.filePath(QStringLiteral("disc"));
    const QString data = temporary.filePath(QStringLiteral("data"));
    const QString host = temporary.filePath(QStringLiteral("host"));
    write(disc + QStringLiteral("/PROGS/X/") + QString::fromLatin1(row.file), "not a program");
    write(host + QStringLiteral("/PROBE.TXT"), "host\r\n");

    DosBoxLaunch launch(data);
    launch.setDisc(DosBoxLaunch::DiscKind::Folder, disc);
    launch.setCurrentFolder(QStringLiteral("\\PROGS\\X\\"));
    launch.setProgram(QStringLiteral("\\PROGS\\X\\") + QString::fromLatin1(row.file));
    launch.setArguments(QString::fromLatin1(row.arguments).replace(QStringLiteral("<host>"), host));
    launch.setAtEnd(DosBoxLaunch::AtEnd::Exit);
    QString failed;
    ASSERT_TRUE(launch.prepare(&failed)) << failed.toStdString();
    // Afterwards the session looks for a drive E: that a mount would have made.
    QByteArray config = launch.config();
    ASSERT_TRUE(config.endsWith("\nexit\n"));
    config.insert(config.size() - 5, "copy E:\\PROBE.TXT C:\\PROBE.TXT\n");
    write(launch.configPath(), config);

    const QByteArray output =
        runDosBox(m_dosbox, launch.arguments(), temporary.filePath(QStringLiteral("home")));

    EXPECT_FALSE(
        QFileInfo::exists(data + QStringLiteral("/dos/c/") + QString::fromLatin1(row.trace)))
        << output.toStdString();
    EXPECT_TRUE(QFileInfo::exists(data + QStringLiteral("/dos/c"))); // DOSBox did run
}

INSTANTIATE_TEST_SUITE_P(
    Names, DosBoxBuiltInName,
    testing::Values(BuiltInCase{"ZDriveMount", "MOUNT", "E \"<host>\"", "PROBE.TXT"},
                    BuiltInCase{"ShellMkdir", "MD", "C:\\TAKEN", "TAKEN"},
                    BuiltInCase{"ShellCopy", "COPY", "D:\\PROGS\\X\\COPY C:\\TAKEN.TXT",
                                "TAKEN.TXT"}),
    RowName());

} // namespace
