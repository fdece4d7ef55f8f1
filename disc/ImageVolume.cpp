#include "disc/ImageVolume.h"

#include "disc/CueSheet.h"
#include "disc/ExtractionError.h"
#include "disc/HostFile.h"
#include "disc/ImageSectors.h"
#include "disc/IsoDirectory.h"
#include "disc/PrivateCueSheet.h"
#include "platform/FreeSpace.h"

#include <QFileInfo>
#include <QMutexLocker>
#include <QSet>

#include <algorithm>
#include <cdio/cdio.h>
#include <cdio/iso9660.h>
#include <cdio/logging.h>
#include <cstring>

namespace {

// libcdio reports damage on stderr; the volume reports it itself, once, in one line.
void quietLog(cdio_log_level_t, const char*)
{}

// The name as the old system's paths spell it: a version ";N" and a trailing '.' of a name
// without extension left out.
QString plainName(const QString& stored)
{
    // Repeated until nothing changes, so that the plain name of a plain name is itself: a name
    // that a listing shows must find that entry again ("A..;1;2" is listed and found as "A").
    QString name = stored;
    QString before;
    do {
        before = name;
        const qsizetype semicolon = name.lastIndexOf(u';');
        if (semicolon >= 0) {
            bool digits = semicolon + 1 < name.size();
            for (qsizetype i = semicolon + 1; i < name.size(); ++i)
                digits = digits && name.at(i).isDigit();
            if (digits)
                name.truncate(semicolon);
        }
        if (name.endsWith(u'.') && name.size() > 1)
            name.chop(1);
    } while (name != before);
    return name;
}

bool acceptableName(const QString& name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') &&
           !name.contains(QChar(0));
}

// A file of a raw image: its extent read through the sectors' data parts.
class ExtentFile : public DiscFile
{
public:
    ExtentFile(std::shared_ptr<const ImageSectors> sectors, quint32 lsn, qint64 size)
        : m_sectors(std::move(sectors))
        , m_base(static_cast<qint64>(lsn) * ImageSectors::sectorSize)
        , m_size(size)
    {}

    qint64 size() const override { return m_size; }
    qint64 read(char* into, qint64 size, qint64 offset) const override
    {
        if (offset < 0 || size < 0)
            return -1;
        const qint64 wanted = std::min(size, std::max<qint64>(0, m_size - offset));
        return m_sectors->read(into, wanted, m_base + offset);
    }

private:
    std::shared_ptr<const ImageSectors> m_sectors;
    qint64 m_base;
    qint64 m_size;
};

} // namespace

bool ImageVolume::isImageName(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix();
    return suffix.compare(u"iso", Qt::CaseInsensitive) == 0 ||
           suffix.compare(u"bin", Qt::CaseInsensitive) == 0 ||
           suffix.compare(u"cue", Qt::CaseInsensitive) == 0;
}

ImageVolume::ImageVolume(const QString& location)
    : m_location(location)
{}

ImageVolume::~ImageVolume()
{
    if (m_iso)
        iso9660_close(m_iso);
    if (m_cdio)
        cdio_destroy(m_cdio);
}

std::shared_ptr<ImageVolume> ImageVolume::open(const QString& imagePath, const QString& cacheRoot)
{
    return open(imagePath, cacheRoot, std::make_shared<FreeSpace>());
}

