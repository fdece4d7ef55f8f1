#pragma once

#include "catalog/Category.h"
#include "catalog/DecodedRecords.h"
#include "catalog/FilterExpression.h"
#include "catalog/Platform.h"

#include <QList>
#include <QString>

// Which records a view shows, as a value: those that pass every comparison; no comparison
// passes every record. It is read from the text form that the table and the catalog tool take
// ("SYSTEM <> '1' and TYP = '1'", "TOP = 'true'"), or built from platforms and categories, and
// text() writes that form back. Deleted records are the view's business, not the filter's.
class RecordFilter
{
public:
    RecordFilter() = default;
    // Throws FilterError for a text outside the language (see FilterExpression).
    static RecordFilter fromText(const QString& text);

    // Leaves out the entries of a platform: SYSTEM <> 'n'.
    void leaveOut(Platform platform);
    // Keeps the entries of a category alone: TYP = 'n'.
    void keepOnly(Category category);
    // Keeps the entries marked for the top ten alone: TOP = 'true'.
    void keepOnlyTopTen();

    bool isEmpty() const { return m_comparisons.isEmpty(); }
    // The comparisons in their order, joined by " and ".
    QString text() const;

    // What the open pass keeps of a record, where it lies (DecodedRecords): SYSTEM and TYP as
    // read, a blank as 0 (so "SYSTEM <> '1'" keeps an entry without platform and "TYP = '1'"
    // drops one without category), and its RecordBits. A filter reads only the values its
    // comparisons need: a view by TYP alone does not stream the SYSTEM of every record.
    struct Record
    {
        const qint16* system;
        const qint16* typ;
        quint8 bits;
    };

    // Whether a record passes.
    bool passes(const Record& record) const
    {
        for (const FilterExpression::Comparison& c : m_comparisons) {
            if (holds(c, record) != c.equal)
                return false;
        }
        return true;
    }

private:
    static bool holds(const FilterExpression::Comparison& c, const Record& record)
    {
        switch (c.column) {
        case CatalogColumn::System:
            return *record.system == c.number;
        case CatalogColumn::Typ:
            return *record.typ == c.number;
        case CatalogColumn::Top:
            return ((record.bits & TopTrue) != 0) == (c.number != 0);
        case CatalogColumn::Setup:
            return ((record.bits & SetupTrue) != 0) == (c.number != 0);
        default:
            return false; // the filter language compares no other column
        }
    }

    QList<FilterExpression::Comparison> m_comparisons;
};
