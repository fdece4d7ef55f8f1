#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// What the file system says of a path without reading it: enough to tell whether it changed
// since last seen, and whether two paths are the same file (a folder reached twice through
// links).
struct FileIdentity
{
    enum class Kind { RegularFile, Folder, SymbolicLink, Other };

    Kind kind = Kind::Other;
    std::int64_t size = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    enum class Links { Follow, Keep };
    // Nothing when the path does not exist or cannot be examined.
    static std::optional<FileIdentity> of(const QString& path, Links links);
};
