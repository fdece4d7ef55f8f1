#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class CodePage;

// The rule of a key search on one text column, apart from any table: a value matches when it
// equals the key or, for the start of a value, begins with it; letter case counts unless it is
// ignored, and then bytes compare as the code page folds them (so "ärger" finds "Ärger").
// Blanks that end the key stand for the value's padding, and a value may be padded with NULs
// as well as blanks: "Zeta " finds a value that reads "Zeta" however it is padded. An empty key
// always compares with the whole value.
class KeySearch
{
public:
    enum class Match { WholeValue, StartOfValue };

    // What a NAME must have for a match, in the terms the open pass keeps of every record
    // (DecodedRecords): its first two folded bytes and its signature. A record it does not
    // admit can be passed over without being read. The default admits every record.
    struct NamePrefilter
    {
        quint32 prefixMask = 0;
        quint32 prefix = 0;
        quint32 signature = 0;

        bool admits(quint16 namePrefix, quint32 nameSignature) const
        {
            return (namePrefix & prefixMask) == prefix && (nameSignature & signature) == signature;
        }
    };

    // A search of a column `width` bytes wide whose values are in `codePage`, which must
    // outlive the search.
    KeySearch(const CodePage& codePage, const QString& key, Qt::CaseSensitivity caseSensitivity,
              Match match, int width);

    // False when no value of the column can hold the key (a character that the code page
    // lacks, more bytes than the width): then nothing matches.
    bool isPossible() const { return m_possible; }
    // Whether a value, the column's `width` bytes as stored, matches the key.
    bool matches(const char* value) const;
    // The prefilter for a search of NAME.
    NamePrefilter namePrefilter() const;

private:
    bool keyBytesMatch(const char* value) const;

    const CodePage* m_codePage;
    QByteArray m_key; // encoded, and folded when letter case is ignored
    int m_core = 0;   // the key's bytes before its trailing blanks
    int m_width;
    bool m_ignoreCase;
    bool m_whole = true;
    bool m_possible = false;
};
