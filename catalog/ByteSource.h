#pragma once

#include <QString>

#include <functional>

// A catalog file that is not a file of its own on this machine, as a disc image holds it: its
// name for messages, its size, and a read of up to `size` bytes at `offset` that returns how
// many it read (0 at the end) or -1 with errno set. The read may be called from two threads at
// once (the open pass reads the later half on a second thread) and keeps alive what it needs.
struct ByteSource
{
    QString name;
    qint64 size = 0;
    std::function<qint64(char* into, qint64 size, qint64 offset)> read;
};
