#include "launch/ExecutableHeader.h"

#include <QFile>

namespace {

quint32 little32(const QByteArray& bytes, qsizetype at)
{
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | quint8(bytes[at + i]);
    return value;
}

quint16 little16(const QByteArray& bytes, qsizetype at)
{
    return quint16(quint8(bytes[at]) | (quint8(bytes[at + 1]) << 8));
}

bool holds(const QByteArray& bytes, quint64 at, quint64 length)
{
    return at + length <= quint64(bytes.size());
}

// The offset of the new header, or 0 when the program is DOS alone. A DOS program's relocation
// table starts right after its 28-byte header; only a table at 0x40 or later leaves room for
// the pointer at 0x3C, which DOS programs otherwise fill with code or data.
quint32 newHeaderOffset(const QByteArray& bytes)
{
    constexpr qsizetype relocationTableAt = 0x18;
    constexpr qsizetype newHeaderPointerAt = 0x3C;
    if (!holds(bytes, newHeaderPointerAt, 4) || little16(bytes, relocationTableAt) < 0x40)
        return 0;
    return little32(bytes, newHeaderPointerAt);
}

ExecutableHeader::Format portableFormat(const QByteArray& bytes, quint32 at)
{
    // The optional header's magic follows the 4-byte signature and the 20-byte file header.
    const quint64 magicAt = quint64(at) + 24;
    if (!holds(bytes, magicAt, 2))
        return ExecutableHeader::Format::Unknown;
    switch (little16(bytes, qsizetype(magicAt))) {
    case 0x10b:
        return ExecutableHeader::Format::Windows32;
    case 0x20b:
        return ExecutableHeader::Format::Windows64;
    default:
        return ExecutableHeader::Format::Unknown;
    }
}

} // namespace

ExecutableHeader::Format ExecutableHeader::formatOf(const QByteArray& bytes)
{
    if (!bytes.startsWith("MZ") && !bytes.startsWith("ZM"))
        return Format::Unknown;
    const quint32 at = newHeaderOffset(bytes);
    if (at < 0x40 || !holds(bytes, at, 4))
        return Format::Dos;
    const QByteArray signature = bytes.mid(at, 4);
    if (signature == QByteArrayLiteral("PE\0\0"))
        return portableFormat(bytes, at);
    if (signature.startsWith("NE"))
        return Format::Windows16;
    return Format::Dos; // LE and LX are DOS extenders' images; anything else was DOS's own
}

ExecutableHeader::Format ExecutableHeader::formatOf(const QString& hostFile)
{
    QFile file(hostFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return Format::Unknown;
    return formatOf(file.read(readLength));
}
