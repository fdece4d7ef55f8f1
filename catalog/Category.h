#pragma once

#include <optional>

// What kind of program an entry is, as its TYP column holds it; each has a tab of the main
// window. A blank TYP reads 0 and, like any other code, is in no category.
enum class Category {
    Applications = 1,
    Games = 2,
    VirusUtilities = 3,
    Other = 4,
};

// The category a TYP value names, if any.
constexpr std::optional<Category> categoryOf(int typ)
{
    switch (typ) {
    case static_cast<int>(Category::Applications):
    case static_cast<int>(Category::Games):
    case static_cast<int>(Category::VirusUtilities):
    case static_cast<int>(Category::Other):
        return static_cast<Category>(typ);
    default:
        return std::nullopt;
    }
}
