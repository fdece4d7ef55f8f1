#include "tests/support/MainWindowFixture.h"

#include "ui/widgets/CatalogList.h"
#include "ui/widgets/DataLabel.h"

#include <QDir>
#include <QTest>
#include <QWidget>

namespace {
const QWidget* windowOf(const QObject* object)
{
    const auto* widget = qobject_cast<const QWidget*>(object);
    return widget ? widget->window() : nullptr;
}
} // namespace

QObject* findControl(const QObject& root, const char* name, const QMetaObject& type)
{
    const QList<QObject*> all = root.findChildren<QObject*>(QLatin1String(name));
    QObject* found = nullptr;
    for (QObject* candidate : all) {
        if (!type.cast(candidate))
            continue;
        if (windowOf(candidate) == windowOf(&root))
            return candidate;
        if (!found)
            found = candidate;
    }
    if (!found)
        qFatal("no %s named %s below %s", type.className(), name, qPrintable(root.objectName()));
    return found;
}

MainWindowFixture::MainWindowFixture(const QList<CatalogEntry>& entries,
                                     CurrentDirectory* otherCurrentDirectory, Showing showing)
    : startDirectory(QDir::currentPath())
{
    disc.writeCatalog(entries);
    CurrentDirectory& cd = otherCurrentDirectory ? *otherCurrentDirectory : currentDirectory;
    form = std::make_unique<MainWindow>(disc.environment(starter, cd));
    form->openCatalog();
    QVERIFY(!form->loadFailed());
    suchen = new SearchDialog(form.get());
    form->setSearchDialog(suchen);
    bildanzeige = std::make_unique<PictureWindow>();
    form->setPictureWindow(bildanzeige.get());
    if (showing == Showing::Hidden)
        return;
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
}

MainWindowFixture::~MainWindowFixture()
{
    QDir::setCurrent(startDirectory); // programs started later inherit it
}

CatalogList* MainWindowFixture::list() const
{
    return find<CatalogList>("DBCtrlGrid1");
}

QString MainWindowFixture::shownName() const
{
    return find<DataLabel>("TextNAME2")->text();
}

void MainWindowFixture::select(int position) const
{
    table().first();
    table().moveBy(position);
}

QList<CatalogEntry> MainWindowFixture::numbered(int count)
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
