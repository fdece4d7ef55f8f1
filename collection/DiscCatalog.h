#pragma once

#include "catalog/CatalogTable.h"

#include <QString>

#include <memory>
#include <optional>

class ImageVolume;

// The catalog of a disc given as a folder or as an image file (.iso, .bin, .cue), opened
// through the catalog table as the program opens it, without mounting and without extracting
// anything. What cannot be opened is told in one line, the same for every caller.
class DiscCatalog
{
public:
    // `cacheRoot`: where an image's extracted files would go (nothing is extracted here).
    DiscCatalog(const QString& discPath, const QString& cacheRoot);
    ~DiscCatalog();
    DiscCatalog(const DiscCatalog&) = delete;
    DiscCatalog& operator=(const DiscCatalog&) = delete;

    // Opens the table; `filter`, when given, is set first so that the file is read once under
    // it. Returns the reason it cannot be opened, prefixed with the disc's path where the
    // reason alone would not name it; empty when open.
    QString open(const std::optional<QString>& filter, CatalogTable::RecordReading reading);
    CatalogTable& table() { return m_table; }

private:
    QString m_discPath;
    QString m_cacheRoot;
    CatalogTable m_table;
    std::shared_ptr<ImageVolume> m_image;
};
