/*
 * Gives the catalog table a function that opens a table by name in the disc's root and reads it in
 * pieces through the open DiscFile.
 */
#include "ui/DiscCatalogSource.h"

#include "disc/DiscFile.h"

#include <memory>

CatalogTable::SourceOpener DiscCatalogSource::of(const Disc& disc)
{
    return [disc](const QString& tableName) {
        const QString discPath = disc.driveLetter() + QStringLiteral(":\\") + tableName;
        ByteSource source;
        source.name = disc.nominalHostPath(discPath);
        std::shared_ptr<const DiscFile> file = disc.openFile(discPath);
        if (!file)
            return source;
        source.size = file->size();
        // The reader shares ownership of the file, keeping it open while in use.
        source.read = [file](char* into, qint64 size, qint64 offset) {
            return file->read(into, size, offset);
        };
        return source;
    };
}
