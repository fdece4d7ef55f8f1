#include "collection/BackgroundIndexing.h"

#include "collection/CollectionIndex.h"

#include <QMetaObject>

#include <exception>

namespace {
// Thrown out of the indexer's callbacks to end a run; its update is rolled back on the way.
struct Stopped
{};
// Thrown out of the wait for another run that holds the index.
struct Busy
{};
} // namespace

BackgroundIndexing::BackgroundIndexing(const QString& indexPath,
                                       const CollectionIndexer::DiscReader& reader, QObject* parent)
    : QObject(parent)
    , m_indexPath(indexPath)
    , m_reader(reader)
{}

BackgroundIndexing::~BackgroundIndexing()
{
    m_stopping = true;
    join();
}

void BackgroundIndexing::join()
{
    if (m_thread.joinable())
        m_thread.join();
}

void BackgroundIndexing::start(const QString& collectionFolder)
{
    if (isRunning())
        return;
    join(); // the last run's thread has ended; only its handle is left
    m_ended = false;
    m_stopping = false;
    m_thread = std::thread([this, collectionFolder] { run(collectionFolder); });
}

void BackgroundIndexing::run(const QString& collectionFolder)
{
    // Every report goes to this object's thread, where the signals are emitted; one that
    // arrives after the object is gone is dropped with it.
    const auto report = [this](auto emitter) {
        QMetaObject::invokeMethod(this, emitter, Qt::QueuedConnection);
    };
    try {
        CollectionIndex index(m_indexPath);
        CollectionIndexer indexer(index, m_reader);
        const CollectionIndexer::Summary summary = indexer.run(
            collectionFolder,
            [&](const CollectionIndexer::Progress& progress) {
                if (m_stopping)
                    throw Stopped();
                report([this, progress] { Q_EMIT progressed(progress); });
            },
            [] { throw Busy(); });
        report([this, summary] {
            m_ended = true;
            Q_EMIT finished(summary);
        });
    } catch (const Stopped&) {
        report([this] { m_ended = true; });
    } catch (const Busy&) {
        report([this] {
            m_ended = true;
            Q_EMIT foundBusy();
        });
    } catch (const std::exception& error) {
        const QString reason = QString::fromUtf8(error.what());
        report([this, reason] {
            m_ended = true;
            Q_EMIT failed(reason);
        });
    }
}
