#pragma once

#include "collection/SearchHit.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <climits>
#include <cstdint>
#include <functional>
#include <vector>

class CollectionIndex;
class SqliteStatement;

// Finds entries of a collection's index by a text that NAME, AUTOR or BESCHR contains,
// ignoring letter case, accents and the spelling of umlauts (see SearchText). A text of one
// or two letters finds the names that begin with it instead: every name contains some letter.
// Hits come ordered by folded name, then name, disc and record, the same for every call.
class IndexSearch
{
public:
    // Whether an entry is wanted (by its SYSTEM, TYP, TOP and SETUP); empty: every entry.
    using Filter = std::function<bool(const IndexedEntry& entry)>;

    IndexSearch(CollectionIndex& index, QStringView text, const Filter& filter = {});

    // The first `limit` hits.
    std::vector<SearchHit> firstHits(int limit) const;
    // Every hit's count, or atMost + 1 when there are more; slower on a text that many entries
    // hold, so a window asks for a bound.
    std::int64_t count(std::int64_t atMost = INT64_MAX) const;

    static constexpr int shortestContained = 3;

private:
    struct Found;
    enum class Visit { Continue, Stop };
    using Visitor = std::function<Visit(const Found&)>;

    void visit(const Visitor& sortedHit, const Visitor& laterHit) const;
    // Hits among the rows numbered in search order (up to `sorted`) in that order, then hits
    // among the rows added since in any order.
    void visitContaining(std::int64_t sorted, const Visitor& sortedHit,
                         const Visitor& laterHit) const;
    void visitBeginning(std::int64_t sorted, const Visitor& sortedHit,
                        const Visitor& laterHit) const;
    std::int64_t firstSortedRowFrom(const QString& form, std::int64_t sorted) const;
    Visit offer(SqliteStatement& rows, bool (IndexSearch::*matches)(const QString&) const,
                const Visitor& visit) const;
    bool contains(const QString& search) const;
    bool beginsWith(const QString& search) const;

    CollectionIndex& m_index;
    QStringList m_forms;
    Filter m_filter;
    bool m_byPrefix = false;
};
