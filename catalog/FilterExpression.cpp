/*
 * Reads a filter text from left to right into a list of comparisons. FilterExpression::parse()
 * drives a Reader, calling comparison() and join() in turn until the text ends right after a
 * value. The Reader's methods share one position: each starts where the one before stopped and
 * leaves it behind what it took. Nothing is skipped or repaired, so the first character that does
 * not fit ends the parse with an exception and no partial expression comes back.
 */
#include "catalog/FilterExpression.h"

#include "catalog/FilterError.h"

namespace {

constexpr int largestNumber = 32767; // SYSTEM and TYP are 16-bit integers

class Reader
{
public:
    explicit Reader(const QString& text)
        : m_text(text)
    {}

    // The reported position counts from 1. A caller that has already read past the culprit sets
    // m_pos back first, so that the message points at its first character.
    [[noreturn]] void fail(const QString& problem) const
    {
        // One arg() for all three: a "%1" in the text must stay text.
        throw FilterError(QStringLiteral("filter \"%1\": %2 at position %3")
                              .arg(m_text, problem, QString::number(m_pos + 1))
                              .toStdString());
    }

    bool atEnd() const { return m_pos >= m_text.size(); }
    // At the end this is a null QChar, which equals none of the characters tested for, so the
    // callers need no end check before they look.
    QChar current() const { return atEnd() ? QChar() : m_text.at(m_pos); }

    // Exactly one blank (not a tab, not two blanks) that is followed by more text.
    void blank(const QString& where)
    {
        if (current() != u' ')
            fail(QStringLiteral("expected a blank %1").arg(where));
        ++m_pos;
        if (atEnd())
            fail(QStringLiteral("the text ends in a blank"));
        if (current().isSpace())
            fail(QStringLiteral("expected only one blank %1").arg(where));
    }

    // Stops at the first character that cannot belong to a word. The result may be empty, which
    // the callers must treat as an error.
    QString word()
    {
        const qsizetype start = m_pos;
        while (!atEnd() && (current().isLetterOrNumber() || current() == u'_'))
            ++m_pos;
        return m_text.mid(start, m_pos - start);
    }

    FilterExpression::Comparison comparison()
    {
        const qsizetype nameAt = m_pos;
        if (current().isSpace())
            fail(QStringLiteral("expected a column name, not a blank"));
        const QString name = word();
        if (name.isEmpty())
            fail(QStringLiteral("expected a column name"));
        const std::optional<CatalogColumn> column = catalogColumnNamed(name);
        if (!column) {
            m_pos = nameAt;
            fail(QStringLiteral("unknown column %1").arg(name));
        }
        const CatalogColumnKind kind = catalogColumnShape(*column).kind;
        if (kind == CatalogColumnKind::Text) {
            m_pos = nameAt;
            fail(QStringLiteral("%1 is a text column; a filter compares only SYSTEM, TYP, SETUP "
                                "and TOP")
                     .arg(name));
        }
        blank(QStringLiteral("after %1").arg(name));

        FilterExpression::Comparison comparison;
        comparison.column = *column;
        if (m_text.mid(m_pos, 2) == QLatin1String("<>")) {
            comparison.equal = false;
            m_pos += 2;
        } else if (current() == u'=') {
            comparison.equal = true;
            m_pos += 1;
        } else {
            fail(QStringLiteral("expected = or <> after %1").arg(name));
        }
        blank(QStringLiteral("after %1")
                  .arg(comparison.equal ? QStringLiteral("=") : QStringLiteral("<>")));

        const qsizetype valueAt = m_pos;
        const QString value = quoted();
        const QLatin1StringView columnName(catalogColumnShape(*column).name);
        if (kind == CatalogColumnKind::SmallInt) {
            const std::optional<int> number = wholeNumber(value);
            if (!number) {
                m_pos = valueAt;
                fail(QStringLiteral("'%1' is not a whole number from 0 to %2 for %3")
                         .arg(value, QString::number(largestNumber), columnName));
            }
            comparison.number = *number;
        } else {
            // Text columns were refused above, so this is a logical column. It is stored as 1, the
            // number that the record filter tests against zero.
            if (value != QLatin1String("true")) {
                m_pos = valueAt;
                fail(QStringLiteral("'%1' is not 'true', the one value compared with %2")
                         .arg(value, columnName));
            }
            comparison.number = 1;
        }
        return comparison;
    }

    // Between two comparisons: " and ", exactly.
    void join()
    {
        // Text after the last value comes here too: a single blank at the very end is reported by
        // blank() as such, not as a missing "and".
        blank(QStringLiteral("after the value"));
        const qsizetype joinAt = m_pos;
        const QString join = word();
        if (join != QLatin1String("and")) {
            m_pos = joinAt;
            fail(join.compare(QLatin1String("and"), Qt::CaseInsensitive) == 0
                     ? QStringLiteral("\"and\" must be written in lower case")
                     : QStringLiteral("expected \"and\""));
        }
        // Tested before blank(), which would report a missing blank where a whole comparison is
        // missing.
        if (atEnd())
            fail(QStringLiteral("expected a comparison after \"and\""));
        blank(QStringLiteral("after \"and\""));
    }

private:
    // A value in single quotes; the values of the language never hold a quote.
    QString quoted()
    {
        if (current() != u'\'')
            fail(QStringLiteral("expected a value in single quotes"));
        const qsizetype close = m_text.indexOf(u'\'', m_pos + 1);
        if (close < 0)
            fail(QStringLiteral("the quoted value is not closed"));
        // For '' the closing quote stands at m_pos + 1, the length is 0 and the value is empty;
        // both kinds of column then refuse it.
        const QString value = m_text.mid(m_pos + 1, close - m_pos - 1);
        m_pos = close + 1;
        return value;
    }

    // Decimal digits only: no sign, no blanks, no other script's digits.
    static std::optional<int> wholeNumber(const QString& value)
    {
        if (value.isEmpty())
            return std::nullopt;
        int number = 0;
        for (const QChar c : value) {
            if (c < u'0' || c > u'9')
                return std::nullopt;
            number = number * 10 + (c.unicode() - u'0');
            // Checked after every digit, so the number never exceeds 32767 * 10 + 9 and cannot
            // overflow an int: "40000" is refused at its fifth digit. Leading zeros pass, and
            // "007" gives 7.
            if (number > largestNumber)
                return std::nullopt;
        }
        return number;
    }

    // A reference, so the text must outlive the Reader.
    const QString& m_text;
    qsizetype m_pos = 0;
};

} // namespace

FilterExpression FilterExpression::parse(const QString& text)
{
    FilterExpression expression;
    if (text.isEmpty())
        return expression;
    Reader reader(text);
    // Left only by the return or an exception. "SYSTEM <> '1' and TYP = '1'" takes comparison(),
    // join(), comparison(), and then atEnd() returns two comparisons.
    for (;;) {
        expression.m_comparisons.append(reader.comparison());
        if (reader.atEnd())
            return expression;
        reader.join();
    }
}
