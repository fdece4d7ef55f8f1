#pragma once

#include "catalog/CatalogColumn.h"
#include "catalog/RecordValues.h"

#include <QByteArrayView>

#include <array>

// Where each of the ten columns stands within a record of the open file.
struct ColumnPlace
{
    int offset = 0; // within the record
    int width = 0;
};
using ColumnPlaces = std::array<ColumnPlace, catalogColumnCount>;

// The values of one record as its bytes hold them, read as the table reads them: for code that
// goes through many records at once (printing a view) without a call into the table for each
// value. Valid while the bytes are.
class StoredRecord
{
public:
    StoredRecord(const char* record, const ColumnPlaces& places)
        : m_record(record)
        , m_places(&places)
    {}

    // A text without its padding, a number or logical as stored.
    QByteArrayView bytes(CatalogColumn column) const
    {
        const ColumnPlace c = place(column);
        const char* p = m_record + c.offset;
        return {p, catalogColumnShape(column).kind == CatalogColumnKind::Text
                       ? trimmedWidth(p, c.width)
                       : c.width};
    }
    // SYSTEM, TYP as the table's integer(); a blank reads 0.
    int smallInt(CatalogColumn column) const
    {
        const ColumnPlace c = place(column);
        return toSmallInt(parseNumber(m_record + c.offset, c.width));
    }
    // SETUP, TOP as the table's boolean(); a blank reads false.
    bool logical(CatalogColumn column) const
    {
        return parseLogical(m_record[place(column).offset]).value_or(false);
    }

private:
    ColumnPlace place(CatalogColumn column) const
    {
        return (*m_places)[static_cast<size_t>(column)];
    }

    const char* m_record;
    const ColumnPlaces* m_places;
};
