#pragma once

#include "generators/dbasewriter/CatalogFixture.h"
#include "ui/Environment.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A disc in a temporary folder: the executable's place, with the files a test puts on it.
struct FakeDisc
{
    QTemporaryDir dir;
    // The program's own data folder, off the disc.
    QTemporaryDir data;

    QString executable() const;
    Environment environment(ProgramStarter& starter, CurrentDirectory& currentDirectory) const;
    // The disc's folder with links resolved, as the programs started from it see it.
    QString root() const;
    QString bde() const;

    void writeCatalog(const QList<CatalogEntry>& entries) const;
    // One DOS entry "Dateimanager".
    void addCatalog() const;
    void addEngineInstaller(const QString& script) const;
    // "folder/" makes a folder; a name ending in ".sh" is a runnable script; anything else a
    // file holding `content`.
    void add(const QString& relative, const QByteArray& content = "text") const;
    void addScreenshot(const QString& verz, const QSize& size, quint32 rgb = 0xff0000) const;

    // Host paths on the disc written as "<disc>/...", in the data folder as "<data>/...".
    QStringList onDisc(QStringList lines) const;
};
