#pragma once

#include "collection/SearchHit.h"
#include "ui/CollectionQuery.h"

#include <QWidget>

class CollectionIndex;
class HitListModel;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class QTreeView;

// The window of a collection of discs: a search line that finds as you type, the platform boxes
// and a choice of category, the hits and their count. Enter or a double click on a hit tells
// which one was chosen; opening it on its disc is the caller's business.
class CollectionWindow : public QWidget
{
    Q_OBJECT

public:
    // Hits listed at most; the count says how many there are.
    static constexpr int pageSize = 200;
    // Hits counted at most: a text that thousands of entries hold is told as "more than", so
    // that counting never holds up the next key.
    static constexpr int countedAtMost = 1000;

    CollectionWindow(CollectionIndex& index, const QString& collectionFolder,
                     QWidget* parent = nullptr);

    CollectionQuery query() const { return m_query; }

    // Searches again, for an index that has changed.
    void refresh();

    // The status line while the index is brought up to date: a bar of the discs looked at,
    // and the button that asks for it greyed out; then a line of what the run found.
    void showIndexingProgress(int done, int found);
    void showIndexingEnded(const QString& outcome, const QString& details = QString());

Q_SIGNALS:
    void hitChosen(const SearchHit& hit);
    void reindexRequested();
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void readControls();
    void search();
    void showCount();
    void chooseCurrent();

    CollectionIndex& m_index;
    CollectionQuery m_query;
    HitListModel* m_hits = nullptr;
    QLineEdit* m_searchLine = nullptr;
    QCheckBox* m_dos = nullptr;
    QCheckBox* m_windows = nullptr;
    QCheckBox* m_windows95 = nullptr;
    QComboBox* m_choice = nullptr;
    QTreeView* m_hitList = nullptr;
    QLabel* m_count = nullptr;
    QProgressBar* m_indexProgress = nullptr;
    QLabel* m_indexStatus = nullptr;
    QPushButton* m_reindex = nullptr;
    // The count may take longer than the first page: it follows once the page is shown.
    QTimer* m_countTimer = nullptr;
};
