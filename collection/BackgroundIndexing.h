#pragma once

#include "collection/CollectionIndexer.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <thread>

// Brings a collection's index up to date on a thread of its own, with a connection of its
// own, while the window that searches the index stays usable: SQLite's write-ahead log lets
// the window read what was committed before. What the run finds is told on the thread that
// owns this object.
class BackgroundIndexing : public QObject
{
    Q_OBJECT

public:
    BackgroundIndexing(const QString& indexPath, const CollectionIndexer::DiscReader& reader,
                       QObject* parent = nullptr);
    // Stops a run after the disc it reads and waits for it; what it did is rolled back.
    ~BackgroundIndexing() override;

    // Does nothing while a run is under way.
    void start(const QString& collectionFolder);
    bool isRunning() const { return !m_ended; }

Q_SIGNALS:
    void progressed(const CollectionIndexer::Progress& progress);
    void finished(const CollectionIndexer::Summary& summary);
    // Another run (the catalog tool's, another window's) holds the index: this one gives up
    // rather than keep the window's work waiting.
    void foundBusy();
    void failed(const QString& reason);

private:
    void run(const QString& collectionFolder);
    void join();

    QString m_indexPath;
    CollectionIndexer::DiscReader m_reader;
    std::thread m_thread;
    std::atomic<bool> m_stopping = false;
    bool m_ended = true;
};
