/*
 * Walks a folder tree depth first and hands each disc to a callback together with a stamp made
 * from file metadata alone. Each folder is first searched for a catalog, which makes the folder
 * itself the disc; otherwise its entries are offered as images or walked in turn. Links are
 * resolved by followInside() before anything else looks at an entry. The folders walked, the
 * reasons and the stop flag stay in the object and are not reset, so each walk needs a new object.
 */
#include "collection/CollectionScan.h"

#include "platform/FileIdentity.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

DiscStamp stampOf(const FileIdentity& file)
{
    return {file.size, file.modifiedNanoseconds, file.inode};
}

bool hasSuffix(const QString& name, QLatin1String suffix)
{
    return name.endsWith(suffix, Qt::CaseInsensitive);
}

} // namespace

// Discs are reported under the path as given, made absolute; the canonical path, with links
// resolved, serves only to judge where links lead.
CollectionScan::CollectionScan(const QString& folder)
    : m_folder(QDir::cleanPath(QDir(folder).absolutePath()))
    , m_canonicalFolder(QFileInfo(folder).canonicalFilePath())
{}

bool CollectionScan::isCatalogName(const QString& fileName)
{
    return fileName.compare(QLatin1String("programm.dbf"), Qt::CaseInsensitive) == 0;
}

void CollectionScan::run(const std::function<void(const FoundDisc&)>& found)
{
    const std::optional<FileIdentity> root =
        FileIdentity::of(m_folder, FileIdentity::Links::Follow);
    if (!root || root->kind != FileIdentity::Kind::Folder) {
        m_passedOver.push_back({m_folder, QStringLiteral("no folder")});
        return;
    }
    // The root counts as walked from the start, so a link back to it is passed over. The device
    // belongs to the key because inode numbers repeat across file systems.
    m_walked.insert({root->device, root->inode});
    walk(m_folder, found);
}

bool CollectionScan::holdsDisc()
{
    bool holds = false;
    run([this, &holds](const FoundDisc&) {
        holds = true;
        // walk() checks this flag before each entry, so the folders further up end as well.
        m_stopped = true;
    });
    return holds;
}

std::optional<FileIdentity> CollectionScan::followInside(const QString& path)
{
    const std::optional<FileIdentity> entry = FileIdentity::of(path, FileIdentity::Links::Keep);
    if (!entry)
        return std::nullopt;
    if (entry->kind != FileIdentity::Kind::SymbolicLink)
        return entry;
    const QString target = QFileInfo(path).canonicalFilePath();
    if (target.isEmpty()) {
        m_passedOver.push_back({path, QStringLiteral("a link that leads nowhere")});
        return std::nullopt;
    }
    // The slash keeps a sibling out: with the collection at /data/discs, a target in /data/discs2
    // does not match.
    if (target != m_canonicalFolder && !target.startsWith(m_canonicalFolder + u'/')) {
        m_passedOver.push_back(
            {path, QStringLiteral("a link out of the collection, to %1").arg(target)});
        return std::nullopt;
    }
    return FileIdentity::of(path, FileIdentity::Links::Follow);
}

void CollectionScan::offerFile(const QString& path, const FileIdentity& file,
                               const std::function<void(const FoundDisc&)>& found)
{
    const QString name = QFileInfo(path).fileName();
    if (hasSuffix(name, QLatin1String(".iso"))) {
        found({path, stampOf(file)});
    } else if (hasSuffix(name, QLatin1String(".cue"))) {
        // The track's data changes without its sheet: the .bin of the same name counts too.
        DiscStamp stamp = stampOf(file);
        // Drops the four characters of ".cue", in whatever case they are written.
        const QString base = path.left(path.size() - 4);
        for (const QString& suffix : {QStringLiteral(".bin"), QStringLiteral(".BIN")}) {
            if (const auto bin = FileIdentity::of(base + suffix, FileIdentity::Links::Follow)) {
                // A sheet of 100 bytes with a track of 5000 gets size 5100 and the later of the
                // two times; the inode stays the sheet's.
                stamp.size += bin->size;
                stamp.modifiedNanoseconds =
                    std::max(stamp.modifiedNanoseconds, bin->modifiedNanoseconds);
                // One track file is enough: where case is ignored, both suffixes name the same
                // file, which would be counted twice.
                break;
            }
        }
        found({path, stamp});
    }
}

void CollectionScan::walk(const QString& folder, const std::function<void(const FoundDisc&)>& found)
{
    const QDir dir(folder);
    // Listing the names needs the read permission, reaching the entries behind them the execute
    // permission.
    if (!QFileInfo(folder).isReadable() || !QFileInfo(folder).isExecutable()) {
        m_passedOver.push_back({folder, QStringLiteral("a folder that cannot be read")});
        return;
    }
    // System makes Qt list broken links too, so that followInside() can report them.
    QStringList names = dir.entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names) {
        if (!isCatalogName(name))
            continue;
        const auto catalog = followInside(dir.filePath(name));
        if (catalog && catalog->kind == FileIdentity::Kind::RegularFile) {
            // The stamp is the catalog file's, so changes to other files in the folder do not
            // cause a new reading.
            found({folder, stampOf(*catalog)});
            return;
        }
    }
    for (const QString& name : names) {
        if (m_stopped)
            return;
        const QString path = dir.filePath(name);
        const std::optional<FileIdentity> entry = followInside(path);
        if (!entry)
            continue;
        if (entry->kind == FileIdentity::Kind::RegularFile) {
            offerFile(path, *entry, found);
        } else if (entry->kind == FileIdentity::Kind::Folder) {
            // The first path in name order wins: with a link "a" to the folder "b" beside it, "a"
            // is walked and "b" is passed over.
            if (m_walked.contains({entry->device, entry->inode})) {
                m_passedOver.push_back({path, QStringLiteral("a link to a folder walked already")});
                continue;
            }
            // Entered before the descent, so that a link inside the folder back to it ends there.
            m_walked.insert({entry->device, entry->inode});
            walk(path, found);
        }
    }
}
