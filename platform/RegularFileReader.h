#pragma once

#include <QByteArray>
#include <QString>

// Reads a whole file into memory when it is a regular file of bounded size. A name on a disc
// can stand for a FIFO, a device or a link to one: opening a FIFO blocks until someone writes
// to it, and a device such as /dev/zero never ends. Such a file is refused without being read,
// and the open itself never waits. Tests hand in a reader that fails as they need.
class RegularFileReader
{
public:
    enum class Status {
        Read,
        CannotOpen,     // missing, not permitted, or a read error part way
        NotRegularFile, // a folder, FIFO, socket or device (after following links)
        TooLarge,       // more bytes than the maximum
    };

    struct Contents
    {
        Status status = Status::CannotOpen;
        QByteArray data; // the whole file when status is Read, empty otherwise
    };

    explicit RegularFileReader(qint64 maximumSize);
    virtual ~RegularFileReader() = default;

    qint64 maximumSize() const { return m_maximumSize; }

    virtual Contents read(const QString& path) const;

private:
    qint64 m_maximumSize;
};
