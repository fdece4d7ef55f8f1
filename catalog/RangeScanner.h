#pragma once

#include "catalog/DecodedRecords.h"

#include <QtGlobal>

#include <array>
#include <atomic>
#include <exception>
#include <vector>

class CodePage;
class DbfFile;

// Where the columns that the open pass decodes stand within a record (after the flag byte's
// place, as DbfFile::Field::offset counts), checked by the table before a scan.
struct ScanLayout
{
    int nameOffset = 0;
    int nameWidth = 0; // at least namePrefixBytes
    int systemOffset = 0;
    int systemWidth = 0; // 1 to 4
    int typOffset = 0;
    int typWidth = 0; // 1 to 4
    int topOffset = 0;
    int setupOffset = 0;
};

// The open pass over a range of records: reads them from the file through a buffer of a few
// hundred KiB, which stays in the processor's cache, and writes their DecodedRecords values at
// their slots. Large ranges are cut in two and scanned on two threads, each into its own slots;
// the outcome is exactly that of one pass in stored order: the records before the first
// damaged one, or before the read buffer that could not be read, and that error. Buffers start
// at the same records however a range is cut (multiples of what one holds, counted from the
// file's first record), so the records kept before a read error do not depend on the cut.
class RangeScanner
{
public:
    struct Outcome
    {
        quint32 end = 0;          // the records [begin, end) were decoded
        int active = 0;           // of them, those not deleted
        std::exception_ptr error; // why the scan stopped before the range's end, if it did
    };

    // A range of at least this many records is cut in two.
    static constexpr quint32 defaultSplitFrom = 1 << 16;

    // The file must outlive the scanner; it is read from two threads at once.
    RangeScanner(const DbfFile& file, const CodePage& codePage, const ScanLayout& layout);

    // Decodes [begin, end) into `into`, which has room for every slot up to `end`. A range of
    // `splitFrom` records or more is scanned as two halves on two threads. Stops early,
    // quietly (no error, `end` where it stopped), once `cancelled` is set.
    Outcome scan(quint32 begin, quint32 end, DecodedRecords& into,
                 const std::atomic<bool>* cancelled = nullptr,
                 quint32 splitFrom = defaultSplitFrom) const;

private:
    Outcome scanOne(quint32 begin, quint32 end, DecodedRecords& into,
                    const std::atomic<bool>* cancelled) const;
    // Throws the CatalogError of a record whose flag byte is neither ' ' nor '*'.
    [[noreturn]] void failDamaged(quint32 slot, char flag) const;

    const DbfFile& m_file;
    ScanLayout m_layout;
    quint32 m_perRead; // records a read buffer holds
    // Each NAME position past the prefix and byte to its signature bit (0 for padding).
    std::vector<std::array<quint32, 256>> m_signatureBits;
    std::array<quint8, 256> m_folded{};
};
