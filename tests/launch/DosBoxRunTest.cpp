// A real DOSBox, without a screen or sound, runs the demo disc's DOS installer the way the
// program sets it up: from the disc's folder as drive D:, writing to the private drive C:.
#include "doswriter/DosInstallerWriter.h"
#include "launch/DosBoxLaunch.h"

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

TEST(DosBoxRun, DemoInstallerCopiesFromTheDiscToDriveC)
{
    const QString dosbox = QStandardPaths::findExecutable(QStringLiteral("dosbox"));
    if (dosbox.isEmpty())
        GTEST_SKIP() << "dosbox is not installed (scripts/setup installs it)";
    int argc = 1;
    char name[] = "dosbox_run_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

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
    launch.setCommand(QStringLiteral("INSTALL.COM"));
    launch.setTitle(QStringLiteral("Mühle"));
    launch.setAtEnd(DosBoxLaunch::AtEnd::Exit);
    QString failed;
    ASSERT_TRUE(launch.prepare(&failed)) << failed.toStdString();

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SDL_VIDEODRIVER"), QStringLiteral("dummy"));
    environment.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    // DOSBox must not touch the user's home: its own configuration is all it reads.
    environment.insert(QStringLiteral("HOME"), temporary.filePath(QStringLiteral("home")));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(dosbox, launch.arguments());
    ASSERT_TRUE(process.waitForFinished(60000)) << process.readAll().toStdString();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);

    EXPECT_EQ(readAll(data + QStringLiteral("/dos/c/MUEHLE/INSTALL.TXT")), payload)
        << process.readAll().toStdString();
    EXPECT_FALSE(QFileInfo::exists(temporary.filePath(QStringLiteral("home/.dosbox"))));
}

} // namespace
