#pragma once

#include "dbasewriter/CatalogFixture.h"
#include "ui/Environment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// A disc folder: the executable's place, optionally Share/BDE/Setup.exe and a catalog.
struct FakeDisc
{
    QTemporaryDir dir;
    QString executable() const { return dir.filePath(QStringLiteral("veltrana")); }
    Environment environment(ProgramStarter& starter, CurrentDirectory& currentDirectory) const
    {
        return Environment::ofExecutable(executable(), starter, currentDirectory);
    }
    QString bde() const { return QDir(dir.filePath(QStringLiteral("Share/BDE"))).canonicalPath(); }

    void addEngineInstaller(const QString& script)
    {
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Share/BDE")));
        QFile setup(dir.filePath(QStringLiteral("Share/BDE/Setup.exe")));
        QVERIFY(setup.open(QIODevice::WriteOnly));
        setup.write(script.toUtf8());
        setup.close();
        QVERIFY(setup.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    void addCatalog()
    {
        CatalogEntry entry;
        entry.name = QStringLiteral("Dateimanager");
        entry.system = 1;
        writeCatalog(dir.filePath(QStringLiteral("programm.DBF")), {entry});
    }
};
