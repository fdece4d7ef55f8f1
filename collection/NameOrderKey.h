#pragma once

#include <QStringView>

#include <cstdint>

// The index gives each entry a row number that grows with the entry's folded name, so that
// the full-text index, which hands out matches in row order, hands them out nearly in name
// order and the first page of a search is found without sorting every match. The number is
// the name's first letters (bucket) followed by a serial within the bucket; names of one
// bucket are sorted when a page is cut.
class NameOrderKey
{
public:
    static constexpr int letters = 7;
    static constexpr int serialBits = 21;
    static constexpr std::int64_t serialLimit = std::int64_t{1} << serialBits;

    // The bucket of a folded name. Never decreases as the name grows in QString order, so
    // rows in bucket order are in name order but for names in one bucket.
    static std::int64_t bucket(QStringView foldedName);
    // The first and last row number of names that begin with the folded prefix (of at most
    // `letters` letters that the key holds exactly: a-z, 0-9 and space).
    static std::int64_t firstRow(std::int64_t bucket) { return bucket << serialBits; }
    static std::int64_t lastRow(std::int64_t bucket)
    {
        return (bucket << serialBits) | (serialLimit - 1);
    }
    static std::int64_t bucketOfRow(std::int64_t row) { return row >> serialBits; }
    // The range of buckets whose names may begin with the folded prefix: [first, last].
    static std::pair<std::int64_t, std::int64_t> prefixBuckets(QStringView foldedPrefix);
};
