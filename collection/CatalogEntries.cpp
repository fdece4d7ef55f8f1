/*
 * Turns one disc's catalog into index entries, one for each position of the table's view, or into
 * the reason why it could not be read. A refusal from open() returns at once with no entries, and
 * a CatalogError midway discards those already gathered, so a caller never gets a partial list.
 */
#include "collection/CatalogEntries.h"

#include "catalog/CatalogError.h"
#include "collection/DiscCatalog.h"

DiscReading CatalogEntries::read(const QString& discPath, const QString& cacheRoot)
{
    DiscCatalog catalog(discPath, cacheRoot);
    DiscReading reading;
    reading.refusal = catalog.open(QString(), CatalogTable::RecordReading::Whole);
    if (!reading.refusal.isEmpty())
        return reading;
    const CatalogTable& table = catalog.table();
    const int count = table.viewCount();
    reading.entries.reserve(static_cast<size_t>(count));
    // Only CatalogError becomes a refusal; any other exception leaves read() and the partial
    // result is lost with it.
    try {
        for (int position = 0; position < count; ++position) {
            IndexedEntry entry;
            // The view position doubles as the record number, so a view of three gives 0, 1 and 2.
            entry.record = position;
            entry.name = table.text(position, CatalogColumn::Name);
            entry.version = table.text(position, CatalogColumn::Version);
            entry.author = table.text(position, CatalogColumn::Autor);
            entry.description = table.text(position, CatalogColumn::Beschr);
            entry.platform = table.integer(position, CatalogColumn::System);
            entry.category = table.integer(position, CatalogColumn::Typ);
            entry.top = table.boolean(position, CatalogColumn::Top);
            entry.setup = table.boolean(position, CatalogColumn::Setup);
            reading.entries.push_back(std::move(entry));
        }
    } catch (const CatalogError& error) {
        // A record that cannot be read after all: the disc counts as refused, not half indexed.
        reading.entries.clear();
        reading.refusal = QString::fromUtf8(error.what());
    }
    return reading;
}
