#pragma once

#include "CatalogColumn.h"

#include <QList>
#include <QString>

// A filter text read into its comparisons: column = 'value' or column <> 'value', joined by
// "and". Values are already taken in the column's kind; text values stay Unicode until the
// table knows the file's code page.
class FilterExpression
{
public:
    struct Comparison
    {
        CatalogColumn column = CatalogColumn::Typ;
        bool equal = true; // "=" or "<>"
        int number = 0;    // SYSTEM, TYP; 1 or 0 for SETUP, TOP
        QString text;      // the text columns
    };

    // Throws FilterError naming the problem for any text outside the language.
    static FilterExpression parse(const QString& text);

    bool isEmpty() const { return m_comparisons.isEmpty(); }
    const QList<Comparison>& comparisons() const { return m_comparisons; }

private:
    QList<Comparison> m_comparisons;
};
