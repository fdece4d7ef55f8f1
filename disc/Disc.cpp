/*
 * Translates paths with a drive letter into lists of components and passes these to the volume
 * behind the disc. The lookups go through components() first, so a path on another drive yields an
 * empty string, nullptr or false without the volume being asked. Copies of a Disc share one
 * constant volume.
 */
#include "disc/Disc.h"

#include "disc/DiscFile.h"
#include "disc/FolderVolume.h"

#include <QFileInfo>
#include <QStringList>

Disc::Disc(const QString& driveLetter, const QString& folder)
    : m_driveLetter(driveLetter)
    , m_volume(std::make_shared<FolderVolume>(folder))
{}

Disc::Disc(const QString& driveLetter, std::shared_ptr<const DiscVolume> volume)
    : m_driveLetter(driveLetter)
    , m_volume(std::move(volume))
{}

Disc Disc::ofExecutable(const QString& executablePath)
{
    // An empty path gives an empty drive letter, and components() then refuses every path.
    return Disc(executablePath.left(1), QFileInfo(executablePath).absolutePath());
}

bool Disc::components(const QString& discPath, QStringList& into) const
{
    // The size test must precede at(1). "E:" alone passes and gives an empty list, the root.
    if (m_driveLetter.isEmpty() || discPath.size() < 2 || discPath.at(1) != u':' ||
        discPath.left(1).compare(m_driveLetter, Qt::CaseInsensitive) != 0)
        return false;

    into.clear();
    // The old system takes '/' as a separator too; a '/' kept inside a component would let
    // ".." climb out of the disc and defeat the per-component case matching.
    const QStringList parts = discPath.mid(2).replace(u'/', u'\\').split(u'\\', Qt::SkipEmptyParts);
    for (const QString& component : parts) {
        if (component == u".")
            continue;
        if (component == u"..") {
            // At the root ".." is dropped, so "E:\..\A\B\..\C" gives A and C.
            if (!into.isEmpty())
                into.removeLast();
            continue;
        }
        into.append(component);
    }
    return true;
}

QString Disc::nominalHostPath(const QString& discPath) const
{
    QStringList parts;
    if (!components(discPath, parts))
        return {};
    return m_volume->nominalPath(parts);
}

QString Disc::hostPath(const QString& discPath) const
{
    return realPath(discPath, DiscVolume::Contents::EntryOnly);
}

QString Disc::realPath(const QString& discPath, DiscVolume::Contents contents) const
{
    QStringList parts;
    if (!components(discPath, parts))
        return {};
    return m_volume->realPath(parts, contents);
}

bool Disc::fileExists(const QString& discPath) const
{
    QStringList parts;
    return components(discPath, parts) && m_volume->stat(parts).kind == DiscVolume::Kind::File;
}

std::unique_ptr<DiscFile> Disc::openFile(const QString& discPath) const
{
    QStringList parts;
    if (!components(discPath, parts))
        return nullptr;
    return m_volume->open(parts);
}

bool Disc::readFile(const QString& discPath, qint64 maxBytes, QByteArray& into) const
{
    QStringList parts;
    return components(discPath, parts) && m_volume->readFile(parts, maxBytes, into);
}

bool Disc::needsCopy(const QString& discPath, DiscVolume::Contents contents) const
{
    QStringList parts;
    return components(discPath, parts) && m_volume->needsCopy(parts, contents);
}
