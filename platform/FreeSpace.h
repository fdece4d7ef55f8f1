#pragma once

#include <QString>

// The room left for this user on the file system that holds a folder. A class of its own so
// that a test can stand in a full disk.
class FreeSpace
{
public:
    virtual ~FreeSpace() = default;
    // Bytes this user may still write there; -1 when it cannot be found out.
    virtual qint64 availableBytes(const QString& folder) const;
};
