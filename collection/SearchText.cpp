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

std::vector<Alternatives> queryPlaces(QStringView query)
{
    std::vector<Alternatives> places;
    const QString text = query.toString();
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i);
        const qsizetype length = c.isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString folded = SearchText::folded(QStringView(text).mid(i, length));
        i += length;
        if (isUmlaut(c.unicode())) {
            places.push_back({folded, folded + u'e'});
            continue;
        }
        const QChar next = i < text.size() ? text.at(i) : QChar();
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

QString SearchText::folded(QStringView text)
{
    QString result;
    result.reserve(text.size());
    bool lastWasSpace = false;
    for (const char32_t c : text.toUcs4()) {
        if (QChar::isSpace(c)) {
            if (!lastWasSpace)
                result += u' ';
            lastWasSpace = true;
            continue;
        }
        lastWasSpace = false;
        if (const QStringView plain = spelledOut(c); !plain.isEmpty()) {
            result += plain;
            continue;
        }
        const QString decomposed =
            QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_KD);
        for (const QChar part : decomposed) {
            if (part.category() == QChar::Mark_NonSpacing)
                continue;
            result += part.toCaseFolded();
        }
    }
    return result;
}

QStringList SearchText::queryForms(QStringView query)
{
    QStringList forms{QString()};
    for (const Alternatives& place : queryPlaces(query)) {
        const bool branch = place.size() > 1 && forms.size() * 2 <= maximumForms;
        const qsizetype count = forms.size();
        for (qsizetype f = 0; f < count; ++f) {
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
