#pragma once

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
