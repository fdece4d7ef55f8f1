#pragma once

#include <QtGlobal>

#include <algorithm>
#include <cstring>
#include <optional>

// How the bytes of a record's values read, shared by the table (values of one record) and the
// range scanner (the columns of every record at open).

inline bool isPad(char c)
{
    return c == ' ' || c == '\0';
}

// Width of a text value without its trailing blanks and NUL padding.
inline int trimmedWidth(const char* p, int width)
{
    // Eight blanks at a time first: most of a long text column is padding.
    constexpr quint64 blanks = 0x2020202020202020ULL;
    while (width >= 8) {
        quint64 last8;
        std::memcpy(&last8, p + width - 8, 8);
        if (last8 != blanks)
            break;
        width -= 8;
    }
    while (width > 0 && isPad(p[width - 1]))
        --width;
    return width;
}

// A number as the field holds it; blank (also all '*', as some writers mark null) is
// nullopt, and text that is no number (an overflow's '*' among digits, too) reads 0, so
// browsing never fails on a value.
inline std::optional<int> parseNumber(const char* p, int width)
{
    int begin = 0;
    int end = width;
    while (begin < end && isPad(p[begin]))
        ++begin;
    while (end > begin && isPad(p[end - 1]))
        --end;
    if (std::all_of(p + begin, p + end, [](char c) { return c == '*'; }))
        return std::nullopt;
    bool negative = false;
    if (p[begin] == '-' || p[begin] == '+') {
        negative = p[begin] == '-';
        ++begin;
    }
    int value = 0;
    int i = begin;
    for (; i < end && p[i] >= '0' && p[i] <= '9'; ++i) {
        if (value > 99999999)
            return 0; // beyond every integer column the table reads
        value = value * 10 + (p[i] - '0');
    }
    if (i == begin)
        return 0;
    if (i < end && (p[i] == '.' || p[i] == ',')) {
        for (++i; i < end && p[i] >= '0' && p[i] <= '9';)
            ++i;
    }
    if (i != end)
        return 0;
    return negative ? -value : value;
}

// A logical as dBASE writers store it; blank, '?' and anything unknown are nullopt.
inline std::optional<bool> parseLogical(char c)
{
    switch (c) {
    case 'T':
    case 't':
    case 'Y':
    case 'y':
        return true;
    case 'F':
    case 'f':
    case 'N':
    case 'n':
        return false;
    default:
        return std::nullopt;
    }
}

inline qint16 toSmallInt(std::optional<int> value)
{
    const int v = value.value_or(0);
    return static_cast<qint16>(std::clamp(v, -32768, 32767));
}
