// The filter text parser against a small reference of the same language: both accept the same
// texts with the same comparisons, and every refusal is a FilterError that points into the text.
#include "catalog/FilterError.h"
#include "catalog/FilterExpression.h"
#include "fuzz/FuzzCheck.h"

#include <QRegularExpression>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace {

using Comparisons = QList<FilterExpression::Comparison>;

// The language as plainly as it can be said: comparisons joined by " and ", each an ASCII
// column name, one blank, = or <>, one blank and a quoted value.
std::optional<Comparisons> referenceParse(const QString& text)
{
    Comparisons result;
    if (text.isEmpty())
        return result;
    static const QRegularExpression comparison(
        QStringLiteral("\\A([A-Za-z]+) (=|<>) '([^']*)'\\z"));
    const QStringList parts = text.split(QStringLiteral(" and "));
    for (const QString& part : parts) {
        const QRegularExpressionMatch m = comparison.match(part);
        if (!m.hasMatch())
            return std::nullopt;
        const QString name = m.captured(1).toUpper();
        const QString value = m.captured(3);
        FilterExpression::Comparison c;
        c.equal = m.captured(2) == QLatin1String("=");
        if (name == QLatin1String("SYSTEM") || name == QLatin1String("TYP")) {
            c.column = name == QLatin1String("TYP") ? CatalogColumn::Typ : CatalogColumn::System;
            static const QRegularExpression digits(QStringLiteral("\\A[0-9]+\\z"));
            if (!digits.match(value).hasMatch())
                return std::nullopt;
            QString significant = value;
            while (significant.size() > 1 && significant.startsWith(u'0'))
                significant.remove(0, 1);
            if (significant.size() > 5 || significant.toInt() > 32767)
                return std::nullopt;
            c.number = significant.toInt();
        } else if (name == QLatin1String("SETUP") || name == QLatin1String("TOP")) {
            c.column = name == QLatin1String("TOP") ? CatalogColumn::Top : CatalogColumn::Setup;
            if (value != QLatin1String("true"))
                return std::nullopt;
            c.number = 1;
        } else {
            return std::nullopt;
        }
        result.append(c);
    }
    return result;
}

bool same(const Comparisons& a, const Comparisons& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].column != b[i].column || a[i].equal != b[i].equal || a[i].number != b[i].number)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<Comparisons> expected = referenceParse(text);
    try {
        const FilterExpression parsed = FilterExpression::parse(text);
        FUZZ_CHECK(expected.has_value());
        FUZZ_CHECK(same(parsed.comparisons(), *expected));
        FUZZ_CHECK(parsed.isEmpty() == text.isEmpty());
    } catch (const FilterError& e) {
        FUZZ_CHECK(!expected.has_value());
        // "... at position N", N from 1 to one past the end. A NUL of the text would end the
        // message early: no filter text from the command line or the tabs can hold one.
        const QString message = QString::fromUtf8(e.what());
        if (text.contains(QChar(0)))
            return 0;
        FUZZ_CHECK(message.startsWith(QStringLiteral("filter \"") + text + QStringLiteral("\": ")));
        static const QRegularExpression at(QStringLiteral(" at position (\\d+)\\z"));
        const QRegularExpressionMatch m = at.match(message);
        FUZZ_CHECK(m.hasMatch());
        const int position = m.captured(1).toInt();
        FUZZ_CHECK(position >= 1 && position <= text.size() + 1);
    }
    return 0;
}