std::shared_ptr<ImageVolume> ImageVolume::open(const QString& imagePath, const QString& cacheRoot,
                                               std::shared_ptr<const FreeSpace> space)
{
    std::shared_ptr<ImageVolume> volume(new ImageVolume(imagePath));
    cdio_log_set_handler(quietLog);
    const QString suffix = QFileInfo(imagePath).suffix().toLower();
    QString dataPath = imagePath;
    QString cuePath = imagePath;
    CueSheet sheet;
    std::shared_ptr<ImageSectors> sectors;
    if (!QFileInfo::exists(imagePath)) {
        volume->m_fault = ImageFault(ImageFault::Reason::NoSuchFile);
        return volume;
    }
    if (suffix == u"iso") {
        sectors = ImageSectors::ofIso(imagePath);
    } else {
        if (suffix == u"bin") {
            cuePath = CueSheet::sheetBeside(imagePath);
            if (cuePath.isEmpty()) {
                volume->m_fault = ImageFault(ImageFault::Reason::NoCueSheetBeside);
                return volume;
            }
        }
        sheet = CueSheet::read(cuePath);
        if (!sheet.fault().isNone()) {
            volume->m_fault = sheet.fault();
            return volume;
        }
        dataPath = sheet.binPath();
        sectors = ImageSectors::ofBin(sheet);
    }
    if (!sectors->fault().isNone()) {
        volume->m_fault = sectors->fault();
        return volume;
    }
    volume->m_sectors = sectors;

    // The root folder's extent, from the primary volume descriptor's root record.
    unsigned char pvd[ImageSectors::sectorSize] = {};
    if (sectors->read(reinterpret_cast<char*>(pvd), sizeof pvd, 16 * ImageSectors::sectorSize) !=
        static_cast<qint64>(sizeof pvd)) {
        volume->m_fault = ImageFault(ImageFault::Reason::VolumeDescriptorUnreadable);
        return volume;
    }
    volume->m_rootLsn = quint32(pvd[158]) | quint32(pvd[159]) << 8 | quint32(pvd[160]) << 16 |
                        quint32(pvd[161]) << 24;
    if (volume->m_rootLsn >= sectors->sectorCount()) {
        volume->m_fault = ImageFault(ImageFault::Reason::RootBeyondEnd);
        return volume;
    }

    // libcdio opens files by name. It is given the descriptor's name in /proc, never the
    // user's: the file it reads is the one opened and checked above, not whatever has taken
    // that name since (a FIFO would hang it, a link would lead elsewhere).
    if (suffix == u"iso") {
        volume->m_iso = iso9660_open_ext(
            QStringLiteral("/proc/self/fd/%1").arg(sectors->descriptor()).toLatin1().constData(),
            ISO_EXTENSION_ALL);
    } else {
        volume->m_cdioSheet = std::make_unique<PrivateCueSheet>(sheet, sectors->descriptor());
        if (!volume->m_cdioSheet->path().isEmpty())
            volume->m_cdio =
                cdio_open_bincue(QFile::encodeName(volume->m_cdioSheet->path()).constData());
        if (volume->m_cdio && !iso9660_fs_read_superblock(volume->m_cdio, ISO_EXTENSION_ALL)) {
            cdio_destroy(volume->m_cdio);
            volume->m_cdio = nullptr;
        }
    }
    if (!volume->m_iso && !volume->m_cdio) {
        volume->m_fault = ImageFault(ImageFault::Reason::FileSystemUnreadable);
        return volume;
    }
    // libiso9660 allocates a folder's size before it reads the folder, and the root's size comes
    // straight from the volume descriptor it chose (the Joliet one, if any): a root that claims
    // more than the image holds would have it ask for gigabytes. Every other folder is checked
    // when its parent is listed.
    iso9660_stat_t* root =
        volume->m_iso ? iso9660_ifs_stat(volume->m_iso, "/") : iso9660_fs_stat(volume->m_cdio, "/");
    const bool rootWithin = root && root->lsn >= 0 &&
                            static_cast<qint64>(root->lsn) + (static_cast<qint64>(root->size) +
                                                              ImageSectors::sectorSize - 1) /
                                                                 ImageSectors::sectorSize <=
                                sectors->sectorCount();
    // A real root folder holds kilobytes; the bound keeps the library from reading gigabytes
    // of a sparse image into memory as one folder.
    const bool rootFits = rootWithin && root->size <= folderSizeLimit;
    if (rootFits) {
        volume->m_root.lsn = static_cast<quint32>(root->lsn);
        volume->m_root.extentSize = root->size;
    }
    if (root)
        iso9660_stat_free(root);
    if (!rootFits) {
        volume->m_fault = rootWithin ? ImageFault(ImageFault::Reason::RootTooLarge,
                                                  QString::number(folderSizeLimit))
                                     : ImageFault(ImageFault::Reason::RootBeyondEnd);
        if (volume->m_iso)
            iso9660_close(volume->m_iso);
        if (volume->m_cdio)
            cdio_destroy(volume->m_cdio);
        volume->m_iso = nullptr;
        volume->m_cdio = nullptr;
        return volume;
    }
    volume->m_cache = std::make_unique<ExtractionCache>(cacheRoot, dataPath, std::move(space));
    return volume;
}

