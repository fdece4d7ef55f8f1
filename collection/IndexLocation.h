#pragma once

#include <QString>
#include <QStringList>

// Where collections' indexes live: one file per collection folder in the user's cache
// ($XDG_CACHE_HOME/veltrana/collections), never beside the discs, which may be read-only or
// shared. The file is named after the folder's name and a digest of its full path, so that
// two collections of the same name do not meet.
class IndexLocation
{
public:
    explicit IndexLocation(const QString& cacheHome);
    // $XDG_CACHE_HOME when it is an absolute path, ~/.cache otherwise.
    static IndexLocation ofUser();

    QString folder() const;
    QString indexOf(const QString& collectionFolder) const;
    // Every collection's index there is.
    QStringList indexes() const;

private:
    QString m_cacheHome;
};
