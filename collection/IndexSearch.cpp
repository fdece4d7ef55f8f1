#include "collection/IndexSearch.h"

#include "collection/CollectionIndex.h"
#include "collection/NameOrderKey.h"
#include "collection/SearchText.h"
#include "collection/SqliteStatement.h"

#include <algorithm>
#include <sqlite3.h>
#include <tuple>

namespace {

// Columns read for a hit, after the row number and the search column.
const char hitColumns[] = "e.id, e.search, d.path, e.record, e.name, e.version, e.author, "
                          "e.platform, e.category, e.top";

// The full-text query that every entry containing one of the forms matches: each form's
// trigrams all present. The index keeps no positions, so this is a superset that
// contains() narrows.
QString trigramQuery(const QStringList& forms)
{
    QStringList alternatives;
    for (const QString& form : forms) {
        QStringList trigrams;
        for (qsizetype i = 0; i + 3 <= form.size(); ++i) {
            QString trigram = form.mid(i, 3);
            trigram.replace(u'"', QStringLiteral("\"\""));
            trigrams.append(u'"' + trigram + u'"');
        }
        trigrams.removeDuplicates();
        alternatives.append(u'(' + trigrams.join(QStringLiteral(" AND ")) + u')');
    }
    return alternatives.join(QStringLiteral(" OR "));
}

QString nameOf(const QString& search)
{
    return search.left(search.indexOf(u'\n'));
}

} // namespace

IndexSearch::IndexSearch(CollectionIndex& index, QStringView text, const Filter& filter)
    : m_index(index)
    , m_filter(filter)
{
    const QStringList forms = SearchText::queryForms(text);
    m_byPrefix = forms.front().size() < shortestContained;
    for (const QString& form : forms) {
        // A shorter spelling of a longer query (the "u" of "ue") would need a second kind of
        // search for little gain; the query's own spelling is always kept.
        if (m_byPrefix || form.size() >= shortestContained)
            m_forms.append(form);
    }
}

bool IndexSearch::contains(const QString& search) const
{
    return std::any_of(m_forms.cbegin(), m_forms.cend(),
                       [&](const QString& form) { return search.contains(form); });
}

bool IndexSearch::beginsWith(const QString& search) const
{
    return std::any_of(m_forms.cbegin(), m_forms.cend(),
                       [&](const QString& form) { return search.startsWith(form); });
}

void IndexSearch::forEachHit(
    const std::function<Visit(std::int64_t, const QString&, SqliteStatement&)>& visit) const
{
    const auto offer = [&](SqliteStatement& rows,
                           bool (IndexSearch::*matches)(const QString&) const) {
        while (rows.step()) {
            const QString search = rows.text(1);
            if (!(this->*matches)(search))
                continue;
            if (m_filter &&
                !m_filter(int(rows.integer(7)), int(rows.integer(8)), rows.integer(9) != 0))
                continue;
            if (visit(rows.integer(0), search, rows) == Visit::Stop)
                return Visit::Stop;
        }
        return Visit::Continue;
    };
    sqlite3* database = m_index.database().handle();
    if (!m_byPrefix) {
        SqliteStatement rows(database,
                             (QStringLiteral("SELECT %1 FROM entries_search f"
                                             " JOIN entries e ON e.id = f.rowid"
                                             " JOIN discs d ON d.id = e.disc"
                                             " WHERE entries_search MATCH ?1 ORDER BY f.rowid")
                                  .arg(QLatin1String(hitColumns)))
                                 .toUtf8()
                                 .constData());
        rows.bind(1, trigramQuery(m_forms));
        offer(rows, &IndexSearch::contains);
        return;
    }
    // Each spelling's names are one range of rows; ranges of several spellings may overlap.
    std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
    for (const QString& form : m_forms) {
        const auto [first, last] = NameOrderKey::prefixBuckets(form);
        ranges.emplace_back(NameOrderKey::firstRow(first), NameOrderKey::lastRow(last));
    }
    std::sort(ranges.begin(), ranges.end());
    SqliteStatement rows(database,
                         (QStringLiteral("SELECT %1 FROM entries e JOIN discs d ON d.id = e.disc"
                                         " WHERE e.id BETWEEN ?1 AND ?2 ORDER BY e.id")
                              .arg(QLatin1String(hitColumns)))
                             .toUtf8()
                             .constData());
    std::int64_t done = -1;
    for (const auto& [first, last] : ranges) {
        if (last <= done)
            continue;
        rows.bind(1, std::max(first, done + 1)).bind(2, last);
        const Visit result = offer(rows, &IndexSearch::beginsWith);
        rows.reset();
        if (result == Visit::Stop)
            return;
        done = last;
    }
}

std::vector<SearchHit> IndexSearch::firstHits(int limit) const
{
    struct Found
    {
        QString sortName;
        SearchHit hit;
    };
    std::vector<Found> found;
    std::int64_t lastBucket = -1;
    forEachHit([&](std::int64_t row, const QString& search, SqliteStatement& columns) {
        // Rows come in bucket order; a page is complete with the bucket of its last hit.
        const std::int64_t bucket = NameOrderKey::bucketOfRow(row);
        if (static_cast<int>(found.size()) >= limit && bucket != lastBucket)
            return Visit::Stop;
        lastBucket = bucket;
        SearchHit hit;
        hit.discPath = columns.text(2);
        hit.entry.record = static_cast<int>(columns.integer(3));
        hit.entry.name = columns.text(4);
        hit.entry.version = columns.text(5);
        hit.entry.author = columns.text(6);
        hit.entry.platform = static_cast<int>(columns.integer(7));
        hit.entry.category = static_cast<int>(columns.integer(8));
        hit.entry.top = columns.integer(9) != 0;
        found.push_back({nameOf(search), std::move(hit)});
        return Visit::Continue;
    });
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return std::tie(a.sortName, a.hit.entry.name, a.hit.discPath, a.hit.entry.record) <
               std::tie(b.sortName, b.hit.entry.name, b.hit.discPath, b.hit.entry.record);
    });
    std::vector<SearchHit> hits;
    for (Found& one : found) {
        if (std::ssize(hits) == limit)
            break;
        hits.push_back(std::move(one.hit));
    }
    return hits;
}

std::int64_t IndexSearch::count() const
{
    std::int64_t count = 0;
    forEachHit([&](std::int64_t, const QString&, SqliteStatement&) {
        ++count;
        return Visit::Continue;
    });
    return count;
}