const QList<ImageVolume::Node>& ImageVolume::children(const std::vector<Node>& chain) const
{
    QByteArray path = "/";
    for (const Node& node : chain)
        path += node.stored + '/';
    const auto cached = m_folders.constFind(path);
    if (cached != m_folders.constEnd())
        return *cached;

    // libiso9660 finds a folder by walking the folders above it record by record, and its BIN/CUE
    // driver faults on a record it could not read (a Joliet name that is no UTF-16): below a
    // folder that holds one, no folder is asked for.
    bool reachable = true;
    QByteArray ancestor = "/";
    for (const Node& node : chain) {
        reachable = reachable && !m_foldersWithUnreadableRecords.contains(ancestor);
        ancestor += node.stored + '/';
    }
    const Node& folder = chain.empty() ? m_root : chain.back();
    QList<Node> nodes;
    if (isOpen() && reachable && static_cast<int>(chain.size()) < depthLimit &&
        isSoundFolder(folder.lsn, folder.extentSize)) {
        CdioList_t* list = m_iso ? iso9660_ifs_readdir(m_iso, path.constData())
                                 : iso9660_fs_readdir(m_cdio, path.constData());
        const qint64 sectorCount = m_sectors->sectorCount();
        // libiso9660 finds a path's folders by their stored names, taking the first entry of a
        // name: once an entry has claimed its name, refused or not, no later one of that name
        // is listed, so that every folder it is asked to read is one checked here.
        QSet<QByteArray> claimed;
        for (CdioListNode_t* item = list ? _cdio_list_begin(list) : nullptr; item;
             item = _cdio_list_node_next(item)) {
            const auto* stat = static_cast<const iso9660_stat_t*>(_cdio_list_node_data(item));
            // The BIN/CUE driver's listing keeps an empty place for a record it could not read.
            if (!stat) {
                m_foldersWithUnreadableRecords.insert(path);
                continue;
            }
            const QByteArray stored(stat->filename);
            if (claimed.contains(stored))
                continue;
            claimed.insert(stored);
            if (stat->lsn < 0)
                continue;
            const auto lsn = static_cast<quint32>(stat->lsn);
            if (chain.empty() && stored == ".")
                m_rootLsn = lsn; // of the tree whose names are read: Joliet's, if any
            const QString name = plainName(QString::fromUtf8(stored));
            if (stored == "." || stored == ".." || !acceptableName(name) || stored.contains('/'))
                continue;
            Node node;
            node.stored = stored;
            node.lsn = lsn;
            node.entry.name = name;
            node.entry.kind = stat->type == iso9660_stat_s::_STAT_DIR ? Kind::Folder : Kind::File;
            node.entry.size = node.entry.kind == Kind::File ? stat->size : 0;
            node.extentSize = stat->size;
            // Nothing may point past the image's end.
            const qint64 sectors =
                (static_cast<qint64>(stat->size) + ImageSectors::sectorSize - 1) /
                ImageSectors::sectorSize;
            if (static_cast<qint64>(lsn) + sectors > sectorCount)
                continue;
            // A folder that is the root or one of the folders above: a loop.
            if (node.entry.kind == Kind::Folder) {
                bool loop = lsn == m_rootLsn;
                for (const Node& above : chain)
                    loop = loop || above.lsn == lsn;
                if (loop)
                    continue;
            }
            // Two entries of one name (a damaged or hostile directory, or names that differ
            // only in their version): the first is the one a path reaches, so it alone is
            // listed, and what a listing names is what opening that name reads.
            const bool twin = std::any_of(nodes.cbegin(), nodes.cend(), [&node](const Node& other) {
                return other.entry.name == node.entry.name;
            });
            if (twin)
                continue;
            nodes.append(node);
        }
        if (list)
            iso9660_filelist_free(list);
    }
    return *m_folders.insert(path, nodes);
}

