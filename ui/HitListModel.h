#pragma once

#include "collection/SearchHit.h"

#include <QAbstractTableModel>
#include <QString>

#include <vector>

// The hits of a collection search as the collection window lists them: name, version, author,
// platform, category and disc, one row a hit, in the search's order.
class HitListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Name, Version, Author, Platform, Category, Disc, ColumnCount };

    // Discs are shown by their path below the collection's folder.
    explicit HitListModel(const QString& collectionFolder, QObject* parent = nullptr);

    void setHits(std::vector<SearchHit> hits);
    const SearchHit& hitAt(int row) const { return m_hits.at(static_cast<size_t>(row)); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QString m_collectionFolder;
    std::vector<SearchHit> m_hits;
};
