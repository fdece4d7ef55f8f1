#pragma once

#include <cstdio>

class CatalogTable;

// Prints every record of the table's view to `stream`, one line each in the view's order, as
// --dump does: the ten values separated by tabs, texts through terminalText(). Chunks of the
// view are read and formatted on two threads, each chunk written once every chunk before it
// is, so the output is the same as one pass in order and no more than two chunks are held.
// Throws CatalogError when a record cannot be read, after printing the records before it.
void printView(const CatalogTable& table, std::FILE* stream);
