#pragma once

#include <QtGlobal>

// The records of one ISO 9660 folder as they lie in its extent, checked before libiso9660 reads
// them. The library takes a record's name, its system use area and the Rock Ridge entries in it
// (names, links, attributes, time stamps) by the lengths and flags they state, and reads past
// the end of the folder's buffer when they state too much: a folder whose records do not hold
// what they claim is not handed to it.
class IsoDirectory
{
public:
    // Whether every record of the extent holds what it claims, walked as the library walks it:
    // a zero length byte moves on by one byte, any other length to the next record.
    static bool isSound(const char* extent, qint64 size);

    // Whether one record's system use area (`bytes` of `size`) holds whole entries.
    static bool isSoundSystemUse(const unsigned char* bytes, int size);
};
