#pragma once

#include <QString>

// How an entry's SYSTEM and TYP read in lists of hits: the names the main window shows for the
// platform and the tabs' names for the category; a value without a name reads as its number.
class EntryLabels
{
public:
    static QString platform(int system);
    static QString category(int typ);
};
