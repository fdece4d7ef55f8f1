#include "catalog/LongLines.h"

#include <QStringView>

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Where the piece of a long line that starts at `from` ends. Only a blank in the second half
// counts, so that every piece is at least half the maximum long and each character of the
// line is looked at no more than once.
qsizetype pieceEnd(const QString& text, qsizetype from, qsizetype longest)
{
    for (qsizetype i = from + longest - 1; i >= from + longest / 2; --i) {
        if (isBlank(text.at(i)))
            return i + 1;
    }
    qsizetype end = from + longest;
    if (text.at(end - 1).isHighSurrogate() && text.at(end).isLowSurrogate() && end - 1 > from)
        --end;
    return end;
}

} // namespace

QString LongLines::broken(const QString& text, qsizetype longest)
{
    Q_ASSERT(longest >= 2);
    QString result;
    qsizetype copied = 0; // the text before this is in the result
    for (qsizetype from = 0; from < text.size();) {
        qsizetype to = text.indexOf(u'\n', from);
        if (to < 0)
            to = text.size();
        for (qsizetype start = from; to - start > longest;) {
            const qsizetype end = pieceEnd(text, start, longest);
            if (copied == 0)
                result.reserve(text.size() + text.size() / (longest / 2) + 1);
            result += QStringView(text).mid(copied, end - copied);
            result += u'\n';
            copied = start = end;
        }
        from = to + 1;
    }
    if (copied == 0)
        return text; // most texts have no long line, and keep their data
    result += QStringView(text).mid(copied);
    return result;
}
