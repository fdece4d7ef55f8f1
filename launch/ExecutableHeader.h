#pragma once

#include <QByteArray>
#include <QString>

// What an installer on the disc was built for, read from its header: a DOS program (MZ alone,
// or with an extender's LE/LX image, which DOS runs), a 16-bit Windows program (NE), a 32-bit
// (PE32) or a 64-bit one (PE32+). Anything else is no program of the old systems.
class ExecutableHeader
{
public:
    enum class Format { Unknown, Dos, Windows16, Windows32, Windows64 };

    // The header's bytes are enough: the first `readLength` bytes of the file, or fewer.
    static Format formatOf(const QByteArray& bytes);
    // The file's format; Unknown when it cannot be read.
    static Format formatOf(const QString& hostFile);

    // Where the new header may lie: linkers of the old systems put it within the first
    // kilobytes, and a DOS program's own bytes there must not be taken for one.
    static constexpr qsizetype readLength = 64 * 1024;
};
