#pragma once

#include "disc/DiscVolume.h"

// A disc mounted at a folder (or the folder a copy of the program runs from). A component
// that does not exist as written is matched ignoring letter case, so discs mounted with
// upper-case names work. Symbolic links are followed only while they stay on the disc: an
// entry whose real location (or a dangling link's) lies outside the folder's real root is
// missing to everyone who reaches it.
class FolderVolume : public DiscVolume
{
public:
    explicit FolderVolume(const QString& rootFolder);

    QString location() const override { return m_rootFolder; }
    Medium medium() const override { return Medium::Folder; }
    QString imageFile() const override { return {}; }
    QString errorString() const override { return {}; }
    QString translatedErrorString() const override { return {}; }
    Entry stat(const QStringList& components) const override;
    QList<Entry> list(const QStringList& folder) const override;
    std::unique_ptr<DiscFile> open(const QStringList& file) const override;
    // The entry in place: nothing is copied, whatever `contents` asks for.
    QString realPath(const QStringList& components, Contents contents) const override;
    QString nominalPath(const QStringList& components) const override;

private:
    bool staysOnDisc(const QString& hostPath) const;

    QString m_rootFolder;
};
