#include "disc/ImageVolume.h"

#include "disc/CueSheet.h"
#include "disc/ExtractionError.h"
#include "disc/HostFile.h"
#include "disc/ImageSectors.h"
#include "disc/IsoDirectory.h"
#include "platform/FreeSpace.h"

#include <QFileInfo>
#include <QMutexLocker>
#include <QSet>

#include <algorithm>

namespace {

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
    , m_medium(QFileInfo(location).suffix().compare(u"iso", Qt::CaseInsensitive) == 0
                   ? Medium::IsoImage
                   : Medium::RawImage)
    , m_imageFile(location)
{}

ImageVolume::~ImageVolume() = default;

std::shared_ptr<ImageVolume> ImageVolume::open(const QString& imagePath, const QString& cacheRoot)
{
    return open(imagePath, cacheRoot, std::make_shared<FreeSpace>());
}

std::shared_ptr<ImageVolume> ImageVolume::open(const QString& imagePath, const QString& cacheRoot,
                                               std::shared_ptr<const FreeSpace> space)
{
    std::shared_ptr<ImageVolume> volume(new ImageVolume(imagePath));
    volume->m_fault = volume->openImage(cacheRoot, std::move(space));
    return volume;
}

ImageFault ImageVolume::openImage(const QString& cacheRoot, std::shared_ptr<const FreeSpace> space)
{
    if (!QFileInfo::exists(m_location))
        return ImageFault(ImageFault::Reason::NoSuchFile);
    CueSheet sheet;
    if (const ImageFault fault = openSectors(sheet); !fault.isNone())
        return fault;
    if (const ImageFault fault = readRootLsn(); !fault.isNone())
        return fault;
    std::unique_ptr<IsoFileSystem> fileSystem =
        m_medium == Medium::IsoImage ? IsoFileSystem::ofIso(m_sectors->descriptor())
                                     : IsoFileSystem::ofRaw(sheet, m_sectors->descriptor());
    if (!fileSystem)
        return ImageFault(ImageFault::Reason::FileSystemUnreadable);
    if (const ImageFault fault = takeRoot(*fileSystem); !fault.isNone())
        return fault;
    m_fileSystem = std::move(fileSystem);
    const QString dataPath = m_medium == Medium::IsoImage ? m_location : sheet.binPath();
    m_cache = std::make_unique<ExtractionCache>(cacheRoot, dataPath, std::move(space));
    return {};
}

ImageFault ImageVolume::openSectors(CueSheet& sheet)
{
    std::shared_ptr<ImageSectors> sectors;
    if (m_medium == Medium::IsoImage) {
        sectors = ImageSectors::ofIso(m_location);
    } else {
        // A raw image is read by its cue sheet: the one given, or the one beside a .bin that
        // names it.
        if (QFileInfo(m_location).suffix().compare(u"bin", Qt::CaseInsensitive) == 0) {
            const QString sheetPath = CueSheet::sheetBeside(m_location);
            if (sheetPath.isEmpty())
                return ImageFault(ImageFault::Reason::NoCueSheetBeside);
            m_imageFile = sheetPath;
        }
        sheet = CueSheet::read(m_imageFile);
        if (!sheet.fault().isNone())
            return sheet.fault();
        sectors = ImageSectors::ofBin(sheet);
    }
    if (!sectors->fault().isNone())
        return sectors->fault();
    m_sectors = sectors;
    return {};
}

ImageFault ImageVolume::readRootLsn()
{
    // The root folder's extent, from the primary volume descriptor's root record.
    unsigned char pvd[ImageSectors::sectorSize] = {};
    if (m_sectors->read(reinterpret_cast<char*>(pvd), sizeof pvd, 16 * ImageSectors::sectorSize) !=
        static_cast<qint64>(sizeof pvd))
        return ImageFault(ImageFault::Reason::VolumeDescriptorUnreadable);
    m_rootLsn = quint32(pvd[158]) | quint32(pvd[159]) << 8 | quint32(pvd[160]) << 16 |
                quint32(pvd[161]) << 24;
    if (m_rootLsn >= m_sectors->sectorCount())
        return ImageFault(ImageFault::Reason::RootBeyondEnd);
    return {};
}

ImageFault ImageVolume::takeRoot(const IsoFileSystem& fileSystem)
{
    // libiso9660 allocates a folder's size before it reads the folder, and the root's size comes
    // straight from the volume descriptor it chose (the Joliet one, if any): a root that claims
    // more than the image holds would have it ask for gigabytes. Every other folder is checked
    // when its parent is listed.
    const std::optional<IsoFileSystem::Record> root = fileSystem.root();
    if (!root || !m_sectors->holds(root->lsn, root->size))
        return ImageFault(ImageFault::Reason::RootBeyondEnd);
    // A real root folder holds kilobytes; the bound keeps the library from reading gigabytes
    // of a sparse image into memory as one folder.
    if (root->size > folderSizeLimit)
        return ImageFault(ImageFault::Reason::RootTooLarge, QString::number(folderSizeLimit));
    m_root.lsn = static_cast<quint32>(root->lsn);
    m_root.extentSize = root->size;
    return {};
}

QByteArray ImageVolume::libraryPath(const std::vector<Node>& chain)
{
    QByteArray path = "/";
    for (const Node& node : chain)
        path += node.stored + '/';
    return path;
}

const QList<ImageVolume::Node>& ImageVolume::children(const std::vector<Node>& chain) const
{
    const QByteArray path = libraryPath(chain);
    const auto cached = m_folders.constFind(path);
    if (cached != m_folders.constEnd())
        return *cached;
    const Node& folder = chain.empty() ? m_root : chain.back();
    QList<Node> nodes;
    if (isOpen() && isReachable(chain) && static_cast<int>(chain.size()) < depthLimit &&
        isSoundFolder(folder.lsn, folder.extentSize))
        nodes = readFolder(path, chain);
    return *m_folders.insert(path, nodes);
}

bool ImageVolume::isReachable(const std::vector<Node>& chain) const
{
    // libiso9660 finds a folder by walking the folders above it record by record, and its raw
    // image driver faults on a record it could not read (a Joliet name that is no UTF-16): below
    // a folder that holds one, no folder is asked for.
    bool reachable = true;
    QByteArray ancestor = "/";
    for (const Node& node : chain) {
        reachable = reachable && !m_foldersWithUnreadableRecords.contains(ancestor);
        ancestor += node.stored + '/';
    }
    return reachable;
}

QList<ImageVolume::Node> ImageVolume::readFolder(const QByteArray& path,
                                                 const std::vector<Node>& chain) const
{
    QList<Node> nodes;
    // libiso9660 finds a path's folders by their stored names, taking the first entry of a
    // name: once an entry has claimed its name, refused or not, no later one of that name is
    // listed, so that every folder it is asked to read is one checked here.
    QSet<QByteArray> claimed;
    const QList<std::optional<IsoFileSystem::Record>> records = m_fileSystem->list(path);
    for (const std::optional<IsoFileSystem::Record>& record : records) {
        // The raw image driver's listing keeps an empty place for a record it could not read.
        if (!record) {
            m_foldersWithUnreadableRecords.insert(path);
            continue;
        }
        if (claimed.contains(record->name))
            continue;
        claimed.insert(record->name);
        if (record->lsn < 0)
            continue;
        // The root of the tree whose names are read: Joliet's, if any.
        if (chain.empty() && record->name == ".")
            m_rootLsn = static_cast<quint32>(record->lsn);
        const std::optional<Node> node = nodeOf(*record, chain);
        // Two entries of one name (a damaged or hostile directory, or names that differ only in
        // their version): the first is the one a path reaches, so it alone is listed, and what
        // a listing names is what opening that name reads.
        if (node && std::none_of(nodes.cbegin(), nodes.cend(), [&node](const Node& other) {
                return other.entry.name == node->entry.name;
            }))
            nodes.append(*node);
    }
    return nodes;
}

std::optional<ImageVolume::Node> ImageVolume::nodeOf(const IsoFileSystem::Record& record,
                                                     const std::vector<Node>& chain) const
{
    const QString name = plainName(QString::fromUtf8(record.name));
    if (record.name == "." || record.name == ".." || !acceptableName(name) ||
        record.name.contains('/'))
        return std::nullopt;
    // Nothing may point past the image's end.
    if (!m_sectors->holds(record.lsn, record.size))
        return std::nullopt;
    const auto lsn = static_cast<quint32>(record.lsn);
    // A folder that is the root or one of the folders above: a loop.
    if (record.isFolder &&
        (lsn == m_rootLsn || std::any_of(chain.cbegin(), chain.cend(),
                                         [lsn](const Node& above) { return above.lsn == lsn; })))
        return std::nullopt;
    Node node;
    node.stored = record.name;
    node.lsn = lsn;
    node.entry.name = name;
    node.entry.kind = record.isFolder ? Kind::Folder : Kind::File;
    node.entry.size = record.isFolder ? 0 : record.size;
    node.extentSize = record.size;
    return node;
}

bool ImageVolume::isSoundFolder(quint32 lsn, qint64 size) const
{
    // The library holds a folder whole in memory: one that claims more than any real disc's
    // folder (a record may claim 4 GiB of a sparse image) lists empty.
    if (size > folderSizeLimit)
        return false;
    // The library reads the folder's whole sectors; so does the check.
    const qint64 bytes = ImageSectors::sectorsFor(size) * ImageSectors::sectorSize;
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
