#pragma once

#include "catalog/CatalogColumn.h"

#include <QString>

#include <functional>
#include <optional>

class RecordStore;

// A persistent field object (Table1NAME ... Table1TOP): reads one column of the current
// record, which the table names by its slot. Blank values and no current record read as 0,
// the empty text and false. A copy reads the same table's current record.
class CatalogField
{
public:
    using Kind = CatalogColumnKind;
    // The current record's slot in the store, or none.
    using CurrentSlot = std::function<std::optional<quint32>()>;

    CatalogField(const RecordStore& store, CurrentSlot currentSlot, CatalogColumn column);

    CatalogColumn column() const { return m_column; }
    QString fieldName() const; // "NAME", "AUTOR", ...
    Kind kind() const;
    int size() const; // text width in characters; 0 for the other kinds

    QString asString() const; // without trailing blanks
    int asInteger() const;
    bool asBoolean() const;
    bool isNull() const; // blank in the file, or no current record

private:
    const RecordStore* m_store;
    CurrentSlot m_currentSlot;
    CatalogColumn m_column;
};
