/*
 * Formats a table's view in chunks and writes them in the view's order. With more than one chunk
 * the calling thread takes the even chunks and a second thread the odd ones. Each thread formats
 * into its own buffer without the lock, then waits until the shared Turn names its chunk and
 * writes while holding the lock. A failure is stored in Turn and rethrown by printView after both
 * threads are done.
 */
#include "tools/catalog/ViewPrinter.h"

#include "catalog/CatalogTable.h"
#include "catalog/StoredRecord.h"
#include "tools/catalog/StoredText.h"

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

namespace {

// Records of the view formatted at a time by one thread: about half a MiB of output.
constexpr int chunkRecords = 4096;

void appendRecord(std::string& out, const StoredRecord& record, const StoredText& texts)
{
    for (int i = 0; i < catalogColumnCount; ++i) {
        const auto column = static_cast<CatalogColumn>(i);
        if (i > 0)
            out += '\t';
        switch (catalogColumnShape(column).kind) {
        case CatalogColumnKind::Text:
            texts.append(out, record.bytes(column));
            break;
        case CatalogColumnKind::SmallInt: {
            char digits[8];
            // to_chars writes no terminating zero, so the length comes from the end pointer it
            // returns.
            const auto end =
                std::to_chars(digits, digits + sizeof digits, record.smallInt(column)).ptr;
            out.append(digits, static_cast<size_t>(end - digits));
            break;
        }
        case CatalogColumnKind::Boolean:
            out += record.logical(column) ? 'T' : 'F';
            break;
        }
    }
    out += '\n';
}

// Whose chunk is written next, and the first failure in the view's order.
struct Turn
{
    std::mutex mutex;
    std::condition_variable changed;
    int next = 0;
    bool stopped = false;
    std::exception_ptr error;
};

} // namespace

void printView(const CatalogTable& table, std::FILE* stream)
{
    if (!table.isActive())
        return;
    const StoredText texts(*table.codePage());
    const int count = table.viewCount();
    // Rounds up: 4097 records give 8192 / 4096 = 2 chunks, and an empty view gives 4095 / 4096 =
    // 0, so nothing is written.
    const int chunks = (count + chunkRecords - 1) / chunkRecords;
    Turn turn;
    const auto work = [&](int firstChunk, int step) {
        std::string out;
        out.reserve(size_t{1} << 20);
        for (int chunk = firstChunk; chunk < chunks; chunk += step) {
            out.clear();
            std::exception_ptr error;
            try {
                const int from = chunk * chunkRecords;
                table.readViewRecords(
                    from, std::min(count, from + chunkRecords),
                    [&](int, const StoredRecord& record) { appendRecord(out, record, texts); });
            } catch (...) {
                // Kept until this chunk's turn, so that the records formatted before the failure
                // are still written and a failure in an earlier chunk comes first.
                error = std::current_exception();
            }
            std::unique_lock lock(turn.mutex);
            // After a failure next no longer advances, so stopped must end the wait too, or the
            // other thread would never be joined.
            turn.changed.wait(lock, [&] { return turn.next == chunk || turn.stopped; });
            if (turn.stopped)
                return;
            std::fwrite(out.data(), 1, out.size(), stream);
            if (error) {
                turn.stopped = true;
                turn.error = error;
            } else {
                turn.next = chunk + 1;
            }
            turn.changed.notify_all();
            if (error)
                return;
        }
    };
    if (chunks > 1) {
        std::thread second(work, 1, 2);
        work(0, 2);
        second.join();
    } else {
        work(0, 1);
    }
    if (turn.error)
        std::rethrow_exception(turn.error);
}
