/*
 * Serves search hits to a table view from one vector, which setHits replaces as a whole. Counts,
 * cell texts and headings are worked out on demand, with the order of the Column enumeration
 * fixing the columns.
 */
#include "ui/HitListModel.h"

#include "collection/EntryLabels.h"

#include <QDir>

HitListModel::HitListModel(const QString& collectionFolder, QObject* parent)
    : QAbstractTableModel(parent)
    , m_collectionFolder(collectionFolder)
{}

void HitListModel::setHits(std::vector<SearchHit> hits)
{
    // The swap lies between the two reset calls so that views drop their old indexes; references
    // got from hitAt are invalid afterwards.
    beginResetModel();
    m_hits = std::move(hits);
    endResetModel();
}

int HitListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_hits.size());
}

int HitListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant HitListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    const SearchHit& hit = hitAt(index.row());
    switch (index.column()) {
    case Name:
        return hit.entry.name;
    case Version:
        return hit.entry.version;
    case Author:
        return hit.entry.author;
    case Platform:
        return EntryLabels::platform(hit.entry.platform);
    case Category:
        return EntryLabels::category(hit.entry.category);
    case Disc:
        // With the collection at /cds, /cds/a/b.iso is displayed as a/b.iso and its tool tip gives
        // the full path.
        return role == Qt::ToolTipRole ? hit.discPath
                                       : QDir(m_collectionFolder).relativeFilePath(hit.discPath);
    default:
        return {};
    }
}

QVariant HitListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headings stay empty; the base class would number them.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Name:
        return tr("Name");
    case Version:
        return tr("Version");
    case Author:
        return tr("Autor");
    case Platform:
        return tr("System");
    case Category:
        return tr("Kategorie");
    case Disc:
        return tr("CD");
    default:
        return {};
    }
}
