/*
 * Splits a command line in two stages: the constructor cuts off the program and keeps the rest
 * unparsed, and arguments() breaks that rest up on each call.
 */
#include "launch/CommandLine.h"

CommandLine::CommandLine(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && (text.at(i) == u' ' || text.at(i) == u'\t'))
        ++i;
    if (i < text.size() && text.at(i) == u'"') {
        const qsizetype close = text.indexOf(u'"', i + 1);
        // Without a closing quote the program takes all remaining text and no arguments are left.
        const qsizetype end = close < 0 ? text.size() : close;
        m_program = text.mid(i + 1, end - i - 1);
        i = close < 0 ? text.size() : close + 1;
    } else {
        qsizetype end = i;
        while (end < text.size() && text.at(end) != u' ' && text.at(end) != u'\t')
            ++end;
        m_program = text.mid(i, end - i);
        i = end;
    }
    while (i < text.size() && (text.at(i) == u' ' || text.at(i) == u'\t'))
        ++i;
    m_argumentText = text.mid(i);
}

QStringList CommandLine::arguments() const
{
    QStringList result;
    QString current;
    bool inQuotes = false;
    // Tells an empty quoted argument from mere blanks: "" yields an empty string, while several
    // blanks in a row yield nothing. Quotes may also open inside a word, so a" b"c is the single
    // argument a bc.
    bool hasToken = false;
    for (const QChar c : m_argumentText) {
        if (c == u'"') {
            inQuotes = !inQuotes;
            hasToken = true;
        } else if (!inQuotes && (c == u' ' || c == u'\t')) {
            if (hasToken)
                result.append(current);
            current.clear();
            hasToken = false;
        } else {
            current += c;
            hasToken = true;
        }
    }
    if (hasToken)
        result.append(current);
    return result;
}
