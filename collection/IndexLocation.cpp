/*
 * Derives the path of a collection's index file from the collection's folder and lists the index
 * files present.
 */
#include "collection/IndexLocation.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

IndexLocation::IndexLocation(const QString& cacheHome)
    : m_cacheHome(cacheHome)
{}

IndexLocation IndexLocation::ofUser()
{
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    // A relative value would make the location depend on the working directory.
    if (cache.isEmpty() || !QDir::isAbsolutePath(cache))
        cache = QDir::homePath() + QStringLiteral("/.cache");
    return IndexLocation(cache);
}

QString IndexLocation::folder() const
{
    return m_cacheHome + QStringLiteral("/veltrana/collections");
}

QString IndexLocation::indexOf(const QString& collectionFolder) const
{
    const QString canonical = QFileInfo(collectionFolder).canonicalFilePath();
    // Resolving links gives one folder the same index whichever link it is reached by; a folder
    // that does not exist has no canonical path and keeps its cleaned absolute one.
    const QString path =
        canonical.isEmpty() ? QDir::cleanPath(QDir(collectionFolder).absolutePath()) : canonical;
    const QByteArray digest =
        QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    QString name = QFileInfo(path).fileName();
    // The path "/" has no file name, so its index is named "root-" and 16 hex digits.
    if (name.isEmpty())
        name = QStringLiteral("root");
    return folder() + u'/' + name + u'-' + QString::fromLatin1(digest) + QStringLiteral(".sqlite");
}

QStringList IndexLocation::indexes() const
{
    const QDir dir(folder());
    QStringList paths;
    for (const QString& name : dir.entryList({QStringLiteral("*.sqlite")}, QDir::Files, QDir::Name))
        paths.append(dir.filePath(name));
    return paths;
}
