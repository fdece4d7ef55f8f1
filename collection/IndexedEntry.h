#pragma once

#include <QString>

// One record of a disc's catalog as the index keeps it. `record` is the record's 0-based
// position in the catalog file, by which the main window finds it again.
struct IndexedEntry
{
    int record = 0;
    QString name;
    QString version;
    QString author;
    QString description;
    int platform = 0; // SYSTEM
    int category = 0; // TYP
    bool top = false;
    bool setup = false;
};
