#include "catalog/RangeScanner.h"

#include "catalog/CatalogError.h"
#include "catalog/CodePage.h"
#include "catalog/DbfFile.h"
#include "catalog/RecordValues.h"

#include <QString>

#include <algorithm>
#include <thread>

namespace {

// The read buffer: a few hundred KiB stay in the processor's cache while their records are
// decoded.
constexpr qint64 bufferBytes = 256 * 1024;

// SYSTEM and TYP as toSmallInt(parseNumber()) reads them, with the common shapes of a
// two-digit column (" 7", "12") taken without the general parse.
inline qint16 smallInt(const char* p, int width)
{
    if (width == 2) {
        const char high = p[0];
        const char low = p[1];
        if (low >= '0' && low <= '9') {
            if (high == ' ' || high == '\0')
                return static_cast<qint16>(low - '0');
            if (high >= '0' && high <= '9')
                return static_cast<qint16>((high - '0') * 10 + (low - '0'));
        }
    }
    return toSmallInt(parseNumber(p, width));
}

inline bool isTrue(char c)
{
    return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

// What the inner loop of a scan reads and writes, held as plain values and pointers for the
// whole scan so that its writes need not reload them.
struct RecordDecoder
{
    ScanLayout l;
    const std::array<quint32, 256>* signatureBits;
    int signatureBytes;
    const quint8* folded;
    qint16* system;
    qint16* typ;
    quint8* bits;
    quint16* namePrefix;
    quint32* nameSignature;

    // Decodes a record whose flag byte was read; `b` holds its Deleted bit.
    void decode(const char* r, quint32 slot, quint8 b) const
    {
        system[slot] = smallInt(r + l.systemOffset, l.systemWidth);
        typ[slot] = smallInt(r + l.typOffset, l.typWidth);
        if (isTrue(r[l.topOffset]))
            b |= TopTrue;
        if (isTrue(r[l.setupOffset]))
            b |= SetupTrue;
        bits[slot] = b;
        const auto* n = reinterpret_cast<const unsigned char*>(r + l.nameOffset);
        namePrefix[slot] = static_cast<quint16>(folded[n[0]] | folded[n[1]] << 8);
        // Four lanes, so that the lookups do not wait on one another.
        quint32 s0 = 0;
        quint32 s1 = 0;
        quint32 s2 = 0;
        quint32 s3 = 0;
        const unsigned char* rest = n + namePrefixBytes;
        int k = 0;
        for (; k + 4 <= signatureBytes; k += 4) {
            s0 |= signatureBits[k][rest[k]];
            s1 |= signatureBits[k + 1][rest[k + 1]];
            s2 |= signatureBits[k + 2][rest[k + 2]];
            s3 |= signatureBits[k + 3][rest[k + 3]];
        }
        for (; k < signatureBytes; ++k)
            s0 |= signatureBits[k][rest[k]];
        nameSignature[slot] = s0 | s1 | s2 | s3;
    }
};

} // namespace

RangeScanner::RangeScanner(const DbfFile& file, const CodePage& codePage, const ScanLayout& layout)
    : m_file(file)
    , m_layout(layout)
    , m_perRead(static_cast<quint32>(std::max<qint64>(1, bufferBytes / file.recordLength())))
{
    for (int byte = 0; byte < 256; ++byte)
        m_folded[static_cast<size_t>(byte)] = codePage.folded(static_cast<quint8>(byte));
    m_signatureBits.resize(static_cast<size_t>(std::max(0, layout.nameWidth - namePrefixBytes)));
    for (int k = namePrefixBytes; k < layout.nameWidth; ++k) {
        std::array<quint32, 256>& bits = m_signatureBits[static_cast<size_t>(k - namePrefixBytes)];
        for (int byte = 0; byte < 256; ++byte)
            bits[static_cast<size_t>(byte)] =
                isPad(static_cast<char>(byte))
                    ? 0
                    : signatureBit(k, m_folded[static_cast<size_t>(byte)]);
    }
}

RangeScanner::Outcome RangeScanner::scan(quint32 begin, quint32 end, DecodedRecords& into,
                                         const std::atomic<bool>* cancelled,
                                         quint32 splitFrom) const
{
    if (end <= begin || end - begin < std::max<quint32>(splitFrom, 2))
        return scanOne(begin, end, into, cancelled);
    // The pass is bound by copying the file out of the page cache: a second thread reads the
    // later half into its own slots. The outcome is put together as one pass in order would
    // have it: the earlier half's error first, the later half only after a whole earlier one.
    // Both halves read in the same buffers of records as one pass from the file's first record
    // would (a read that fails drops its buffer's records), so the middle is such a boundary.
    const quint32 middle = (begin + (end - begin) / 2) / m_perRead * m_perRead;
    if (middle <= begin || middle >= end)
        return scanOne(begin, end, into, cancelled);
    Outcome later;
    std::thread laterThread([&] { later = scanOne(middle, end, into, cancelled); });
    Outcome earlier = scanOne(begin, middle, into, cancelled);
    laterThread.join();
    if (earlier.error || earlier.end < middle)
        return earlier;
    later.active += earlier.active;
    return later;
}

RangeScanner::Outcome RangeScanner::scanOne(quint32 begin, quint32 end, DecodedRecords& into,
                                            const std::atomic<bool>* cancelled) const
{
    Outcome outcome;
    outcome.end = begin;
    if (end <= begin)
        return outcome;
    const qint64 recordLength = m_file.recordLength();
    const quint32 perRead = m_perRead;
    std::vector<char> buffer(static_cast<size_t>(std::min(perRead, end - begin) * recordLength));
    const RecordDecoder decoder{
        .l = m_layout,
        .signatureBits = m_signatureBits.data(),
        .signatureBytes = static_cast<int>(m_signatureBits.size()),
        .folded = m_folded.data(),
        .system = into.system.data(),
        .typ = into.typ.data(),
        .bits = into.bits.data(),
        .namePrefix = into.namePrefix.data(),
        .nameSignature = into.nameSignature.data(),
    };
    int active = 0;
    try {
        // Buffers start at multiples of perRead counted from the file's first record.
        for (quint32 first = begin; first < end; first = (first / perRead + 1) * perRead) {
            if (cancelled && cancelled->load(std::memory_order_relaxed))
                break;
            const quint32 count = std::min((first / perRead + 1) * perRead, end) - first;
            m_file.copyRecords(first, count, buffer.data());
            const char* r = buffer.data();
            for (quint32 slot = first; slot < first + count; ++slot, r += recordLength) {
                quint8 b = 0;
                if (r[0] == '*') {
                    b = Deleted;
                } else if (r[0] == ' ') {
                    ++active;
                } else {
                    outcome.end = slot;
                    failDamaged(slot, r[0]);
                }
                decoder.decode(r, slot, b);
            }
            outcome.end = first + count;
        }
    } catch (...) {
        outcome.error = std::current_exception();
        outcome.active = active;
        return outcome;
    }
    outcome.active = active;
    return outcome;
}

void RangeScanner::failDamaged(quint32 slot, char flag) const
{
    throw CatalogError(
        QStringLiteral("%1: record %2 (byte %3) has the flag byte 0x%4, neither "
                       "' ' nor '*': the file is damaged or misaligned")
            .arg(m_file.path())
            .arg(slot + 1)
            .arg(m_file.headerLength() + static_cast<qint64>(slot) * m_file.recordLength())
            .arg(static_cast<quint8>(flag), 2, 16, QLatin1Char('0'))
            .toStdString());
}
