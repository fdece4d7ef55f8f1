/*
 * Builds a record filter as a list of comparisons, parsed from text or appended one by one, and
 * writes the list back as text. Appending only ever narrows the filter, as a record must pass
 * every comparison: keepOnly() with two different categories passes nothing.
 */
#include "catalog/RecordFilter.h"

#include <QStringList>

RecordFilter RecordFilter::fromText(const QString& text)
{
    RecordFilter filter;
    filter.m_comparisons = FilterExpression::parse(text).comparisons();
    return filter;
}

void RecordFilter::leaveOut(Platform platform)
{
    m_comparisons.append({CatalogColumn::System, false, static_cast<int>(platform)});
}

void RecordFilter::keepOnly(Category category)
{
    m_comparisons.append({CatalogColumn::Typ, true, static_cast<int>(category)});
}

void RecordFilter::keepOnlyTopTen()
{
    m_comparisons.append({CatalogColumn::Top, true, 1});
}

// Writes exactly the blanks, quotes and lower-case "and" that FilterExpression::parse() demands,
// so that the text can be read again.
QString RecordFilter::text() const
{
    QStringList parts;
    for (const FilterExpression::Comparison& c : m_comparisons) {
        const CatalogColumnShape& shape = catalogColumnShape(c.column);
        const QString value = shape.kind == CatalogColumnKind::Boolean ? QStringLiteral("true")
                                                                       : QString::number(c.number);
        parts.append(QStringLiteral("%1 %2 '%3'")
                         .arg(QLatin1String(shape.name),
                              c.equal ? QStringLiteral("=") : QStringLiteral("<>"), value));
    }
    return parts.join(QStringLiteral(" and "));
}
