/*
 * Moves wishes from a queued list to a ready list and from there, one by one, to the caller.
 * Setting a list stores it with its order and asks for a make-space run. That run trims the stored
 * list on a job thread, and its completion, reported through requestFinished, turns what remains
 * into the ready list. Each later item completion prompts the next one. A generation number,
 * changed together with the list, tells a running job whether the list it copied is still the
 * current one.
 */
#include "PreCacheQueue.h"

#include <QMutexLocker>

#include <algorithm>
#include <utility>
#include <vector>

#include "AbortTester.h"
#include "BFImageBufferMetaType.h"
#include "ImageCacheEntry.h"
#include "ImageCacheLane.h"

namespace
{
bool aborted(AbortTester* abort)
{
    return abort && abort->AbortRequested();
}
}  // namespace

PreCacheQueue::PreCacheQueue(Server server, QObject* parent) : QObject(parent), m_server(std::move(server)) {}

// A string, where item requests carry a QUuid: requestFinished tells the two kinds apart by this.
QVariant PreCacheQueue::makeSpaceId()
{
    return QVariant(QStringLiteral("dummyMakeSpaceForPreCacheUserData"));
}

void PreCacheQueue::setPreCacheQueue(const QList<PreCacheEntry>& list)
{
    if (m_server.shuttingDown && m_server.shuttingDown())
        return;
    {
        QMutexLocker queueLocker(&m_queueMutex);
        {
            QMutexLocker orderLocker(&m_orderMutex);
            m_orderTable.clear();
            // An item listed twice keeps its last position, as insert replaces the earlier value.
            for (int i = 0; i < list.size(); ++i)
                m_orderTable.insert(list.at(i).itemId(), i);
        }
        m_queue = list;
        ++m_generation;
    }
    // The running make-space job worked for the old list; the new one gets
    // its own request.
    if (m_makeSpaceInFlight && m_server.cancelRequest)
        m_server.cancelRequest(makeSpaceId());
    m_makeSpaceInFlight = false;
    // Must come before the new make-space request is queued: the keep list holds item ids only, so
    // that request could be cancelled with the rest.
    cancelStaleRequests(list);
    if (list.isEmpty())
        return;
    // Set before the request goes out, so a completion reported at once is not overwritten.
    m_makeSpaceInFlight = true;
    if (m_server.queueMakeSpace)
        m_server.queueMakeSpace();
    if (m_server.startProcessing)
        m_server.startProcessing();
}

void PreCacheQueue::cancelStaleRequests(const QList<PreCacheEntry>& list)
{
    QList<QVariant> keep;
    for (const PreCacheEntry& entry : list)
        if (entry.keepRequest)
            keep.append(QVariant(entry.itemId()));
    if (m_server.cancelRequestsExcept)
        m_server.cancelRequestsExcept(keep);
}

void PreCacheQueue::requestFinished(const QVariant& result, const QVariant& id)
{
    if (id == makeSpaceId()) {
        m_makeSpaceInFlight = false;
        {
            QMutexLocker locker(&m_queueMutex);
            m_readyList = m_queue;
            m_queue.clear();
        }
        if (!m_readyList.isEmpty() && m_server.startProcessing)
            m_server.startProcessing();
        return;
    }
    if (id.userType() != qMetaTypeId<QUuid>())
        return;
    const QUuid item = id.value<QUuid>();
    const BFImageBufferPtr raster = result.value<BFImageBufferPtr>();
    // An item whose read failed counts as done too; its empty raster is reported as not from a
    // thumbnail.
    if (!m_doneItems.contains(item))
        m_doneItems.append(item);
    emit preCacheJobDoneForItem(item, raster ? raster->userFlag : false);
    if (!m_readyList.isEmpty()) {
        if (m_server.startProcessing)
            m_server.startProcessing();
        return;
    }
    if (!(m_server.preCacheJobRunning && m_server.preCacheJobRunning()))
        emit preCacheJobDone(m_doneItems);
}

void PreCacheQueue::interruptPreCaching(const QUuid& item)
{
    if (m_server.cancelRequest) {
        m_server.cancelRequest(QVariant(item));
        m_server.cancelRequest(makeSpaceId());
    }
    m_makeSpaceInFlight = false;
    bool hadWork = false;
    {
        QMutexLocker locker(&m_queueMutex);
        hadWork = !m_queue.isEmpty();
        m_queue.clear();
        ++m_generation;
    }
    // Wishes count as work whether admitted or not; a job already taken from the ready list does
    // not.
    hadWork = !m_readyList.isEmpty() || hadWork;
    m_readyList.clear();
    if (hadWork)
        emit preCacheJobInterrupted();
}

bool PreCacheQueue::takeNextReady(PreCacheEntry& entry)
{
    if (m_readyList.isEmpty())
        return false;
    entry = m_readyList.takeFirst();
    return true;
}

QList<PreCacheEntry> PreCacheQueue::queue() const
{
    QMutexLocker locker(&m_queueMutex);
    return m_queue;
}

QHash<QUuid, int> PreCacheQueue::orderTable() const
{
    QMutexLocker locker(&m_orderMutex);
    return m_orderTable;
}

void PreCacheQueue::makeSpace(const CacheBudget& budget, ImageCacheLane& sourceLane, AbortTester* abort)
{
    const QHash<QUuid, int> order = orderTable();
    const int64_t now = ImageCacheEntry::clockNow();
    const QList<CacheEntryRecord> existing = CacheRanking::pruneOrder(budget, order, now);
    if (aborted(abort))
        return;
    // List and generation are copied under one lock, so they belong together.
    QList<PreCacheEntry> wishes;
    quint64 generation = 0;
    {
        QMutexLocker locker(&m_queueMutex);
        wishes = m_queue;
        generation = m_generation;
    }

    // Candidates from the highest score down; a wish goes before held entries
    // of equal score.
    struct Candidate
    {
        float score;
        bool pending;
        int index;  // into existing or wishes
    };
    std::vector<Candidate> candidates;
    for (int i = 0; i < existing.size(); ++i)
        candidates.push_back({CacheRanking::score(existing.at(i), order, now), false, i});
    for (int p = 0; p < wishes.size(); ++p) {
        if (aborted(abort))
            return;
        // Already held as a preview, the wish needs no new space; it stays in the queue and is
        // admitted.
        if (sourceLane.contains(wishes.at(p).itemId(), QStringLiteral("Preview")))
            continue;
        candidates.push_back({CacheRanking::score(true, now, kPendingItemBytes, p, now), true, p});
    }
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.score != b.score)
            return a.score > b.score;
        return a.pending && !b.pending;
    });

    const uint64_t capacity = budget.capacity ? budget.capacity() : 0;
    uint64_t sum = 0;
    bool full = false;
    for (const Candidate& c : candidates) {
        if (aborted(abort))
            return;
        sum += c.pending ? kPendingItemBytes : existing.at(c.index).size;
        // Once reached, the limit holds for all lower ranks, even small ones. With a capacity of
        // 20000000 and only wishes, two add up to 16609442 and stay; the third makes 24914163 and
        // is dropped. A capacity of 0 is full from the first candidate.
        full = full || sum >= capacity;
        if (!full)
            continue;
        if (!c.pending) {
            const CacheEntryRecord& record = existing.at(c.index);
            record.lane->compressEntry(record, false, true);
            continue;
        }
        QMutexLocker locker(&m_queueMutex);
        // Removed by value, since earlier removals shift positions in m_queue but not in the copy.
        if (m_generation == generation)
            m_queue.removeAll(wishes.at(c.index));
    }
}
