/*
 * Opens a disc's catalog table from a folder or from inside an image and turns failures into one
 * line of text. A folder is read by the table through its database name; for an image, a source
 * opener is set first that serves table files out of the image. A path that does not exist skips
 * both image branches, and opening the table decides.
 */
#include "collection/DiscCatalog.h"

#include "catalog/CatalogError.h"
#include "disc/DiscFile.h"
#include "disc/ImageVolume.h"

#include <QFileInfo>

DiscCatalog::DiscCatalog(const QString& discPath, const QString& cacheRoot)
    : m_discPath(discPath)
    , m_cacheRoot(cacheRoot)
{
    m_table.setDatabaseName(discPath);
}

DiscCatalog::~DiscCatalog() = default;

QString DiscCatalog::open(const std::optional<QString>& filter, CatalogTable::RecordReading reading)
{
    const QFileInfo given(m_discPath);
    // Anything that exists but is no folder is taken as an image, so that a FIFO or a device
    // is named for what it is rather than as a folder without a catalog.
    if (given.exists() && !given.isDir() && !ImageVolume::isImageName(m_discPath)) {
        return m_discPath + QStringLiteral(": ") +
               (given.isFile() ? QStringLiteral("not a folder, nor an image (.iso, .bin, .cue)")
                               : QStringLiteral("not a plain file"));
    }
    if (given.exists() && !given.isDir()) {
        m_image = ImageVolume::open(m_discPath, m_cacheRoot);
        if (!m_image->errorString().isEmpty())
            return m_discPath + QStringLiteral(": ") + m_image->errorString();
        // The opener holds the image and each reader its file, so both live as long as the table
        // needs them. A name not found in the image gives a source with its name but no reader.
        m_table.setSourceOpener([image = m_image](const QString& tableName) {
            ByteSource source;
            source.name = image->nominalPath({tableName});
            std::shared_ptr<const DiscFile> file = image->open({tableName});
            if (file) {
                source.size = file->size();
                source.read = [file](char* into, qint64 size, qint64 offset) {
                    return file->read(into, size, offset);
                };
            }
            return source;
        });
    }
    try {
        if (filter)
            m_table.setFilter(*filter);
        m_table.open(reading);
    } catch (const CatalogError& error) {
        // Only catalog errors become text; other exceptions pass to the caller.
        return QString::fromUtf8(error.what());
    }
    return QString();
}
