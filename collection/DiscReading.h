#pragma once

#include "collection/IndexedEntry.h"

#include <QString>

#include <vector>

// What reading one disc's catalog gave: its entries, or why it could not be read (the
// one-line reason that opening the disc on its own gives).
struct DiscReading
{
    std::vector<IndexedEntry> entries;
    QString refusal;
};