bool ImageVolume::isSoundFolder(quint32 lsn, qint64 size) const
{
    // The library holds a folder whole in memory: one that claims more than any real disc's
    // folder (a record may claim 4 GiB of a sparse image) lists empty.
    if (size > folderSizeLimit)
        return false;
    // The library reads the folder's whole sectors; so does the check.
    const qint64 bytes =
        (size + ImageSectors::sectorSize - 1) / ImageSectors::sectorSize * ImageSectors::sectorSize;
    std::vector<char> extent(static_cast<size_t>(bytes));
    return m_sectors->read(extent.data(), bytes,
                           static_cast<qint64>(lsn) * ImageSectors::sectorSize) == bytes &&
           IsoDirectory::isSound(extent.data(), bytes);
}

bool ImageVolume::resolve(const QStringList& components, std::vector<Node>& chain) const
{
    chain.clear();
    for (const QString& component : components) {
        const QString wanted = plainName(component);
        const QList<Node>& nodes = children(chain);
        const Node* found = nullptr;
        // As written first, then ignoring letter case, as on a mounted disc.
        for (const Node& node : nodes) {
            if (node.entry.name == wanted) {
                found = &node;
                break;
            }
        }
        for (qsizetype i = 0; !found && i < nodes.size(); ++i) {
            if (nodes.at(i).entry.name.compare(wanted, Qt::CaseInsensitive) == 0)
                found = &nodes.at(i);
        }
        if (!found || (!chain.empty() && chain.back().entry.kind != Kind::Folder))
            return false;
        chain.push_back(*found);
    }
    return chain.empty() || chain.back().entry.kind != Kind::Missing;
}

DiscVolume::Entry ImageVolume::stat(const QStringList& components) const
{
    QMutexLocker lock(&m_mutex);
    std::vector<Node> chain;
    if (!isOpen() || !resolve(components, chain))
        return {};
    if (chain.empty())
        return Entry{QString(), Kind::Folder, 0};
    return chain.back().entry;
}

QList<DiscVolume::Entry> ImageVolume::list(const QStringList& folder) const
{
    QMutexLocker lock(&m_mutex);
    QList<Entry> entries;
    std::vector<Node> chain;
    if (!isOpen() || !resolve(folder, chain) ||
        (!chain.empty() && chain.back().entry.kind != Kind::Folder))
        return entries;
    const QList<Node>& nodes = children(chain);
    for (const Node& node : nodes)
        entries.append(node.entry);
    return entries;
}

std::unique_ptr<DiscFile> ImageVolume::open(const QStringList& file) const
{
    QMutexLocker lock(&m_mutex);
    std::vector<Node> chain;
    if (!isOpen() || !resolve(file, chain) || chain.empty() ||
        chain.back().entry.kind != Kind::File)
        return nullptr;
    return fileOf(chain.back());
}

std::unique_ptr<DiscFile> ImageVolume::fileOf(const Node& node) const
{
    const int fd = m_sectors->plainDescriptor();
    // In an .iso a file is one run of bytes: it is read in place.
    if (fd >= 0)
        return HostFile::part(fd, static_cast<qint64>(node.lsn) * ImageSectors::sectorSize,
                              node.entry.size);
    return std::make_unique<ExtentFile>(m_sectors, node.lsn, node.entry.size);
}

QStringList ImageVolume::hostNames(const std::vector<Node>& chain) const
{
    QStringList names;
    for (const Node& node : chain)
        names.append(node.entry.name);
    return names;
}

QString ImageVolume::nominalPath(const QStringList& components) const
{
    QString path = m_location;
    for (const QString& component : components)
        path += u'/' + component;
    return path;
}

QString ImageVolume::realPath(const QStringList& components, Contents contents) const
{
    QMutexLocker lock(&m_mutex);
    std::vector<Node> chain;
    if (!isOpen() || !m_cache || !resolve(components, chain))
        return {};
    if (!m_cache->prepare())
        throw ExtractionError(ExtractionError::Reason::CacheUnusable, m_cache->root());
    const QStringList names = hostNames(chain);
    if (!chain.empty() && chain.back().entry.kind == Kind::File) {
        const Node& node = chain.back();
        if (!m_cache->holdsFile(names, node.entry.size)) {
            checkRoom(node.entry.size);
            const std::unique_ptr<DiscFile> file = fileOf(node);
            if (!file || !m_cache->writeFile(names, *file))
                throw ExtractionError(ExtractionError::Reason::WriteFailed, m_cache->pathOf(names));
        }
        return m_cache->pathOf(names);
    }
    if (!m_cache->makeFolder(names))
        throw ExtractionError(ExtractionError::Reason::CacheUnusable, m_cache->root());
    if (contents == Contents::Everything && !m_cache->isComplete(names)) {
        std::vector<PlannedFile> files;
        int entries = 0;
        planTree(chain, files, entries);
        extractFiles(files, names);
        m_cache->markComplete(names);
    }
    return m_cache->pathOf(names);
}

