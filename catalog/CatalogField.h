#pragma once

#include "catalog/CatalogColumn.h"

#include <QString>

class CatalogTable;

// A persistent field object (Table1NAME ... Table1TOP): reads one column of the table's
// current record. Blank values and an empty view read as 0, the empty text and false.
class CatalogField
{
public:
    using Kind = CatalogColumnKind;

    CatalogField(const CatalogTable& table, CatalogColumn column);

    CatalogColumn column() const { return m_column; }
    QString fieldName() const; // "NAME", "AUTOR", ...
    Kind kind() const;
    int size() const; // text width in characters; 0 for the other kinds

    QString asString() const; // without trailing blanks
    int asInteger() const;
    bool asBoolean() const;
    bool isNull() const; // blank in the file, or no current record

private:
    const CatalogTable* m_table;
    CatalogColumn m_column;
};
