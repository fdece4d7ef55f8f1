#pragma once

#include "catalog/CatalogColumn.h"

#include <QList>
#include <QString>

// A filter text read into its comparisons. The language is exactly what the tabs and platform
// boxes build: COLUMN = 'VALUE' or COLUMN <> 'VALUE', joined by " and ", one blank on each side
// of the operator and of "and", nothing before or after. Only the integer columns SYSTEM and
// TYP (a value of decimal digits within 0..32767) and the logical columns SETUP and TOP (the
// value 'true') are compared. Column names are matched ignoring the case of ASCII letters, as
// the file's columns are; every other part of the text is taken exactly. The empty text compares
// nothing.
class FilterExpression
{
public:
    struct Comparison
    {
        CatalogColumn column = CatalogColumn::Typ;
        bool equal = true; // "=" or "<>"
        int number = 0;    // SYSTEM, TYP; 1 (true) for SETUP, TOP
    };

    // Throws FilterError naming the problem and its position for any text outside the language.
    static FilterExpression parse(const QString& text);

    bool isEmpty() const { return m_comparisons.isEmpty(); }
    const QList<Comparison>& comparisons() const { return m_comparisons; }

private:
    QList<Comparison> m_comparisons;
};
