#pragma once

#include <QString>

#include <optional>
#include <string_view>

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

// The column of that name, ignoring the case of ASCII letters only, as the file's column
// names are matched: no other character stands in for a letter of a name (U+017F LATIN SMALL
// LETTER LONG S is no 's', U+212A KELVIN SIGN no 'K').
inline std::optional<CatalogColumn> catalogColumnNamed(QStringView name)
{
    const auto asciiUpper = [](char16_t c) {
        return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
    };
    for (int i = 0; i < catalogColumnCount; ++i) {
        const std::string_view shape(catalogColumnShapes[i].name);
        if (static_cast<size_t>(name.size()) != shape.size())
            continue;
        bool same = true;
        for (size_t at = 0; same && at < shape.size(); ++at)
            same = asciiUpper(name[static_cast<qsizetype>(at)].unicode()) ==
                   static_cast<char16_t>(shape[at]);
        if (same)
            return static_cast<CatalogColumn>(i);
    }
    return std::nullopt;
}
