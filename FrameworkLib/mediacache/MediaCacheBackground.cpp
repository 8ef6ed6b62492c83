#include "MediaCache.h"

#include "BFThreadPool.h"
#include "DiskCache.h"
#include "DiskPrecachingThread.h"
#include "ImageMediaItem.h"
#include "MediaCacheActiveItems.h"
#include "PrePostReadCache.h"
#include "PruneCache.h"
#include "SlowCompressorThread.h"

// The cache's background workers: the pruner (a pooled worker), the slow
// compressor and the disk precaching thread. All of them are stopped and
// joined before the cache releases its lanes.

namespace {

const QString kPrunerName = QStringLiteral("MediaCachePruner");

// A run that has not ended by then is stuck; the cache is going anyway.
constexpr int kJoinLimitMs = 60000;

}  // namespace

void MediaCache::startBackgroundWorkers()
{
    const auto order = [this] { return preCacheOrder(); };
    const auto brush = [] { return MediaCacheActiveItems::brushToolActive(); };
    m_pruner = std::make_unique<PruneCache>(cacheBudget(order, brush));
    BFThreadPool::instance()->addThread(kPrunerName, m_pruner.get(), QStringLiteral("MediaCache"));

    m_slowCompressor = std::make_unique<SlowCompressorThread>(cacheBudget(order, brush));
    connect(&m_compressTimer, &QTimer::timeout, this, &MediaCache::startSlowCompressor);

    // Without a disk cache there is nothing to precache to.
    if (DiskCache* disk = connectedDiskCache()) {
        m_diskPrecacher = std::make_unique<DiskPrecachingThread>(this, disk);
        connect(m_diskPrecacher.get(), &QThread::finished, this, &MediaCache::diskCachingThreadDone);
        // Disk work held back for the disk pruner goes on once it is done.
        connect(disk, &DiskCache::doneWithDiskCAchePrunning, this, &MediaCache::ProcessQueue, Qt::QueuedConnection);
    }
    m_diskListStale = true;
}

void MediaCache::stopBackgroundWorkers()
{
    m_compressTimer.stop();
    if (m_slowCompressor) {
        m_slowCompressor->requestStop();
        m_slowCompressor->wait();
    }
    if (m_diskPrecacher) {
        m_diskPrecacher->abort();
        m_diskPrecacher->wait();
        // Its finished signal must not reach a cache that is going.
        disconnect(m_diskPrecacher.get(), nullptr, this, nullptr);
    }
    if (m_pruner) {
        m_pruner->requestAbort();
        if (!m_pruner->waitUntilDone(kJoinLimitMs)) {
            // Never delete a worker that may still run: leave it behind.
            qWarning("MediaCache: the pruner did not stop in time");
            (void)m_pruner.release();
        } else {
            deleteWorker(m_pruner.release());
        }
    }
    m_slowCompressor.reset();
    m_diskPrecacher.reset();
}

QList<int> MediaCache::waitsOfBackgroundWork(const DualFolderLockData&)
{
    // The lock's folders are already in the lock server's tables: a run on
    // an item in them is stopped and the lock waits for its end (0).
    if (!m_diskPrecacher || !m_diskPrecacher->isRunning())
        return {};
    const std::shared_ptr<ImageMediaItem> item = m_diskPrecacher->item();
    if (!item || item->id().isNull() || isFolderFree(*item))
        return {};
    m_diskPrecacher->abort();
    return {0};
}

void MediaCache::launchCachePrune()
{
    if (!m_pruner || m_ramCacheBytes <= 0 || !m_pruner->claimLaunch())
        return;
    BFThreadPool* pool = BFThreadPool::instance();
    // Another cache may have taken the name since (tests make several).
    if (pool->nameOf(m_pruner.get()).isNull())
        pool->addThread(kPrunerName, m_pruner.get(), QStringLiteral("MediaCache"));
    m_pruner->clearAbort();
    pool->start(m_pruner.get());
}

void MediaCache::startSlowCompressor()
{
    if (!m_slowCompressor || m_shutDown || m_stopped || m_slowCompressor->isRunning())
        return;
    m_sourceReadsSinceCompression.exchange(0);
    m_slowCompressor->clearStopRequest();
    m_slowCompressor->start(QThread::IdlePriority);
}

void MediaCache::startIdleDiskCaching()
{
    DiskCache* disk = connectedDiskCache();
    if (!m_diskPrecacher || !disk || !disk->isWorking() || m_processors.isEmpty() || !m_running.isEmpty()
        || m_diskPrecacher->isRunning())
        return;
    // Only once the user has left the cache alone for a while.
    if (m_lastBusy.isValid() && m_lastBusy.elapsed() < 3001) {
        QTimer::singleShot(3100, this, &MediaCache::BatchProcessQueue);
        return;
    }
    if (m_diskListStale.exchange(false)) {
        m_diskPrecacheList = m_diskPrecacheSource ? m_diskPrecacheSource() : QList<std::shared_ptr<ImageMediaItem>>();
        // The disk pruner's end runs the queue again.
        if (!disk->isBelowPruneTarget()) {
            disk->launchDiskPrunner();
            return;
        }
    }
    const QString keys[] = {QLatin1String(DiskPrecachingThread::kFullKey),
                            QLatin1String(DiskPrecachingThread::kPreviewKey),
                            QLatin1String(DiskPrecachingThread::kThumbKey)};
    while (!m_diskPrecacheList.isEmpty() && (disk->maxBytes() == 0 || disk->usedBytes() <= disk->maxBytes())) {
        const std::shared_ptr<ImageMediaItem> item = m_diskPrecacheList.takeFirst();
        if (!item || !PrePostReadCache::isUsable(*item) || !isFolderFree(*item))
            continue;
        const bool missing = std::any_of(std::begin(keys), std::end(keys),
                                         [&](const QString& key) { return !disk->isCached(item->id(), key); });
        if (!missing)
            continue;
        m_diskPrecacher->setItem(item);
        m_diskPrecacher->start(QThread::IdlePriority);
        return;
    }
}

bool MediaCache::isPruning() const
{
    return m_pruner && m_pruner->isPruning();
}

bool MediaCache::isCompressing() const
{
    return m_slowCompressor && m_slowCompressor->isRunning();
}

bool MediaCache::isDiskPrecaching() const
{
    return m_diskPrecacher && m_diskPrecacher->isRunning();
}
