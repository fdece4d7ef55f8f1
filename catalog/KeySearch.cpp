#include "catalog/KeySearch.h"

#include "catalog/CodePage.h"
#include "catalog/DecodedRecords.h"
#include "catalog/RecordValues.h"

#include <cstring>
#include <optional>

KeySearch::KeySearch(const CodePage& codePage, const QString& key,
                     Qt::CaseSensitivity caseSensitivity, Match match, int width)
    : m_codePage(&codePage)
    , m_width(width)
    , m_ignoreCase(caseSensitivity == Qt::CaseInsensitive)
{
    const std::optional<QByteArray> encoded =
        m_ignoreCase ? codePage.encodeFolded(key) : codePage.encode(key);
    if (!encoded || encoded->size() > width)
        return;
    m_possible = true;
    m_key = *encoded;
    const auto keySize = static_cast<int>(m_key.size());
    m_whole = match == Match::WholeValue || keySize == 0;
    m_core = keySize;
    while (m_core > 0 && m_key[m_core - 1] == ' ')
        --m_core;
}

bool KeySearch::keyBytesMatch(const char* p) const
{
    const char* k = m_key.constData();
    if (m_ignoreCase) {
        for (int i = 0; i < m_core; ++i) {
            if (m_codePage->folded(static_cast<quint8>(p[i])) != static_cast<quint8>(k[i]))
                return false;
        }
        return true;
    }
    return m_core == 0 || (p[0] == k[0] && std::memcmp(p, k, static_cast<size_t>(m_core)) == 0);
}

bool KeySearch::matches(const char* p) const
{
    if (!m_possible || !keyBytesMatch(p))
        return false;
    const auto keySize = static_cast<int>(m_key.size());
    for (int i = m_core; i < keySize; ++i) {
        if (p[i] == ' ')
            continue;
        // A NUL is padding only when nothing but padding follows; then the value ends here
        // and matches whole or partial.
        return p[i] == '\0' && trimmedWidth(p + i, m_width - i) == 0;
    }
    if (m_whole) {
        for (int i = keySize; i < m_width; ++i) {
            if (!isPad(p[i]))
                return false;
        }
    }
    return true;
}

KeySearch::NamePrefilter KeySearch::namePrefilter() const
{
    // Agreeing folded first bytes, and the rest of the key's bytes at their places in the
    // name's signature, are necessary for a match with or without letter case.
    NamePrefilter filter;
    for (int i = 0; i < m_core; ++i) {
        const auto byte = static_cast<quint8>(m_key[i]);
        const quint8 folded = m_ignoreCase ? byte : m_codePage->folded(byte);
        if (i < namePrefixBytes) {
            filter.prefixMask |= quint32{0xFF} << (8 * i);
            filter.prefix |= quint32{folded} << (8 * i);
        } else if (!isPad(static_cast<char>(folded)) && !isPad(m_key[i])) {
            filter.signature |= signatureBit(i, folded);
        }
    }
    return filter;
}
