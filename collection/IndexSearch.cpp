#include "collection/IndexSearch.h"

#include "collection/CollectionIndex.h"
#include "collection/SearchText.h"
#include "collection/SqliteStatement.h"

#include <algorithm>
#include <limits>
#include <sqlite3.h>
#include <tuple>

struct IndexSearch::Found
{
    std::int64_t row = 0;
    QString sortName;
    SearchHit hit;
};

namespace {

// Columns read for a hit: the row number and the search column first.
const char hitColumns[] = "e.id, e.search, d.path, e.record, e.name, e.version, e.author, "
                          "e.platform, e.category, e.top, e.setup";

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

// Rows in the order of their numbers, as the table (or the full-text index) keeps them, so
// that no query sorts its matches.
QByteArray hitsQuery(const char* from, const char* where, const char* order)
{
    return QStringLiteral("SELECT %1 FROM %2 JOIN discs d ON d.id = e.disc WHERE %3 ORDER BY %4")
        .arg(QLatin1String(hitColumns), QLatin1String(from), QLatin1String(where),
             QLatin1String(order))
        .toUtf8();
}

bool inSearchOrder(const SearchHit& a, const QString& aName, const SearchHit& b,
                   const QString& bName)
{
    return std::tie(aName, a.entry.name, a.discPath, a.entry.record) <
           std::tie(bName, b.entry.name, b.discPath, b.entry.record);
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
    const QStringView text(search);
    return std::any_of(m_forms.cbegin(), m_forms.cend(),
                       [&](const QString& form) { return text.contains(form); });
}

bool IndexSearch::beginsWith(const QString& search) const
{
    return std::any_of(m_forms.cbegin(), m_forms.cend(),
                       [&](const QString& form) { return search.startsWith(form); });
}

IndexSearch::Visit IndexSearch::offer(SqliteStatement& rows,
                                      bool (IndexSearch::*matches)(const QString&) const,
                                      const Visitor& visit) const
{
    while (rows.step()) {
        const QString search = rows.text(1);
        if (!(this->*matches)(search))
            continue;
        Found found;
        found.row = rows.integer(0);
        found.sortName = nameOf(search);
        IndexedEntry& entry = found.hit.entry;
        entry.record = static_cast<int>(rows.integer(3));
        entry.name = rows.text(4);
        entry.version = rows.text(5);
        entry.author = rows.text(6);
        entry.platform = static_cast<int>(rows.integer(7));
        entry.category = static_cast<int>(rows.integer(8));
        entry.top = rows.integer(9) != 0;
        entry.setup = rows.integer(10) != 0;
        if (m_filter && !m_filter(entry))
            continue;
        found.hit.discPath = rows.text(2);
        if (visit(found) == Visit::Stop)
            return Visit::Stop;
    }
    return Visit::Continue;
}

void IndexSearch::visitContaining(std::int64_t sorted, const Visitor& sortedHit,
                                  const Visitor& laterHit) const
{
    sqlite3* database = m_index.database().handle();
    const QString query = trigramQuery(m_forms);
    {
        SqliteStatement rows(database,
                             hitsQuery("entries_search f JOIN entries e ON e.id = f.rowid",
                                       "entries_search MATCH ?1 AND f.rowid <= ?2", "f.rowid")
                                 .constData());
        rows.bind(1, query).bind(2, sorted);
        offer(rows, &IndexSearch::contains, sortedHit);
    }
    SqliteStatement rows(database, hitsQuery("entries_search f JOIN entries e ON e.id = f.rowid",
                                             "entries_search MATCH ?1 AND f.rowid > ?2", "f.rowid")
                                       .constData());
    rows.bind(1, query).bind(2, sorted);
    offer(rows, &IndexSearch::contains, laterHit);
}

std::int64_t IndexSearch::firstSortedRowFrom(const QString& form, std::int64_t sorted) const
{
    // The sorted rows' folded names never decrease with the row number, and rows may be
    // missing (removed discs): a binary search over the numbers for the first existing row
    // whose name is not below the form.
    SqliteStatement row(
        m_index.database().handle(),
        "SELECT id, search FROM entries WHERE id >= ?1 AND id <= ?2 ORDER BY id LIMIT 1");
    std::int64_t low = 1;
    std::int64_t high = sorted + 1;
    while (low < high) {
        const std::int64_t middle = low + (high - low) / 2;
        row.bind(1, middle).bind(2, sorted);
        const bool below = row.step() && nameOf(row.text(1)) < form;
        const std::int64_t existing = below ? row.integer(0) : 0;
        row.reset();
        if (below)
            low = existing + 1;
        else
            high = middle;
    }
    return low;
}

void IndexSearch::visitBeginning(std::int64_t sorted, const Visitor& sortedHit,
                                 const Visitor& laterHit) const
{
    sqlite3* database = m_index.database().handle();
    SqliteStatement range(database,
                          hitsQuery("entries e", "e.id >= ?1 AND e.id <= ?2", "e.id").constData());
    // Forms that begin with another (the "mue" of "mu") give no rows of their own; the others'
    // rows are ranges, in the order of the forms.
    QStringList forms = m_forms;
    std::sort(forms.begin(), forms.end());
    QString previous;
    for (const QString& form : forms) {
        if (!previous.isNull() && form.startsWith(previous))
            continue;
        previous = form;
        // Names that begin with the form lie below the form with its last letter one higher.
        QString beyond = form;
        if (!beyond.isEmpty() && beyond.back().unicode() < 0xffff)
            beyond.back() = QChar(beyond.back().unicode() + 1);
        const std::int64_t first = firstSortedRowFrom(form, sorted);
        const std::int64_t last = form.isEmpty() ? sorted : firstSortedRowFrom(beyond, sorted) - 1;
        range.bind(1, first).bind(2, last);
        const Visit visit = offer(range, &IndexSearch::beginsWith, sortedHit);
        range.reset();
        if (visit == Visit::Stop)
            break;
    }
    range.bind(1, sorted + 1).bind(2, std::numeric_limits<std::int64_t>::max());
    offer(range, &IndexSearch::beginsWith, laterHit);
}

void IndexSearch::visit(const Visitor& sortedHit, const Visitor& laterHit) const
{
    const std::int64_t sorted = m_index.sortedRows();
    if (m_byPrefix)
        visitBeginning(sorted, sortedHit, laterHit);
    else
        visitContaining(sorted, sortedHit, laterHit);
}

std::vector<SearchHit> IndexSearch::firstHits(int limit) const
{
    std::vector<Found> found;
    visit(
        [&](const Found& hit) {
            found.push_back(hit);
            return std::ssize(found) >= limit ? Visit::Stop : Visit::Continue;
        },
        [&](const Found& hit) {
            found.push_back(hit);
            return Visit::Continue;
        });
    // The sorted rows' hits are in order already; the later ones go among them.
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return inSearchOrder(a.hit, a.sortName, b.hit, b.sortName);
    });
    std::vector<SearchHit> hits;
    for (Found& one : found) {
        if (std::ssize(hits) == limit)
            break;
        hits.push_back(std::move(one.hit));
    }
    return hits;
}

std::int64_t IndexSearch::count(std::int64_t atMost) const
{
    std::int64_t count = 0;
    const auto counted = [&](const Found&) {
        ++count;
        return count > atMost ? Visit::Stop : Visit::Continue;
    };
    // The rows added since the numbering are looked at even after the numbered ones stopped.
    visit(counted, counted);
    return count > atMost ? atMost + 1 : count;
}
