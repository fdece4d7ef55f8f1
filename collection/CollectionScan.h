#pragma once

#include "collection/FoundDisc.h"

#include <QSet>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

struct FileIdentity;

// Walks a collection's folder for discs: every .iso, every .cue (the .bin beside it is no disc
// of its own), and every folder holding a catalog, which is not walked further. It reads no
// disc and writes nothing. A link is followed only to a place inside the collection, and a
// folder is walked once however many links lead to it; whatever is passed over is told with
// its reason.
class CollectionScan
{
public:
    struct PassedOver
    {
        QString path;
        QString reason;
    };

    explicit CollectionScan(const QString& folder);

    // Calls `found` for each disc, in the order of names folder by folder.
    void run(const std::function<void(const FoundDisc&)>& found);
    const std::vector<PassedOver>& passedOver() const { return m_passedOver; }
    // Whether the folder holds a disc anywhere; the walk ends at the first one found.
    bool holdsDisc();

    static bool isCatalogName(const QString& fileName);

private:
    void walk(const QString& folder, const std::function<void(const FoundDisc&)>& found);
    // The identity a directory entry stands for, links followed; nothing when it is passed over.
    std::optional<FileIdentity> followInside(const QString& path);
    void offerFile(const QString& path, const FileIdentity& file,
                   const std::function<void(const FoundDisc&)>& found);

    QString m_folder;
    QString m_canonicalFolder;
    QSet<std::pair<quint64, quint64>> m_walked;
    std::vector<PassedOver> m_passedOver;
    bool m_stopped = false;
};
