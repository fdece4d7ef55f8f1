#include "disc/FolderVolume.h"

#include "disc/HostFile.h"

#include <QDir>
#include <QFileInfo>

FolderVolume::FolderVolume(const QString& rootFolder)
    : m_rootFolder(rootFolder)
{}

QString FolderVolume::nominalPath(const QStringList& components) const
{
    QString path = m_rootFolder;
    bool matching = true; // once a folder is missing, the rest stays as written
    for (const QString& part : components) {
        QString name = part;
        if (matching && !QFileInfo::exists(path + u'/' + part)) {
            const QStringList entries = QDir(path).entryList(QDir::AllEntries | QDir::Hidden |
                                                             QDir::System | QDir::NoDotAndDotDot);
            matching = false;
            for (const QString& entry : entries) {
                if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                    name = entry;
                    matching = true;
                    break;
                }
            }
        }
        path += u'/' + name;
    }
    return path;
}

QString FolderVolume::realPath(const QStringList& components, Contents) const
{
    const QString path = nominalPath(components);
    if (!staysOnDisc(path))
        return {};
    return path;
}

bool FolderVolume::staysOnDisc(const QString& hostPath) const
{
    // Every existing prefix is checked, not only the whole path: a route through a folder
    // outside the disc is refused even where it leads back in, since what lies outside the
    // disc can change under the program.
    const QString realRoot = QFileInfo(m_rootFolder).canonicalFilePath();
    if (realRoot.isEmpty())
        return false;
    const auto inside = [&realRoot](const QString& real) {
        return real == realRoot || realRoot == u"/" || real.startsWith(realRoot + u'/');
    };
    if (hostPath.size() <= m_rootFolder.size())
        return true; // the root itself
    qsizetype end = m_rootFolder.size();
    while (end < hostPath.size()) {
        end = hostPath.indexOf(u'/', end + 1);
        if (end < 0)
            end = hostPath.size();
        const QFileInfo info(hostPath.left(end));
        if (!info.isSymLink() && !info.exists())
            return true; // the rest is missing as written and leads nowhere
        // Empty for a dangling link or a loop, which are refused too: what they name outside
        // the disc could appear after this check.
        const QString real = info.canonicalFilePath();
        if (real.isEmpty() || !inside(real))
            return false;
    }
    return true;
}

DiscVolume::Entry FolderVolume::stat(const QStringList& components) const
{
    const QString path = realPath(components, Contents::EntryOnly);
    Entry entry;
    if (path.isEmpty())
        return entry;
    const QFileInfo info(path);
    entry.name = components.isEmpty() ? QString() : info.fileName();
    if (info.isDir())
        entry.kind = Kind::Folder;
    else if (info.isFile()) {
        entry.kind = Kind::File;
        entry.size = info.size();
    }
    return entry;
}

QList<DiscVolume::Entry> FolderVolume::list(const QStringList& folder) const
{
    QList<Entry> entries;
    const QString path = realPath(folder, Contents::EntryOnly);
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return entries;
    const QStringList names = QDir(path).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        Entry entry = stat(folder + QStringList{name});
        if (entry.kind != Kind::Missing)
            entries.append(entry);
    }
    return entries;
}

std::unique_ptr<DiscFile> FolderVolume::open(const QStringList& file) const
{
    const QString path = realPath(file, Contents::EntryOnly);
    if (path.isEmpty())
        return nullptr;
    return HostFile::open(path);
}
