#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <array>
#include <optional>

// A single-byte code page as 256-entry tables, filled through iconv once per open, so that
// reading a value is a table lookup and comparing names needs no conversion at all.
class CodePage
{
public:
    // The code page that a dBASE language driver byte declares; Windows-1252 for 0 and for
    // bytes it does not know.
    static CodePage forLanguageDriver(quint8 languageDriver);
    // A code page by its iconv name; throws CatalogError when iconv does not know it.
    static CodePage fromName(const char* iconvName);

    QString name() const { return m_name; }
    // Bytes whose characters differ only in letter case fold to the same byte.
    quint8 folded(quint8 byte) const { return m_folded[byte]; }

    QString decode(const char* bytes, qsizetype size) const;
    // The bytes of a text, or nothing when a character has no byte in this code page.
    std::optional<QByteArray> encode(const QString& text) const;
    // As encode(), but each byte already folded (compare with folded()).
    std::optional<QByteArray> encodeFolded(const QString& text) const;

private:
    QString m_name;
    std::array<char16_t, 256> m_unicode{};
    std::array<quint8, 256> m_folded{};
    QHash<char16_t, quint8> m_bytes;
    QHash<char16_t, quint8> m_foldedBytes; // case-folded character -> folded byte
};
