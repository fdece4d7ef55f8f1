#include "collection/NameOrderKey.h"

namespace {

constexpr int bitsPerLetter = 6;

// Six bits per letter, in code unit order. Letters a name holds most (a-z, 0-9, space) have
// a code of their own; every other letter shares a code with its neighbours, and the key
// stops after it (see bucket()).
struct LetterCode
{
    int code;
    bool exact;
};

LetterCode letterCode(char16_t c)
{
    if (c < u' ')
        return {1, false};
    if (c == u' ')
        return {2, true};
    if (c < u'0')
        return {3, false};
    if (c <= u'9')
        return {4 + (c - u'0'), true};
    if (c < u'a')
        return {14, false};
    if (c <= u'z')
        return {15 + (c - u'a'), true};
    return {41, false};
}

} // namespace

std::int64_t NameOrderKey::bucket(QStringView foldedName)
{
    // After a shared code the rest of the name is left out: two names that differ first at
    // letters of one shared code could otherwise compare the other way round behind it.
    std::int64_t key = 0;
    bool stopped = false;
    for (int i = 0; i < letters; ++i) {
        int code = 0;
        if (!stopped && i < foldedName.size()) {
            const LetterCode letter = letterCode(foldedName.at(i).unicode());
            code = letter.code;
            stopped = !letter.exact;
        }
        key = (key << bitsPerLetter) | code;
    }
    return key;
}

std::pair<std::int64_t, std::int64_t> NameOrderKey::prefixBuckets(QStringView foldedPrefix)
{
    const QStringView prefix = foldedPrefix.left(letters);
    std::int64_t first = 0;
    std::int64_t last = 0;
    int i = 0;
    for (; i < prefix.size(); ++i) {
        const LetterCode letter = letterCode(prefix.at(i).unicode());
        first = (first << bitsPerLetter) | letter.code;
        last = (last << bitsPerLetter) | letter.code;
        if (!letter.exact) {
            ++i;
            break;
        }
    }
    const int rest = letters - i;
    first <<= bitsPerLetter * rest;
    last = ((last + 1) << (bitsPerLetter * rest)) - 1;
    return {first, last};
}
