/*
 * Opens a disc image through libcdio and answers folder queries as plain Records. ofIso() fills
 * m_iso and ofRaw() fills m_cdio, each returning nullptr on failure, so an object in a caller's
 * hands has exactly one of the two handles, and root() and list() choose the library's call by
 * testing m_iso alone. Results of the library are copied into Records and freed before either
 * method returns.
 */
#include "disc/IsoFileSystem.h"

#include "disc/PrivateCueSheet.h"

#include <QFile>
#include <QString>

#include <cdio/cdio.h>
#include <cdio/iso9660.h>
#include <cdio/logging.h>

namespace {

// libcdio reports damage on stderr; the volume reports it itself, once, in one line.
void quietLog(cdio_log_level_t, const char*)
{}

struct StatFree
{
    void operator()(iso9660_stat_t* stat) const { iso9660_stat_free(stat); }
};
struct ListFree
{
    // Frees the entries' stats along with the list, so nothing taken from a node may be kept by
    // pointer.
    void operator()(CdioList_t* list) const { iso9660_filelist_free(list); }
};

IsoFileSystem::Record recordOf(const iso9660_stat_t& stat)
{
    // QByteArray copies the name here, which lets the Record outlive the stat it came from.
    return {QByteArray(stat.filename), stat.lsn, stat.size, stat.type == iso9660_stat_s::_STAT_DIR};
}

} // namespace

void IsoFileSystem::IsoClose::operator()(_iso9660_s* iso) const
{
    iso9660_close(iso);
}

void IsoFileSystem::CdioDestroy::operator()(_CdIo* cdio) const
{
    cdio_destroy(cdio);
}

IsoFileSystem::IsoFileSystem() = default;

IsoFileSystem::~IsoFileSystem() = default;

std::unique_ptr<IsoFileSystem> IsoFileSystem::ofIso(int descriptor)
{
    cdio_log_set_handler(quietLog);
    std::unique_ptr<IsoFileSystem> fileSystem(new IsoFileSystem);
    fileSystem->m_iso.reset(
        iso9660_open_ext(QStringLiteral("/proc/self/fd/%1").arg(descriptor).toLatin1().constData(),
                         ISO_EXTENSION_ALL));
    if (!fileSystem->m_iso)
        return nullptr;
    return fileSystem;
}

std::unique_ptr<IsoFileSystem> IsoFileSystem::ofRaw(const CueSheet& sheet, int descriptor)
{
    cdio_log_set_handler(quietLog);
    std::unique_ptr<IsoFileSystem> fileSystem(new IsoFileSystem);
    // Kept as a member before the driver opens: the sheet's folder has to exist for as long as
    // m_cdio may read from it.
    fileSystem->m_sheet = std::make_unique<PrivateCueSheet>(sheet, descriptor);
    if (fileSystem->m_sheet->path().isEmpty())
        return nullptr;
    fileSystem->m_cdio.reset(
        cdio_open_bincue(QFile::encodeName(fileSystem->m_sheet->path()).constData()));
    // A cue sheet can open without its track holding a file system, so the superblock is read now
    // to find that out.
    if (!fileSystem->m_cdio ||
        !iso9660_fs_read_superblock(fileSystem->m_cdio.get(), ISO_EXTENSION_ALL))
        return nullptr;
    return fileSystem;
}

std::optional<IsoFileSystem::Record> IsoFileSystem::root() const
{
    const std::unique_ptr<iso9660_stat_t, StatFree> found(
        m_iso ? iso9660_ifs_stat(m_iso.get(), "/") : iso9660_fs_stat(m_cdio.get(), "/"));
    if (!found)
        return std::nullopt;
    return recordOf(*found);
}

QList<std::optional<IsoFileSystem::Record>> IsoFileSystem::list(const QByteArray& path) const
{
    const std::unique_ptr<CdioList_t, ListFree> list(
        m_iso ? iso9660_ifs_readdir(m_iso.get(), path.constData())
              : iso9660_fs_readdir(m_cdio.get(), path.constData()));
    QList<std::optional<Record>> records;
    // A null list, from a folder that cannot be read, skips the loop and gives an empty result.
    for (CdioListNode_t* item = list ? _cdio_list_begin(list.get()) : nullptr; item;
         item = _cdio_list_node_next(item)) {
        const auto* stat = static_cast<const iso9660_stat_t*>(_cdio_list_node_data(item));
        records.append(stat ? std::optional<Record>(recordOf(*stat)) : std::nullopt);
    }
    return records;
}
