/*
 * Brings stored texts and queries to one folded form, so that a plain comparison finds them.
 * folded() handles ASCII directly, takes letters below tableEnd from a table built on first use
 * and decomposes the rest one by one. For a query, queryPlaces() lists the spellings possible at
 * each place and queryForms() combines them into whole strings. The first spelling of a place is
 * its plain folding, which keeps folded(query) first among the forms.
 */
#include "collection/SearchText.h"

#include <QChar>

#include <vector>

namespace {

// Letters that do not decompose into a base letter and marks but are read as one or two
// plain letters.
QStringView spelledOut(char32_t c)
{
    switch (c) {
    case U'ß':
    case U'ẞ':
        return u"ss";
    case U'æ':
    case U'Æ':
        return u"ae";
    case U'œ':
    case U'Œ':
        return u"oe";
    case U'ø':
    case U'Ø':
        return u"o";
    case U'ł':
    case U'Ł':
        return u"l";
    case U'đ':
    case U'Đ':
        return u"d";
    default:
        // Empty tells foldedSlowly() to decompose the character instead.
        return {};
    }
}

bool isUmlaut(char32_t c)
{
    switch (c) {
    case U'ä':
    case U'ö':
    case U'ü':
    case U'Ä':
    case U'Ö':
    case U'Ü':
        return true;
    default:
        return false;
    }
}

// One place of a query: the spellings a stored text may have there.
using Alternatives = std::vector<QString>;

// "Müller" gives {m} {u, ue} {l} {l} {e} {r}, and "mueller" gives {m} {ue, u} {l} {l} {e} {r}.
std::vector<Alternatives> queryPlaces(QStringView query)
{
    std::vector<Alternatives> places;
    const QString text = query.toString();
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i);
        // A surrogate pair is folded as one character, since its halves mean nothing alone.
        const qsizetype length = c.isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString folded = SearchText::folded(QStringView(text).mid(i, length));
        i += length;
        // Tested on the letter as typed, because folding has already removed the dots from the
        // folded copy.
        if (isUmlaut(c.unicode())) {
            places.push_back({folded, folded + u'e'});
            continue;
        }
        const QChar next = i < text.size() ? text.at(i) : QChar();
        // The test uses the folded letter, so capitals count too. The "e" belongs to this place
        // and is skipped, or it would be added a second time.
        if ((folded == u"a" || folded == u"o" || folded == u"u") &&
            (next == u'e' || next == u'E')) {
            places.push_back({folded + u'e', folded});
            ++i;
            continue;
        }
        places.push_back({folded});
    }
    return places;
}

} // namespace

namespace {

// The folded form of one character outside ASCII, by decomposition.
QString foldedSlowly(char32_t c)
{
    if (const QStringView plain = spelledOut(c); !plain.isEmpty())
        return plain.toString();
    QString result;
    // Compatibility decomposition splits "é" into "e" and an accent, which the loop drops as a
    // non-spacing mark. A mark standing alone therefore folds to nothing.
    const QString decomposed = QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_KD);
    for (const QChar part : decomposed) {
        if (part.category() != QChar::Mark_NonSpacing)
            result += part.toCaseFolded();
    }
    return result;
}

// Folded forms of the Latin letters that catalogs hold, worked out once: folding millions of
// entries by decomposition would cost more than indexing them.
constexpr char16_t tableEnd = 0x250;

const std::vector<QString>& latinTable()
{
    // A static local is initialized once, even when several threads make the first call together.
    // Slots below 0x80 stay empty, as folded() does not look them up.
    static const std::vector<QString> table = [] {
        std::vector<QString> folded(tableEnd);
        for (char16_t c = 0x80; c < tableEnd; ++c)
            folded[c] = foldedSlowly(c);
        return folded;
    }();
    return table;
}

} // namespace

QString SearchText::folded(QStringView text)
{
    const std::vector<QString>& latin = latinTable();
    QString result;
    result.reserve(text.size());
    bool lastWasSpace = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // Only the first of a run of white space is written, so "A", space, tab, "ß" becomes "a
        // ss". White space at either end shrinks to one space but is not removed.
        if (c == u' ' || (c >= u'\t' && c <= u'\r') || (c >= 0x80 && QChar::isSpace(c))) {
            if (!lastWasSpace)
                result += u' ';
            lastWasSpace = true;
            continue;
        }
        lastWasSpace = false;
        if (c < 0x80) {
            result += c >= u'A' && c <= u'Z' ? QChar(c + (u'a' - u'A')) : QChar(c);
        } else if (c < tableEnd) {
            result += latin[c];
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
                   text.at(i + 1).isLowSurrogate()) {
            // The second half of the pair is used up here and must be skipped.
            result += foldedSlowly(QChar::surrogateToUcs4(c, text.at(i + 1).unicode()));
            ++i;
        } else {
            result += foldedSlowly(c);
        }
    }
    return result;
}

QStringList SearchText::queryForms(QStringView query)
{
    // Starts with one empty form for the places to extend; an empty query thus yields one empty
    // form.
    QStringList forms{QString()};
    for (const Alternatives& place : queryPlaces(query)) {
        // Each branching doubles the forms: 1, 2, 4, 8. A fourth such place would make 16, so it
        // adds only its first spelling to each form.
        const bool branch = place.size() > 1 && forms.size() * 2 <= maximumForms;
        const qsizetype count = forms.size();
        for (qsizetype f = 0; f < count; ++f) {
            // The copy with the second spelling is made before the form itself is extended by the
            // first. Copies land beyond count, so this pass does not extend them again.
            if (branch)
                forms.append(forms.at(f) + place.at(1));
            forms[f] += place.front();
        }
    }
    // Spaces folded apart, as stored texts are.
    for (QString& form : forms)
        form = folded(form);
    forms.removeDuplicates();
    return forms;
}
