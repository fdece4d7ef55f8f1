/*
 * Lays out a disc in one temporary folder and the program's data in another, so that tests can run
 * against real files. The add functions all write below the disc's root, and environment() points
 * the data and log folders at the second folder. onDisc() turns both locations into fixed marks,
 * which makes output comparable between runs.
 */
#include "tests/support/FakeDisc.h"

#include "generators/gifwriter/GifWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

QString FakeDisc::executable() const
{
    return dir.filePath(QStringLiteral("veltrana"));
}

Environment FakeDisc::environment(ProgramStarter& starter, CurrentDirectory& currentDirectory) const
{
    Environment environment = Environment::ofExecutable(executable(), starter, currentDirectory);
    environment.dataFolder = data.path() + QStringLiteral("/veltrana");
    environment.logFolder = data.path() + QStringLiteral("/state/veltrana");
    return environment;
}

QString FakeDisc::root() const
{
    return QDir(dir.path()).canonicalPath();
}

QString FakeDisc::bde() const
{
    // canonicalPath is empty for a folder that does not exist, so Share/BDE must have been added
    // first.
    return QDir(dir.filePath(QStringLiteral("Share/BDE"))).canonicalPath();
}

void FakeDisc::writeCatalog(const QList<CatalogEntry>& entries) const
{
    ::writeCatalog(dir.filePath(QStringLiteral("programm.DBF")), entries);
}

void FakeDisc::addCatalog() const
{
    CatalogEntry entry;
    entry.name = QStringLiteral("Dateimanager");
    entry.system = 1;
    writeCatalog({entry});
}

void FakeDisc::addEngineInstaller(const QString& script) const
{
    add(QStringLiteral("Share/BDE/Setup.exe"), script.toUtf8());
    // add() marks only names ending in ".sh" as executable, so the installer needs its permissions
    // set here.
    QVERIFY(QFile::setPermissions(dir.filePath(QStringLiteral("Share/BDE/Setup.exe")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

void FakeDisc::add(const QString& relative, const QByteArray& content) const
{
    // A trailing slash asks for a folder alone.
    if (relative.endsWith(u'/')) {
        QVERIFY(QDir(dir.path()).mkpath(relative));
        return;
    }
    QVERIFY(QDir(dir.path()).mkpath(QFileInfo(relative).path()));
    QFile file(dir.filePath(relative));
    QVERIFY(file.open(QIODevice::WriteOnly));
    const bool script = relative.endsWith(QStringLiteral(".sh"));
    // For a ".sh" name the given content is ignored and a fixed script written.
    file.write(script ? QByteArray("#!/bin/sh\necho ok\n") : content);
    file.close();
    if (script)
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

void FakeDisc::addScreenshot(const QString& verz, const QSize& size, quint32 rgb) const
{
    add(QStringLiteral("share/Screens/") + verz + QStringLiteral(".gif"),
        GifWriter::solid(size, rgb));
}

QStringList FakeDisc::onDisc(QStringList lines) const
{
    // The resolved path goes first: it may contain the plain one, as /private/var/x contains
    // /var/x, and the other order would leave "/private<disc>".
    lines.replaceInStrings(root(), QStringLiteral("<disc>"));
    lines.replaceInStrings(dir.path(), QStringLiteral("<disc>"));
    lines.replaceInStrings(data.path(), QStringLiteral("<data>"));
    return lines;
}