bool ImageVolume::needsCopy(const QStringList& components, Contents contents) const
{
    QMutexLocker lock(&m_mutex);
    std::vector<Node> chain;
    if (!isOpen() || !m_cache || !resolve(components, chain))
        return false;
    const QStringList names = hostNames(chain);
    if (!chain.empty() && chain.back().entry.kind == Kind::File)
        return !m_cache->isPrepared() || !m_cache->holdsFile(names, chain.back().entry.size);
    return contents == Contents::Everything &&
           (!m_cache->isPrepared() || !m_cache->isComplete(names));
}

void ImageVolume::planTree(std::vector<Node>& chain, std::vector<PlannedFile>& files,
                           int& entries) const
{
    const QList<Node> nodes = children(chain);
    for (const Node& node : nodes) {
        if (++entries > entryLimit)
            throw ExtractionError(ExtractionError::Reason::TooManyEntries, m_location);
        chain.push_back(node);
        if (node.entry.kind == Kind::Folder) {
            files.push_back({hostNames(chain), node, true});
            planTree(chain, files, entries);
        } else {
            files.push_back({hostNames(chain), node, false});
        }
        chain.pop_back();
    }
}

void ImageVolume::extractFiles(const std::vector<PlannedFile>& plan,
                               const QStringList& folder) const
{
    // Entries that share an extent hold the same bytes: the extent is counted, and copied,
    // once; its other entries become links to that copy. So an image whose entries all claim
    // one large extent of a sparse file takes what it holds, not a multiple of it.
    QHash<QPair<quint32, qint64>, const PlannedFile*> firstOfExtent;
    qint64 claimed = 0;
    qint64 toWrite = 0;
    for (const PlannedFile& file : plan) {
        if (file.isFolder)
            continue;
        const QPair<quint32, qint64> extent(file.node.lsn, file.node.entry.size);
        if (firstOfExtent.contains(extent))
            continue;
        firstOfExtent.insert(extent, &file);
        claimed += file.node.entry.size;
        if (!m_cache->holdsFile(file.names, file.node.entry.size))
            toWrite += file.node.entry.size;
    }
    if (claimed > m_sectors->sectorCount() * ImageSectors::sectorSize)
        throw ExtractionError(ExtractionError::Reason::ClaimsMoreThanImage, m_location);
    checkRoom(toWrite);

    for (const PlannedFile& file : plan) {
        bool ok = true;
        if (file.isFolder) {
            ok = m_cache->makeFolder(file.names);
        } else if (!m_cache->holdsFile(file.names, file.node.entry.size)) {
            const PlannedFile* first =
                firstOfExtent.value(qMakePair(file.node.lsn, file.node.entry.size));
            if (first != &file && m_cache->holdsFile(first->names, first->node.entry.size) &&
                m_cache->linkFile(file.names, first->names))
                continue;
            const std::unique_ptr<DiscFile> data = fileOf(file.node);
            ok = data && m_cache->writeFile(file.names, *data);
        }
        if (!ok) {
            // Half a program is worse than none: what this copy wrote goes again.
            m_cache->discard(folder);
            throw ExtractionError(ExtractionError::Reason::WriteFailed,
                                  m_cache->pathOf(file.names));
        }
    }
}

void ImageVolume::checkRoom(qint64 bytes) const
{
    if (bytes <= 0)
        return;
    // A margin for the folders and the file system's own blocks: the copy is refused before
    // the disk is full, not when it has filled it.
    const qint64 margin = 16 * 1024 * 1024;
    const qint64 available = m_cache->availableBytes();
    if (available >= 0 && bytes + margin > available)
        throw ExtractionError(ExtractionError::Reason::NoSpace, m_cache->root(), bytes, available);
}

int ImageVolume::extractedFiles() const
{
    QMutexLocker lock(&m_mutex);
    return m_cache ? m_cache->extractedFiles() : 0;
}
