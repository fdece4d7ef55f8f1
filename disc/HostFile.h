#pragma once

#include "disc/DiscFile.h"

#include <QString>

#include <memory>

// A file of this machine's file system read with pread, from `base` on for `length` bytes: a
// whole file of a mounted disc, or one file's extent inside an image of 2048-byte sectors.
class HostFile : public DiscFile
{
public:
    // Opens the path read-only without blocking (a FIFO is refused, not waited on); nullptr
    // when it cannot be opened or is no regular file.
    static std::unique_ptr<HostFile> open(const QString& path);
    // A part of a file that is already open; the descriptor is duplicated.
    static std::unique_ptr<HostFile> part(int fd, qint64 base, qint64 length);
    ~HostFile() override;
    HostFile(const HostFile&) = delete;
    HostFile& operator=(const HostFile&) = delete;

    qint64 size() const override { return m_length; }
    qint64 read(char* into, qint64 size, qint64 offset) const override;

    // Reads `size` bytes at `offset` of an open descriptor with pread, again after a read that
    // got less or was interrupted; fewer only at the end of the file. -1 (errno set) on error.
    static qint64 readFully(int fd, char* into, qint64 size, qint64 offset);

private:
    HostFile(int fd, qint64 base, qint64 length);

    int m_fd;
    qint64 m_base;
    qint64 m_length;
};
