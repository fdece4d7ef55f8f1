#pragma once

// What tests of Windows installers need without running Wine: program headers of each kind a
// disc holds, and a prefix that looks as Wine leaves one it has made.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

namespace wine_fixture {

enum class Kind { Dos, Windows16, Windows32, Windows64, DosExtender };

inline void putLittle(QByteArray& bytes, int at, quint32 value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xff);
}

// The first bytes of a program of that kind: a DOS header, and where the kind has one a new
// header at 0x80 (NE; PE with its optional header's magic; LE for a DOS extender).
inline QByteArray program(Kind kind)
{
    QByteArray bytes(0x200, '\0');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    if (kind == Kind::Dos) {
        putLittle(bytes, 0x18, 0x1c, 2); // relocations right after the header
        putLittle(bytes, 0x3c, 0x80, 4); // code that happens to look like a pointer
        bytes.replace(0x80, 2, "NE");
        return bytes;
    }
    putLittle(bytes, 0x18, 0x40, 2);
    putLittle(bytes, 0x3c, 0x80, 4);
    switch (kind) {
    case Kind::Windows16:
        bytes.replace(0x80, 2, "NE");
        break;
    case Kind::DosExtender:
        bytes.replace(0x80, 2, "LE");
        break;
    case Kind::Windows32:
    case Kind::Windows64:
        bytes.replace(0x80, 4, QByteArray("PE\0\0", 4));
        putLittle(bytes, 0x80 + 24, kind == Kind::Windows32 ? 0x10b : 0x20b, 2);
        break;
    case Kind::Dos:
        break;
    }
    return bytes;
}

// Folders and the stamp that tell a prefix Wine has made; "disable" spares the stamp's check
// against the installed Wine.
inline bool makeReadyPrefix(const QString& prefix)
{
    if (!QDir().mkpath(prefix + QStringLiteral("/drive_c/windows/system32")))
        return false;
    QFile stamp(prefix + QStringLiteral("/.update-timestamp"));
    return stamp.open(QIODevice::WriteOnly) && stamp.write("disable\n") == 8;
}

} // namespace wine_fixture
