/*
 * Runs one indexing pass over a folder of discs and reports it on two streams: progress and errors
 * on standard error, the summary on standard output. The indexer drives the work: it calls back
 * for the entries of a disc, for progress and for the wait on another run, and its result goes to
 * the summary printer. The bar stays on an open line, so both the normal end and the error path
 * must deal with it before printing more.
 */
#include "tools/catalog/IndexCommand.h"

#include "collection/CatalogEntries.h"
#include "collection/CollectionIndex.h"
#include "collection/CollectionIndexer.h"
#include "collection/IndexError.h"
#include "collection/IndexLocation.h"
#include "disc/ExtractionCache.h"
#include "tools/catalog/TerminalText.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>
#include <unistd.h>

namespace {

constexpr int barWidth = 24;
constexpr int lineWidth = 79;

// One line redrawn in place: done of found, the bar, the rate and as much of the current
// disc's path as fits.
void drawBar(const CollectionIndexer::Progress& progress, double seconds)
{
    // Whole cells, rounded down: 50 of 200 discs give 24 * 50 / 200 = 6. Nothing found yet gives
    // an empty bar instead of a division by zero.
    const int filled = progress.found > 0 ? barWidth * progress.done / progress.found : 0;
    const QByteArray bar = QByteArray(filled, '#') + QByteArray(barWidth - filled, '.');
    const double rate = seconds > 0 ? progress.done / seconds : 0;
    QByteArray line = QByteArray("[") + bar + "] " + QByteArray::number(progress.done) + '/' +
                      QByteArray::number(progress.found) + ' ' + QByteArray::number(rate, 'f', 1) +
                      " discs/s ";
    const QByteArray current = terminalText(QFileInfo(progress.current).fileName());
    // The end of the name is kept, in whatever room is left: with 50/200 and a rate of 12.5 the
    // line has 47 bytes, leaving 32.
    line += current.right(std::max<qsizetype>(0, lineWidth - line.size()));
    // Padding wipes what a longer name left behind; cutting keeps the line from wrapping, since \r
    // returns only to the start of the last row.
    line = line.leftJustified(lineWidth, ' ', true);
    std::fprintf(stderr, "\r%s", line.constData());
    std::fflush(stderr);
}

void printSummary(const CollectionIndexer::Summary& summary, const QString& indexPath)
{
    std::printf(
        "discs indexed: %d\nunchanged: %d\nadded: %d\nchanged: %d\nremoved: %d\nrefused: %zu\n",
        summary.indexed, summary.unchanged, summary.added, summary.changed, summary.removed,
        summary.refused.size());
    // Reasons from opening a disc begin with its path already.
    for (const CollectionIndexer::Refused& refused : summary.refused) {
        const QString text = refused.reason.startsWith(refused.path)
                                 ? refused.reason
                                 : refused.path + QStringLiteral(": ") + refused.reason;
        std::printf("  %s\n", terminalText(text).constData());
    }
    std::printf("passed over: %zu\n", summary.passedOver.size());
    for (const CollectionScan::PassedOver& passed : summary.passedOver)
        std::printf("  %s\n",
                    terminalText(passed.path + QStringLiteral(": ") + passed.reason).constData());
    std::printf("index: %s\n", terminalText(indexPath).constData());
}

} // namespace

// Gives 2 for a missing folder or an IndexError, otherwise 0, even when discs were refused: those
// show only in the summary.
int runIndexCommand(const QString& collectionFolder, const IndexLocation& location)
{
    if (!QFileInfo(collectionFolder).isDir()) {
        std::fprintf(stderr, "veltrana-catalog: %s: no folder\n",
                     collectionFolder.toUtf8().constData());
        return 2;
    }
    const QString indexPath = location.indexOf(collectionFolder);
    const bool terminal = isatty(fileno(stderr)) != 0;
    try {
        CollectionIndex index(indexPath);
        if (!index.notice().isEmpty())
            std::fprintf(stderr, "veltrana-catalog: %s\n", index.notice().toUtf8().constData());
        const QString cacheRoot = ExtractionCache::defaultRoot();
        CollectionIndexer indexer(
            index, [&](const QString& disc) { return CatalogEntries::read(disc, cacheRoot); });
        QElapsedTimer clock;
        // The rate is an average since here, so time spent waiting for another run lowers it.
        clock.start();
        const CollectionIndexer::Summary summary = indexer.run(
            collectionFolder,
            [&](const CollectionIndexer::Progress& progress) {
                if (terminal)
                    drawBar(progress, static_cast<double>(clock.elapsed()) / 1000.0);
                else if (progress.done % 100 == 0)
                    std::fprintf(stderr, "veltrana-catalog: %d discs done of %d found\n",
                                 progress.done, progress.found);
            },
            [&] {
                std::fprintf(
                    stderr,
                    "veltrana-catalog: another run is indexing this collection; waiting for it\n");
            });
        // Blanks the bar, so that the summary starts on an empty row; the error path below ends
        // the row instead and leaves the bar visible.
        if (terminal)
            std::fprintf(stderr, "\r%s\r", QByteArray(lineWidth, ' ').constData());
        printSummary(summary, indexPath);
    } catch (const IndexError& error) {
        if (terminal)
            std::fputc('\n', stderr);
        std::fprintf(stderr, "veltrana-catalog: %s\n", error.what());
        return 2;
    }
    return 0;
}
