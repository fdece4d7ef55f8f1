#pragma once

#include <cstdint>

// What tells a disc file or folder changed without opening it: a re-index opens a disc only
// when one of these differs from what the index holds.
struct DiscStamp
{
    std::int64_t size = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::uint64_t inode = 0;

    friend bool operator==(const DiscStamp&, const DiscStamp&) = default;
};
