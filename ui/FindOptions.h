#pragma once

#include <QFlags>
#include <QMetaType>

// What a search by name asks for. Each option is the opposite of one of the search dialog's
// boxes: "Als Wort" unchecked is PartialKey, "Groß-/Kleinschreibung" unchecked IgnoreCase,
// "Filter verwenden" unchecked WholeCatalog.
enum class FindOption {
    PartialKey = 0x1,   // the name begins with the text
    IgnoreCase = 0x2,   // letter case does not count
    WholeCatalog = 0x4, // not only the view: the tab follows the entry's category
};
Q_DECLARE_FLAGS(FindOptions, FindOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(FindOptions)
