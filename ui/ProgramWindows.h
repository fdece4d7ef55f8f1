#pragma once

#include "collection/CollectionIndexer.h"
#include "collection/IndexLocation.h"
#include "collection/SearchHit.h"
#include "ui/Environment.h"
#include "ui/MainWindow.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class BackgroundIndexing;
class CollectionIndex;
class CollectionWindow;
class DiscWindows;
class QWidget;

// The program's windows: one disc's, a collection's, or both when a collection's hit was
// opened on its disc. A disc started on its own ends the program with its main window; while
// a collection's window is open, the program ends with that one and a disc's main window
// closes by itself.
//
// A second start hands its disc or collection over, and it replaces the one shown here. A disc
// that cannot be opened leaves the one before in place.
class ProgramWindows : public QObject
{
    Q_OBJECT

public:
    // What the windows need of the world outside, handed in so that tests can stand in.
    struct Services
    {
        // The disc, its drive letter and catalog, for a disc folder or image of a collection.
        std::function<Environment(const QString& discPath)> environmentOf;
        CollectionIndexer::DiscReader readDisc;
        IndexLocation indexes;
    };

    explicit ProgramWindows(const Services& services, QObject* parent = nullptr);
    ~ProgramWindows() override;

    // A disc's windows whose catalog the caller opens (the start runs the single-instance
    // hand-over in between). Replaces those of the disc before.
    DiscWindows& makeDiscWindows(const Environment& environment);
    // Opens a disc's windows and its catalog; false, and the disc before stays, when the
    // catalog cannot be opened.
    bool openDisc(const Environment& environment);
    // Opens a collection's window in place of the one before and brings its index up to date
    // in the background; false, after saying why, when its index cannot be opened.
    bool openCollection(const QString& folder);
    // Opens a hit on its disc, with that entry current.
    void openHit(const SearchHit& hit);

    MainWindow* mainWindow() const;
    CollectionWindow* collectionWindow() const { return m_collectionWindow.get(); }
    // The window a second start brings forward: the one opened or brought up last while it is
    // shown, else the disc's while it is shown, else the collection's.
    QWidget* frontWindow() const;
    // The collection's index, run in the background; null without a collection.
    BackgroundIndexing* indexing() const { return m_indexing.get(); }

Q_SIGNALS:
    // A collection's hit was opened, and whether its entry was found on the disc.
    void hitOpened(bool found);

private:
    MainWindow::CloseAction discCloseAction() const;
    // Takes over a disc's windows in place of those before.
    void adopt(std::unique_ptr<DiscWindows> disc);
    void closeCollection();
    // Shows, raises and activates the window, and makes it the front window.
    void bringUp(QWidget& window);
    void discClosed(MainWindow* window);
    void reindex();
    void showIndexingEnded(const CollectionIndexer::Summary& summary);

    Services m_services;
    std::unique_ptr<DiscWindows> m_disc;
    QString m_collectionFolder;
    std::unique_ptr<CollectionIndex> m_index;
    std::unique_ptr<CollectionWindow> m_collectionWindow;
    std::unique_ptr<BackgroundIndexing> m_indexing;
    QPointer<QWidget> m_broughtUp;
};
