#pragma once

#include "catalog/CatalogColumn.h"

#include <array>

// How --create stores a catalog column in programm.DBF: the kind the program requires, in the
// narrowest form every reader of dBASE III+ takes. Texts keep their width; SYSTEM and TYP are
// N(2,0), a 16-bit integer to the program; SETUP and TOP one logical byte.
struct StoredColumn
{
    const char* name;
    char type;  // 'C', 'N' or 'L'
    int width;  // bytes in the record
    int offset; // within the record, after the deletion flag byte
};

constexpr char storedType(CatalogColumnKind kind)
{
    return kind == CatalogColumnKind::Text ? 'C' : kind == CatalogColumnKind::SmallInt ? 'N' : 'L';
}

constexpr int storedWidth(const CatalogColumnShape& shape)
{
    switch (shape.kind) {
    case CatalogColumnKind::Text:
        return shape.size;
    case CatalogColumnKind::SmallInt:
        return 2;
    case CatalogColumnKind::Boolean:
        return 1;
    }
    return 0;
}

constexpr std::array<StoredColumn, catalogColumnCount> makeStoredColumns()
{
    std::array<StoredColumn, catalogColumnCount> columns{};
    int offset = 1;
    for (int i = 0; i < catalogColumnCount; ++i) {
        const CatalogColumnShape& shape = catalogColumnShapes[i];
        columns[static_cast<size_t>(i)] = {shape.name, storedType(shape.kind), storedWidth(shape),
                                           offset};
        offset += storedWidth(shape);
    }
    return columns;
}

inline constexpr std::array<StoredColumn, catalogColumnCount> storedColumns = makeStoredColumns();

// The deletion flag byte and the ten columns.
inline constexpr int storedRecordLength =
    storedColumns[catalogColumnCount - 1].offset + storedColumns[catalogColumnCount - 1].width;

static_assert(storedRecordLength == 484);
