#pragma once

#include <QtGlobal>

// A file on a disc opened for reading at any offset. read() may be called from several threads
// at once, as the catalog's open pass does.
class DiscFile
{
public:
    virtual ~DiscFile() = default;

    virtual qint64 size() const = 0;
    // Reads up to `size` bytes at `offset`; returns how many it read (0 at the end), or -1 with
    // errno set when the medium cannot be read.
    virtual qint64 read(char* into, qint64 size, qint64 offset) const = 0;
};
