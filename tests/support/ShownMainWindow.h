#pragma once

#include "dbasewriter/CatalogFixture.h"
#include "platform/CurrentDirectory.h"
#include "tests/support/FakeDisc.h"
#include "tests/support/RecordingStarter.h"
#include "ui/Unit1.h"

#include <QTest>

#include <memory>

// A main window on a disc of its own holding the given catalog, created and opened as
// start-up does it, and shown.
struct ShownMainWindow
{
    FakeDisc disc;
    RecordingStarter starter;
    CurrentDirectory currentDirectory;
    std::unique_ptr<TForm1> form;

    explicit ShownMainWindow(const QList<CatalogEntry>& entries)
    {
        writeCatalog(disc.dir.filePath(QStringLiteral("programm.DBF")), entries);
        form = std::make_unique<TForm1>(disc.environment(starter, currentDirectory));
        form->FormCreate();
        QVERIFY(!form->loadFailed());
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }

    // Entries "Eintrag 1" .. "Eintrag n" of the first category, by "Autor n", version "1.n".
    static QList<CatalogEntry> numbered(int count)
    {
        QList<CatalogEntry> entries;
        for (int i = 1; i <= count; ++i) {
            CatalogEntry e;
            e.name = QStringLiteral("Eintrag %1").arg(i);
            e.autor = QStringLiteral("Autor %1").arg(i);
            e.version = QStringLiteral("1.%1").arg(i);
            e.beschr = QStringLiteral("Beschreibung %1").arg(i);
            e.verz = QStringLiteral("eintrag%1").arg(i);
            e.system = (i - 1) % 3 + 1;
            entries.append(e);
        }
        return entries;
    }
};
