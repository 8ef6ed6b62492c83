/*
 * Wires a PreCacheQueue to the cache in both directions. The queue gets callbacks to test, cancel
 * and queue work, while the cache pulls ready orders from it and hands back the results of the
 * jobs it runs as its own client. The other methods forward to the queue and do nothing, or return
 * an empty table, until setUpPreCacheQueue has created it.
 */
#include "MediaCache.h"

#include "MediaCacheActiveItems.h"
#include "PreCacheQueue.h"

// The cache's own pre-cache work: the wish list goes through one make-space
// job (kind 8), then the queue processing pulls the admitted orders (kind 6).

void MediaCache::setUpPreCacheQueue()
{
    PreCacheQueue::Server server;
    server.shuttingDown = [this] { return m_shutDown; };
    server.isRequestPending = [this](const QVariant& id) { return isRequestPending(this, id); };
    server.cancelRequest = [this](const QVariant& id) { cancelRequest(this, id); };
    server.cancelRequestsExcept = [this](const QList<QVariant>& keep) { cancelRequestsExcept(this, keep); };
    server.queueMakeSpace = [this] {
        // Straight into the queue: the request checks are for items.
        MediaCacheJobEntry entry;
        entry.client = this;
        entry.request.kind = MediaCacheRequest::MakeSpaceForPreCache;
        // This path bypasses submitRequest, so the number is taken here; onJobComplete finds the
        // running entry by it.
        entry.request.requestNumber = MediaCacheRequest::takeRequestNumber();
        entry.userData = PreCacheQueue::makeSpaceId();
        insertByPriority(entry);
    };
    server.startProcessing = [this] {
        if (!m_stopped && !m_processTimer.isActive())
            m_processTimer.start();
    };
    // ProcessQueue tags each pre-cache job with its item's id, so the identifier's type is enough
    // to find one. Aborted jobs don't count.
    server.preCacheJobRunning = [this] { return isRequestOfTypeRunning(this, qMetaTypeId<QUuid>()); };
    m_preCacheQueue = std::make_unique<PreCacheQueue>(std::move(server));

    // The two handlers below hold this raw pointer, so they are valid only while m_preCacheQueue
    // keeps this object.
    PreCacheQueue* queue = m_preCacheQueue.get();
    setPreCacheOrderSource([queue](PreCacheEntry& order) { return queue->takeNextReady(order); });
    setOwnResultHandler([queue](const QVariant& result, const QVariant& id) { queue->requestFinished(result, id); });
    connect(queue, &PreCacheQueue::preCacheJobDone, this, &MediaCache::preCacheJobDone);
    connect(queue, &PreCacheQueue::preCacheJobDoneForItem, this, &MediaCache::preCacheJobDoneForItem);
    connect(queue, &PreCacheQueue::preCacheJobInterrupted, this, &MediaCache::preCacheJobInterrupted);
}

void MediaCache::setPreCacheQueue(const QList<PreCacheEntry>& list)
{
    if (m_preCacheQueue)
        m_preCacheQueue->setPreCacheQueue(list);
}

void MediaCache::interruptPreCaching(const QUuid& item)
{
    if (m_preCacheQueue)
        m_preCacheQueue->interruptPreCaching(item);
}

QHash<QUuid, int> MediaCache::preCacheOrder() const
{
    return m_preCacheQueue ? m_preCacheQueue->orderTable() : QHash<QUuid, int>();
}

void MediaCache::makeSpaceForPreCache(AbortTester* abort)
{
    if (m_preCacheQueue)
        m_preCacheQueue->makeSpace(
            cacheBudget([this] { return preCacheOrder(); }, [] { return MediaCacheActiveItems::brushToolActive(); }),
            m_sourceLane, abort);
}
