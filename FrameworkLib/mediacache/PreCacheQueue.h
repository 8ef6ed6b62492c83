#pragma once

#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QUuid>
#include <QVariant>

#include <functional>

#include "CacheRanking.h"
#include "PreCacheEntry.h"

class AbortTester;
class ImageCacheLane;

// The media cache's pre-cache work: a wish list of images likely to be shown
// next is first admitted by one make-space job (request kind 8), which keeps
// as much of it as the memory budget allows, then rendered one item at a
// time as pre-cache jobs (kind 6) from the ready list.
//
// One make-space request is in flight at a time: a new list cancels the one
// running and starts its own, so no list is lost. The make-space job edits
// the list it was given only: a list replaced meanwhile is left alone.
//
// setPreCacheQueue, requestFinished, interruptPreCaching and the ready list
// belong to the main thread; the make-space job runs on a job thread. The
// queue mutex is taken before the order mutex; no lane lock is held under
// either.
class PreCacheQueue : public QObject
{
    Q_OBJECT

public:
    // The pending size of an item not yet cached, in bytes.
    static constexpr uint64_t kPendingItemBytes = 8304721;

    // What the queue asks of the cache's request machinery, for its own client.
    struct Server
    {
        std::function<bool()> shuttingDown;
        std::function<bool(const QVariant& id)> isRequestPending;
        std::function<void(const QVariant& id)> cancelRequest;
        std::function<void(const QList<QVariant>& keep)> cancelRequestsExcept;
        std::function<void()> queueMakeSpace;       // a kind 8 job with makeSpaceId()
        std::function<void()> startProcessing;      // the queue-processing timer
        std::function<bool()> preCacheJobRunning;   // an own kind 6 job runs, not aborted
    };

    explicit PreCacheQueue(Server server, QObject* parent = nullptr);

    // "dummyMakeSpaceForPreCacheUserData": the identifier of the make-space request.
    static QVariant makeSpaceId();

    void setPreCacheQueue(const QList<PreCacheEntry>& list);
    // One of the cache's own requests ended: result holds a BFImageBufferPtr
    // (empty on failure).
    void requestFinished(const QVariant& result, const QVariant& id);
    void interruptPreCaching(const QUuid& item);

    // The make-space job: admits the wish list as far as the budget allows,
    // reducing lower-ranked entries and dropping wishes that do not fit.
    void makeSpace(const CacheBudget& budget, ImageCacheLane& sourceLane, AbortTester* abort);

    // The next admitted wish for a kind 6 job; false when none is left.
    bool takeNextReady(PreCacheEntry& entry);

    QList<PreCacheEntry> queue() const;
    QList<PreCacheEntry> readyList() const { return m_readyList; }
    QList<QUuid> doneItems() const { return m_doneItems; }
    QHash<QUuid, int> orderTable() const;
    bool makeSpaceInFlight() const { return m_makeSpaceInFlight; }

signals:
    void preCacheJobDone(QList<QUuid> items);
    void preCacheJobDoneForItem(QUuid ID, bool fromThumbnail);
    void preCacheJobInterrupted();

private:
    void cancelStaleRequests(const QList<PreCacheEntry>& list);

    Server m_server;
    mutable QMutex m_queueMutex;  // guards m_queue and m_generation
    QList<PreCacheEntry> m_queue;
    quint64 m_generation = 0;     // grows with every new wish list
    mutable QMutex m_orderMutex;  // guards m_orderTable
    QHash<QUuid, int> m_orderTable;
    // Main thread only.
    QList<PreCacheEntry> m_readyList;
    QList<QUuid> m_doneItems;  // each item once
    bool m_makeSpaceInFlight = false;
};
