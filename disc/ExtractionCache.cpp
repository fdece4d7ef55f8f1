#include "disc/ExtractionCache.h"

#include "disc/DiscFile.h"
#include "platform/FreeSpace.h"
#include "platform/RegularFileReader.h"
#include "platform/TreeRemoval.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const QString originName = QStringLiteral("origin");
const QString treeName = QStringLiteral("tree");
const QString completeName = QStringLiteral("complete");

// A folder of ours: made with 0700 when missing, and then a real folder of this user with no
// access for others.
bool ownFolder(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    if (mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info = {};
    if (lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid())
        return false;
    if ((info.st_mode & 0077) != 0 && chmod(native.constData(), 0700) != 0)
        return false;
    return true;
}

QString completeMarker(const QStringList& folder)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(folder.join(u'/').toUtf8(), QCryptographicHash::Sha1).toHex());
}

} // namespace

ExtractionCache::ExtractionCache(const QString& root, const QString& imagePath,
                                 std::shared_ptr<const FreeSpace> space)
    : m_root(root)
    , m_imagePath(QFileInfo(imagePath).absoluteFilePath())
    , m_key(identityKey(imagePath))
    , m_space(std::move(space))
{
    m_folder = m_root + u'/' + m_key;
}

ExtractionCache::~ExtractionCache() = default;

qint64 ExtractionCache::availableBytes() const
{
    return m_space ? m_space->availableBytes(m_root) : -1;
}

QString ExtractionCache::defaultRoot()
{
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty() || !QDir::isAbsolutePath(cache))
        cache = QDir::homePath() + QStringLiteral("/.cache");
    return cache + QStringLiteral("/veltrana/images");
}

QString ExtractionCache::identityKey(const QString& path)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    const QByteArray identity = QByteArray::number(static_cast<qulonglong>(info.st_dev)) + ':' +
                                QByteArray::number(static_cast<qulonglong>(info.st_ino)) + ':' +
                                QByteArray::number(static_cast<qlonglong>(info.st_size)) + ':' +
                                QByteArray::number(static_cast<qlonglong>(info.st_mtim.tv_sec)) +
                                '.' +
                                QByteArray::number(static_cast<qlonglong>(info.st_mtim.tv_nsec));
    return QString::fromLatin1(
        QCryptographicHash::hash(identity, QCryptographicHash::Sha256).toHex().left(32));
}

bool ExtractionCache::prepare()
{
    if (m_prepared)
        return true;
    if (m_key.isEmpty())
        return false;
    // The folders above the root are made closed to others where they are missing, and left
    // as they are where they exist; the root and everything below it are ours alone.
    QStringList missing;
    for (QString above = QFileInfo(m_root).path(); !QFileInfo::exists(above);
         above = QFileInfo(above).path())
        missing.prepend(above);
    for (const QString& folder : std::as_const(missing)) {
        if (mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    if (!ownFolder(m_root))
        return false;

    // The folders of images that are gone or have changed since they were extracted.
    const QStringList keys =
        QDir(m_root).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& key : keys) {
        if (key == m_key)
            continue;
        // Read without waiting: a FIFO in the origin's place must not hold the program.
        const RegularFileReader::Contents origin =
            RegularFileReader(4096).read(m_root + u'/' + key + u'/' + originName);
        const QString image = origin.status == RegularFileReader::Status::Read
                                  ? QString::fromUtf8(origin.data)
                                  : QString();
        if (!image.isEmpty() && identityKey(image) == key)
            continue; // another image that is still there
        // Never QDir::removeRecursively(): it follows a link in the key's place and empties
        // whatever folder it leads to.
        TreeRemoval::remove(m_root + u'/' + key);
    }

    if (!ownFolder(m_folder) || !ownFolder(m_folder + u'/' + treeName) ||
        !ownFolder(m_folder + u'/' + completeName))
        return false;
    QSaveFile origin(m_folder + u'/' + originName);
    if (!origin.open(QIODevice::WriteOnly) || origin.write(m_imagePath.toUtf8()) < 0 ||
        !origin.commit())
        return false;
    m_prepared = true;
    return true;
}

QString ExtractionCache::pathOf(const QStringList& names) const
{
    QString path = m_folder + u'/' + treeName;
    for (const QString& name : names)
        path += u'/' + name;
    return path;
}

bool ExtractionCache::makeFolder(const QStringList& names) const
{
    if (!m_prepared)
        return false;
    QString path = m_folder + u'/' + treeName;
    for (const QString& name : names) {
        path += u'/' + name;
        if (!ownFolder(path))
            return false;
    }
    return true;
}

bool ExtractionCache::holdsFile(const QStringList& names, qint64 size) const
{
    const QFileInfo info(pathOf(names));
    return !info.isSymLink() && info.isFile() && info.size() == size;
}

bool ExtractionCache::writeFile(const QStringList& names, DiscFile& file)
{
    if (!m_prepared || names.isEmpty() || !makeFolder(names.mid(0, names.size() - 1)))
        return false;
    const QString path = pathOf(names);
    if (holdsFile(names, file.size()))
        return true;
    QFile::remove(path); // a read-only leftover of another size
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    std::vector<char> buffer(1 << 20);
    qint64 done = 0;
    while (done < file.size()) {
        const qint64 n = file.read(buffer.data(), static_cast<qint64>(buffer.size()), done);
        if (n <= 0 || out.write(buffer.data(), n) != n)
            return false; // the temporary file goes with `out`
        done += n;
    }
    // Read-only; executable as on a mounted ISO 9660 disc, where the starter decides by the
    // file's first bytes whether it runs here.
    if (!out.commit() ||
        !QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner))
        return false;
    ++m_extractedFiles;
    return true;
}

bool ExtractionCache::linkFile(const QStringList& names, const QStringList& copied) const
{
    if (!m_prepared || names.isEmpty() || !makeFolder(names.mid(0, names.size() - 1)))
        return false;
    const QString path = pathOf(names);
    QFile::remove(path); // a leftover of another size
    return ::link(QFile::encodeName(pathOf(copied)).constData(),
                  QFile::encodeName(path).constData()) == 0;
}

bool ExtractionCache::discard(const QStringList& folder) const
{
    if (!m_prepared)
        return false;
    if (!folder.isEmpty())
        return TreeRemoval::remove(pathOf(folder));
    const QString tree = pathOf({});
    return TreeRemoval::remove(tree) && ownFolder(tree);
}

bool ExtractionCache::isComplete(const QStringList& folder) const
{
    return m_prepared &&
           QFileInfo::exists(m_folder + u'/' + completeName + u'/' + completeMarker(folder));
}

void ExtractionCache::markComplete(const QStringList& folder) const
{
    QFile marker(m_folder + u'/' + completeName + u'/' + completeMarker(folder));
    if (marker.open(QIODevice::WriteOnly))
        marker.close();
}
