#include "disc/IsoDirectory.h"

#include <bit>

namespace {

// The fixed part of a directory record, up to its name.
constexpr int recordHead = 33;

// Bytes a Rock Ridge "TF" entry needs for the time stamps its flags announce.
int timeStampBytes(unsigned char flags)
{
    const int stamps = std::popcount(static_cast<unsigned>(flags & 0x7F));
    return 5 + stamps * ((flags & 0x80) ? 17 : 7);
}

// Whether a symbolic link's components ("SL", from byte 5) lie within the entry.
bool slComponentsFit(const unsigned char* entry, int length)
{
    int at = 5;
    while (length - at > 1) {
        const int componentLength = entry[at + 1];
        if (at + 2 + componentLength > length)
            return false;
        at += 2 + componentLength;
    }
    return true;
}

bool entryIsSound(const unsigned char* entry, int length)
{
    const auto signature = [entry](char a, char b) { return entry[0] == a && entry[1] == b; };
    if (signature('P', 'X'))
        return length >= 36;
    if (signature('T', 'F'))
        return length >= 5 && length >= timeStampBytes(entry[4]);
    if (signature('N', 'M'))
        return length >= 5;
    if (signature('S', 'L'))
        return length >= 5 && slComponentsFit(entry, length);
    if (signature('C', 'E'))
        return length >= 28;
    if (signature('S', 'P'))
        return length >= 7;
    if (signature('P', 'N'))
        return length >= 20;
    if (signature('E', 'R'))
        return length >= 8 && 8 + entry[4] + entry[5] + entry[6] <= length;
    return true;
}

} // namespace

bool IsoDirectory::isSoundSystemUse(const unsigned char* bytes, int size)
{
    // The library reads entries while more than one byte is left and stops at one that
    // states fewer than 3 bytes; every entry it reads must lie within the area.
    int at = 0;
    while (size - at > 1) {
        if (at + 3 > size)
            return false;
        const int length = bytes[at + 2];
        if (length < 3)
            return true;
        if (length < 4 || at + length > size || !entryIsSound(bytes + at, length))
            return false;
        at += length;
    }
    return true;
}

bool IsoDirectory::isSound(const char* extent, qint64 size)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(extent);
    qint64 offset = 0;
    while (offset < size) {
        const int length = bytes[offset];
        if (length == 0) {
            ++offset;
            continue;
        }
        if (length < recordHead || offset + length > size)
            return false;
        const int nameLength = bytes[offset + 32];
        // The system use area follows the name and the byte that pads it to an even length.
        const int systemUse = recordHead + nameLength + (nameLength % 2 == 0 ? 1 : 0);
        if (recordHead + nameLength > length)
            return false;
        if (systemUse < length && !isSoundSystemUse(bytes + offset + systemUse, length - systemUse))
            return false;
        offset += length;
    }
    return true;
}
