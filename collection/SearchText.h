#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// The form in which the collection's texts are searched. Users type German names as they
// can: "Müller", "mueller" or "MULLER"; "Strasse" for "Straße". Stored texts are folded to
// lower case letters without accents, ß written "ss"; a query is folded the same way and,
// where it holds an umlaut or a transcribed one, tried in both spellings.
class SearchText
{
public:
    // Lower case, accents and umlaut dots dropped, ß/ẞ as "ss", æ/œ as "ae"/"oe"; runs of
    // white space become one space.
    static QString folded(QStringView text);

    // The folded forms of a query that a stored text may contain; the first is folded(query).
    // An umlaut also yields its transcription ("ü" -> "u", "ue") and a transcription its
    // letter ("ue" -> "ue", "u"), so "müller" and "mueller" find "Müller" as well as
    // "Mueller". At most maximumForms forms: a query with many such places keeps the first ones.
    static QStringList queryForms(QStringView query);

    static constexpr int maximumForms = 8;
};
