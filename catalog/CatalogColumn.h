#pragma once

#include <QString>

#include <optional>

// The ten columns of programm.DBF that the program reads, in the order of the field objects.
enum class CatalogColumn {
    Name,
    Autor,
    Version,
    Beschr,
    Pfad,
    Verz,
    System,
    Typ,
    Setup,
    Top,
};

inline constexpr int catalogColumnCount = 10;

// The field object's class: what the file's column must hold to be read through it.
enum class CatalogColumnKind { Text, SmallInt, Boolean };

struct CatalogColumnShape
{
    const char* name;
    CatalogColumnKind kind;
    int size; // text width in characters; 0 for the other kinds
};

// The field objects' names, classes and text widths; the file's columns must match them.
inline constexpr CatalogColumnShape catalogColumnShapes[catalogColumnCount] = {
    {"NAME", CatalogColumnKind::Text, 30},      {"AUTOR", CatalogColumnKind::Text, 30},
    {"VERSION", CatalogColumnKind::Text, 5},    {"BESCHR", CatalogColumnKind::Text, 254},
    {"PFAD", CatalogColumnKind::Text, 128},     {"VERZ", CatalogColumnKind::Text, 30},
    {"SYSTEM", CatalogColumnKind::SmallInt, 0}, {"TYP", CatalogColumnKind::SmallInt, 0},
    {"SETUP", CatalogColumnKind::Boolean, 0},   {"TOP", CatalogColumnKind::Boolean, 0},
};

constexpr const CatalogColumnShape& catalogColumnShape(CatalogColumn column)
{
    return catalogColumnShapes[static_cast<int>(column)];
}

// The column of that name, ignoring letter case as the file's column names are matched.
inline std::optional<CatalogColumn> catalogColumnNamed(QStringView name)
{
    for (int i = 0; i < catalogColumnCount; ++i) {
        if (name.compare(QLatin1StringView(catalogColumnShapes[i].name), Qt::CaseInsensitive) == 0)
            return static_cast<CatalogColumn>(i);
    }
    return std::nullopt;
}
