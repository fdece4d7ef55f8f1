#include "FilterExpression.h"

#include "FilterError.h"

#include <optional>

namespace {

constexpr const char* columnNames[catalogColumnCount] = {
    "NAME", "AUTOR", "VERSION", "BESCHR", "PFAD", "VERZ", "SYSTEM", "TYP", "SETUP", "TOP",
};

std::optional<CatalogColumn> columnNamed(const QString& name)
{
    for (int i = 0; i < catalogColumnCount; ++i) {
        if (name.compare(QLatin1String(columnNames[i]), Qt::CaseInsensitive) == 0)
            return static_cast<CatalogColumn>(i);
    }
    return std::nullopt;
}

class Reader
{
public:
    explicit Reader(const QString& text)
        : m_text(text)
    {}

    [[noreturn]] void fail(const QString& problem) const
    {
        throw FilterError(QStringLiteral("filter \"%1\": %2 at position %3")
                              .arg(m_text, problem)
                              .arg(m_pos + 1)
                              .toStdString());
    }

    void skipBlanks()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
            ++m_pos;
    }

    bool atEnd()
    {
        skipBlanks();
        return m_pos >= m_text.size();
    }

    QString word()
    {
        skipBlanks();
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() &&
               (m_text.at(m_pos).isLetterOrNumber() || m_text.at(m_pos) == u'_'))
            ++m_pos;
        return m_text.mid(start, m_pos - start);
    }

    std::optional<bool> comparisonOperator()
    {
        skipBlanks();
        if (m_text.mid(m_pos, 2) == QLatin1String("<>")) {
            m_pos += 2;
            return false;
        }
        if (m_text.mid(m_pos, 1) == QLatin1String("=")) {
            m_pos += 1;
            return true;
        }
        return std::nullopt;
    }

    // A value in single quotes; a quote inside it is written twice.
    QString quoted()
    {
        skipBlanks();
        if (m_pos >= m_text.size() || m_text.at(m_pos) != u'\'')
            fail(QStringLiteral("expected a value in single quotes"));
        const qsizetype open = m_pos++;
        QString value;
        for (;;) {
            if (m_pos >= m_text.size()) {
                m_pos = open;
                fail(QStringLiteral("the quoted value is not closed"));
            }
            const QChar c = m_text.at(m_pos++);
            if (c == u'\'') {
                if (m_pos < m_text.size() && m_text.at(m_pos) == u'\'') {
                    value.append(c);
                    ++m_pos;
                    continue;
                }
                return value;
            }
            value.append(c);
        }
    }

    qsizetype position() const { return m_pos; }
    void setPosition(qsizetype pos) { m_pos = pos; }

private:
    const QString& m_text;
    qsizetype m_pos = 0;
};

int wholeNumber(Reader& reader, const QString& value, CatalogColumn column, qsizetype at)
{
    bool ok = false;
    const int number = value.toInt(&ok);
    const bool digitsOnly = !value.isEmpty() && (value.at(0).isDigit() || value.at(0) == u'-') &&
                            !value.contains(u' ') && !value.contains(u'+');
    if (!ok || !digitsOnly || number < -32768 || number > 32767) {
        reader.setPosition(at);
        reader.fail(QStringLiteral("'%1' is not a whole number for %2")
                        .arg(value, QLatin1String(columnNames[static_cast<int>(column)])));
    }
    return number;
}

int logical(Reader& reader, const QString& value, CatalogColumn column, qsizetype at)
{
    if (value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return 1;
    if (value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return 0;
    reader.setPosition(at);
    reader.fail(QStringLiteral("'%1' is not true or false for %2")
                    .arg(value, QLatin1String(columnNames[static_cast<int>(column)])));
}

} // namespace

FilterExpression FilterExpression::parse(const QString& text)
{
    FilterExpression expression;
    Reader reader(text);
    if (reader.atEnd())
        return expression;
    for (;;) {
        const qsizetype nameAt = reader.position();
        const QString name = reader.word();
        if (name.isEmpty())
            reader.fail(QStringLiteral("expected a column name"));
        const std::optional<CatalogColumn> column = columnNamed(name);
        if (!column) {
            reader.setPosition(nameAt);
            reader.skipBlanks();
            reader.fail(QStringLiteral("unknown column %1").arg(name));
        }
        const std::optional<bool> equal = reader.comparisonOperator();
        if (!equal)
            reader.fail(QStringLiteral("expected = or <> after %1").arg(name));
        reader.skipBlanks();
        const qsizetype valueAt = reader.position();
        const QString value = reader.quoted();

        Comparison comparison;
        comparison.column = *column;
        comparison.equal = *equal;
        switch (*column) {
        case CatalogColumn::System:
        case CatalogColumn::Typ:
            comparison.number = wholeNumber(reader, value, *column, valueAt);
            break;
        case CatalogColumn::Setup:
        case CatalogColumn::Top:
            comparison.number = logical(reader, value, *column, valueAt);
            break;
        default:
            comparison.text = value;
            break;
        }
        expression.m_comparisons.append(comparison);

        if (reader.atEnd())
            return expression;
        const qsizetype joinAt = reader.position();
        const QString join = reader.word();
        if (join.compare(QLatin1String("and"), Qt::CaseInsensitive) != 0) {
            reader.setPosition(joinAt);
            reader.fail(QStringLiteral("expected \"and\""));
        }
        if (reader.atEnd())
            reader.fail(QStringLiteral("expected a comparison after \"and\""));
    }
}
