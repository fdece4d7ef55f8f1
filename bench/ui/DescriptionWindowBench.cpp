// Run: veltrana_description_window_bench --benchmark_repetitions=5
//          --benchmark_report_aggregates_only=true
//
// How long the description window's event loop is held by a text as large as the bound on
// descriptions allows (DiscContent::maximumDescriptionSize): the text set, the window painted,
// then Ctrl+End and the window painted again, which lays out the last lines as well. The
// shapes are a description's lines of 80 columns, the worst one of many lines (all of them
// empty), and one line with blanks and without, which the window breaks into lines of at most
// LongLines::maximumLength. The same text unbroken, in a plain QPlainTextEdit set up as the
// window's, shows what breaking saves; its line is shorter, as a whole megabyte takes minutes.
#include "catalog/LongLines.h"
#include "ui/DescriptionWindow.h"
#include "ui/DiscContent.h"

#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPlainTextEdit>

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

constexpr qsizetype bound = DiscContent::maximumDescriptionSize;

QString filled(const QString& pattern, qsizetype size)
{
    QString text = pattern.repeated(size / pattern.size() + 1);
    text.truncate(size);
    return text;
}

QString textOfShape(int shape)
{
    switch (shape) {
    case 0:
        return filled(QString(79, u'x') + u'\n', bound);
    case 1:
        return filled(QStringLiteral("\n"), bound);
    case 2:
        return filled(QStringLiteral("Eine Zeile ohne Ende, "), bound);
    case 3:
        return filled(QStringLiteral("x"), bound);
    }
    throw std::logic_error("no such shape");
}

void pressControlEnd(QWidget* target)
{
    QKeyEvent down(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_End, Qt::ControlModifier);
    QApplication::sendEvent(target, &down);
    QApplication::sendEvent(target, &up);
}

void BM_ShowDescription(benchmark::State& state)
{
    const QString text = textOfShape(int(state.range(0)));
    DescriptionWindow window;
    window.show();
    QApplication::processEvents();
    auto* view = window.findChild<QPlainTextEdit*>(QStringLiteral("Text"));
    for (auto _ : state) {
        window.setText(text);
        QApplication::processEvents();
        window.repaint();
        pressControlEnd(view);
        QApplication::processEvents();
        window.repaint();
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_ShowDescription)
    ->ArgName("shape") // 0: 80 columns, 1: empty lines, 2: one line, 3: one line, no blank
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond);

// One line without blanks of `range` characters, not broken.
void BM_ShowUnbrokenLine(benchmark::State& state)
{
    const QString text = filled(QStringLiteral("x"), state.range(0));
    QPlainTextEdit view;
    view.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    view.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    view.resize(700, 450);
    view.show();
    QApplication::processEvents();
    for (auto _ : state) {
        view.setPlainText(text);
        QApplication::processEvents();
        view.repaint();
        pressControlEnd(&view);
        QApplication::processEvents();
        view.repaint();
    }
}
BENCHMARK(BM_ShowUnbrokenLine)
    ->Arg(LongLines::maximumLength)
    ->Arg(qsizetype(1) << 16)
    ->Arg(qsizetype(1) << 18)
    ->Unit(benchmark::kMillisecond);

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
