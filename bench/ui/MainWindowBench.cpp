// Run: veltrana_ui_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// What one user action costs in the main window on a catalog of 1,000,000 records: the event
// handled (the table moved, filtered or searched, the bound controls told) and the whole
// window repainted. A frame at 60 Hz is 16 ms.
#include "generators/dbasewriter/StampedCatalog.h"
#include "platform/CurrentDirectory.h"
#include "tests/support/ControlLookup.h"
#include "tests/support/MainWindowStart.h"
#include "tests/support/RecordingStarter.h"
#include "ui/MainWindow.h"
#include "ui/SearchDialog.h"
#include "ui/widgets/CatalogList.h"
#include "ui/widgets/MultiRowTabControl.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

namespace {

constexpr int records = 1'000'000;

QString catalogDirectory()
{
    static QTemporaryDir root;
    static QString made;
    if (made.isEmpty()) {
        writeProgrammCatalog(root.filePath(QStringLiteral("programm.DBF")), records);
        made = root.path();
    }
    return made;
}

// Nothing is started from the benchmarks: the starter only records.
Environment environment()
{
    static RecordingStarter starter;
    static CurrentDirectory currentDirectory;
    return Environment::ofExecutable(catalogDirectory() + QStringLiteral("/veltrana"), starter,
                                     currentDirectory);
}

std::unique_ptr<MainWindow> openWindow()
{
    auto form = MainWindowStart::opened(environment());
    if (form->loadFailed())
        throw std::runtime_error("the benchmark catalog does not open");
    // The records the window leaves to a thread at start-up are in before anything is timed.
    form->table().waitForRecords();
    form->show();
    QApplication::processEvents();
    return form;
}

void press(QWidget* target, Qt::Key key)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &up);
}

void click(QWidget* target, const QPoint& pos)
{
    const QPointF local(pos);
    const QPointF global(target->mapToGlobal(pos));
    QMouseEvent down(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(target, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(target, &up);
}

// The key goes to the list, and the whole window is painted again, synchronously.
void keyOnList(benchmark::State& state, Qt::Key key)
{
    auto form = openWindow();
    CatalogList* list = control<CatalogList>(*form, "DBCtrlGrid1");
    list->setFocus();
    for (auto _ : state) {
        if (form->table().isEof()) {
            state.PauseTiming();
            press(list, Qt::Key_Home);
            state.ResumeTiming();
        }
        press(list, key);
        form->repaint();
    }
    state.counters["viewCount"] = form->table().viewCount();
}

void BM_Down(benchmark::State& state)
{
    keyOnList(state, Qt::Key_Down);
}

void BM_PageDown(benchmark::State& state)
{
    keyOnList(state, Qt::Key_PageDown);
}

// Alternates between "Anwendungen" and "Spiele": every click builds the filter text, reads the
// view anew from a million records and repaints.
void BM_TabChange(benchmark::State& state)
{
    auto form = openWindow();
    MultiRowTabControl* tabs = control<MultiRowTabControl>(*form, "TabControl1");
    const QPoint first = tabs->tabRect(0).center();
    const QPoint second = tabs->tabRect(1).center();
    bool toSecond = true;
    for (auto _ : state) {
        click(tabs, toSecond ? second : first);
        toSecond = !toSecond;
        form->repaint();
    }
    state.counters["viewCount"] = form->table().viewCount();
}

enum class Scope { View, WholeCatalog };

// The search dialog over the main window as "Suchen" brings it up, with the text typed and
// "Filter verwenden" set for the scope. One iteration is a click on the dialog's "Suchen", the
// search inside it, and the main window painted again.
void searchFromDialog(benchmark::State& state, const QString& text, Scope scope)
{
    auto form = openWindow();
    SearchDialog* suchen = MainWindowStart::addSearchDialog(*form);
    form->showSearchDialog();
    QApplication::processEvents();
    control<QLineEdit>(*suchen, "Suchtext")->setText(text);
    control<QCheckBox>(*suchen, "UseFilter")->setChecked(scope == Scope::View);
    const QPoint button = control<QPushButton>(*suchen, "suche")->rect().center();
    for (auto _ : state) {
        click(control<QPushButton>(*suchen, "suche"), button);
        form->repaint();
    }
    state.counters["found"] = form->table().field(CatalogColumn::Name).asString() == text ? 1 : 0;
    state.counters["viewCount"] = form->table().viewCount();
}

// The 999,999th of 1,000,000 records, of category 3: the catalog is read twice without the
// filter and twice with it, and the main window switches to the tab "Viren-Utilties".
void BM_FindWholeCatalogNearTheEnd(benchmark::State& state)
{
    searchFromDialog(state, QStringLiteral("Programm 999998"), Scope::WholeCatalog);
}

void BM_FindWholeCatalogNothing(benchmark::State& state)
{
    searchFromDialog(state, QStringLiteral("Kein Programm"), Scope::WholeCatalog);
}

// The last of the 250,000 entries of "Anwendungen".
void BM_FindInViewLast(benchmark::State& state)
{
    searchFromDialog(state, QStringLiteral("Programm 999996"), Scope::View);
}

void BM_FindInViewNothing(benchmark::State& state)
{
    searchFromDialog(state, QStringLiteral("Kein Programm"), Scope::View);
}

// The first full view after opening: the window made on the catalog (its first records read),
// shown, the rest of the catalog read by the table's threads and joined, the first tab's view
// built anew and the window repainted.
void BM_OpenToFirstFullView(benchmark::State& state)
{
    for (auto _ : state) {
        auto form = MainWindowStart::opened(environment());
        if (form->loadFailed())
            throw std::runtime_error("the benchmark catalog does not open");
        form->show();
        QApplication::processEvents();
        form->table().waitForRecords();
        form->repaint();
        state.PauseTiming();
        form.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_Down)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageDown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TabChange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindWholeCatalogNearTheEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindWholeCatalogNothing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindInViewLast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindInViewNothing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenToFirstFullView)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
