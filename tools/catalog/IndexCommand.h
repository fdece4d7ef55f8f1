#pragma once

#include <QString>

class IndexLocation;

// veltrana-catalog --index COLLECTION: brings the collection's index up to date, telling its
// progress on standard error (a bar on a terminal, a line per 100 discs otherwise) and a
// summary on standard output. Returns the tool's exit status.
int runIndexCommand(const QString& collectionFolder, const IndexLocation& location);
