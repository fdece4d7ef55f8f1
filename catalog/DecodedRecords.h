#pragma once

#include <QtGlobal>

#include <memory>
#include <new>
#include <utility>
#include <vector>

// What the open pass keeps of every record so that filtering and the key search never touch
// the file: 11 bytes a record, indexed by record slot.

// Per-record bits decoded at open, beside the SYSTEM and TYP arrays.
enum RecordBits : quint8 {
    Deleted = 0x01,
    TopTrue = 0x02,
    SetupTrue = 0x04,
};

// NAME is 30 characters wide, so every record has this many bytes of it.
inline constexpr int namePrefixBytes = 2;

// One of 32 bits for a folded byte at a position of NAME past its prefix.
inline quint32 signatureBit(int position, quint8 folded)
{
    return quint32{1} << ((static_cast<quint32>(position) * 0x9E3779B1U ^ folded * 0x85EBCA77U) >>
                          27);
}

// An allocator that leaves new elements uninitialised: the arrays are sized for every record
// of the file at open, and only the pages that the scan writes become resident, so a damaged
// first record of a large file costs no more memory than that record.
template <typename T> struct UninitialisedAllocator : std::allocator<T>
{
    template <typename U> struct rebind
    {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() = default;
    template <typename U> UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
    template <typename U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <typename U, typename... Args> void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

template <typename T> using RecordArray = std::vector<T, UninitialisedAllocator<T>>;

struct DecodedRecords
{
    RecordArray<qint16> system;
    RecordArray<qint16> typ;
    RecordArray<quint8> bits;
    // The first two bytes of each NAME, case-folded, one byte a lane: a key search compares
    // these first and reads a record only when they agree, so a search of a million names scans
    // a few megabytes instead of touching every record of the file.
    RecordArray<quint16> namePrefix;
    // The rest of each NAME as a set of (position, folded byte) pairs hashed into 32 bits,
    // blanks left out: a record can only match a key whose pairs are all in its set, so a
    // search for a name whose first bytes are common ("Programm 999998") still reads only a
    // handful of records besides the one it finds.
    RecordArray<quint32> nameSignature;

    // Room for `slots` records, their values not yet written; no element moves while a scan
    // writes its range.
    void resize(quint32 slots)
    {
        system.resize(slots);
        typ.resize(slots);
        bits.resize(slots);
        namePrefix.resize(slots);
        nameSignature.resize(slots);
    }
    void clear() { *this = {}; }
};
