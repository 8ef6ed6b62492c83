/*
 * Keeps render requests in priority order, hands them to a limited set of pool workers and routes
 * each result to the client that asked. A request enters m_queue through submitRequest;
 * ProcessQueue moves it to m_running when the limits allow, and onJobComplete takes it out, frees
 * the worker and arms the timer for more work. Pre-cache orders skip m_queue and are pulled
 * straight into free slots. Cancelling erases queued entries but only flags running ones, which
 * keep their slot until they complete.
 */
#include "MediaCache.h"

#include "BFImageBufferMetaType.h"
#include "BFThreadPool.h"
#include "FilePathString.h"
#include "FourCharCode.h"
#include "JobProcessor.h"
#include "MediaParams.h"
#include "ParameterRegistry.h"
#include "Scanner.h"
#include "SettingsManager.h"

#include <QImage>
#include <QSettings>

#include <algorithm>

namespace {

bool readsTrue(const QVariant& value)
{
    return value.isValid() && value.toBool();
}

// The edit that an analysis or a pixel pick sees: everything up to the
// current layer, plus the crop of the visible layers above it.
MediaParams trimmedToCurrentLayer(const MediaParams& edit)
{
    MediaParams trimmed = edit;
    const int transformKey = fourCharCode("CrTx");
    const int visibleKey = fourCharCode("LyVi");
    QVariant crop;
    // The walk goes from the top down and each hit overwrites the last, so the lowest visible crop
    // above the current layer wins. With current layer 1 and visible crops on layers 2 and 4, the
    // loop visits 4, 3, 2 and keeps the one from 2.
    for (int layer = trimmed.layerCount() - 1; layer > trimmed.currentLayerIndex(); --layer) {
        const MediaParams::Layer record = trimmed.layer(layer);
        const bool holdsCrop = record.values.contains(transformKey) || trimmed.global().values.contains(transformKey);
        if (holdsCrop && readsTrue(trimmed.value(visibleKey, layer)))
            crop = trimmed.value(transformKey, layer);
        // The layer is emptied rather than removed, so the indices of the other layers stay as
        // they were.
        MediaParams::Layer emptied = record;
        emptied.values.clear();
        trimmed.setLayer(layer, emptied);
    }
    if (crop.isValid()) {
        trimmed.appendLayer();
        trimmed.setValue(trimmed.layerCount() - 1, transformKey, crop.toString());
        trimmed.setCurrentLayer(0);
    }
    return trimmed;
}

// A typed result can be a valid QVariant and still carry nothing, such as a null buffer, a null
// image or an empty list, so validity alone decides only for the other types.
bool resultHoldsRaster(const QVariant& result)
{
    if (result.userType() == qMetaTypeId<BFImageBufferPtr>())
        return bool(result.value<BFImageBufferPtr>());
    if (result.userType() == QMetaType::QImage)
        return !result.value<QImage>().isNull();
    if (result.userType() == qMetaTypeId<QList<BFImageBufferPtr>>())
        return !result.value<QList<BFImageBufferPtr>>().isEmpty();
    return result.isValid();
}

}  // namespace

// Returns false without queueing when the cache is stopped or the item is absent, not renderable
// or locked. On success the result comes later through the client's requestFinished. The request
// is changed in place, so the caller can read its number afterwards, for instance to name it in
// another request's dependsOn.
bool MediaCache::submitRequest(const std::shared_ptr<ImageMediaItem>& item, const DisplayParams& displayParams,
                               MediaCacheRequest& request, RequestClient* client, const QVariant& identifier,
                               std::shared_ptr<ProgressAbortDelegate> progressAbort)
{
    if (m_stopped || !item)
        return false;
    item->params().displayParams() = displayParams;
    request.requestNumber = MediaCacheRequest::takeRequestNumber();
    if (!item->isRenderable())
        return false;
    if (isFileLocked(item->filePath()))
        return false;

    // For this file type the request goes out with applyCurrentEdit off, and none of the parameter
    // sets below are built.
    if (item->fileType() == 1) {
        request.applyCurrentEdit = false;
    } else if (request.applyCurrentEdit) {
        // While hover parameters are present the job renders those instead of the item's own edit,
        // and the display parameters just passed in are put on top.
        if (item->hasHoverParams()) {
            MediaParams hovered = item->renderedParams();
            hovered.displayParams() = displayParams;
            request.params = std::make_shared<const MediaParams>(hovered);
        } else {
            request.params = std::make_shared<const MediaParams>(item->params());
        }
        // The blocks from here on run in order and each replaces overrideParams as a whole. A
        // request with both a preset and a LUT file ends up with only the LUT set.
        if (!request.presetName.isEmpty()) {
            MediaParams preset;
            if (SettingsManager* settings = SettingsManager::instance())
                settings->loadSetting(request.presetName, preset);
            request.overrideParams = std::make_shared<const MediaParams>(preset);
        }
        if (!request.lutFile.isEmpty()) {
            MediaParams lut;
            lut.setValue(fourCharCode("LutF"), request.lutFile);
            lut.setValue(fourCharCode("LutI"), 100);
            lut.setValue(fourCharCode("Lutc"), request.lutColorSpace);
            lut.setValue(fourCharCode("LutP"), request.lutInterpolation);
            for (const int code : {fourCharCode("BRst"), fourCharCode("BRls"), fourCharCode("BRlm"), fourCharCode("BRli")})
                lut.setValue(code, ParameterRegistry::instance().defaultValue(code));
            request.overrideParams = std::make_shared<const MediaParams>(lut);
        }
        if (!request.dcpProfile.isEmpty()) {
            MediaParams profile;
            profile.setValue(fourCharCode("kDCP"), request.dcpProfile);
            request.overrideParams = std::make_shared<const MediaParams>(profile);
        }
        // This set is built from the item's own edit, even when request.params holds hover
        // parameters.
        if (request.kind == MediaCacheRequest::AutoAnalyze || request.kind == MediaCacheRequest::PixelPickingRequest)
            request.overrideParams = std::make_shared<const MediaParams>(trimmedToCurrentLayer(item->params()));
    }

    // Every submitted entry needs a delegate, because abortJob and the requeue in onJobComplete
    // use it without a null test.
    if (!progressAbort)
        progressAbort = std::make_shared<ProgressAbortDelegate>();

    MediaCacheJobEntry entry;
    entry.request = request;
    entry.userData = identifier;
    entry.client = client;
    entry.abortDelegate = progressAbort;
    entry.item = item;
    // Cleared on the queued copy only; the caller's request keeps its setting.
    if (!m_globalAllowFromThumbnails)
        entry.request.countsAsPrecache = false;
    insertByPriority(entry);

    // A full-resolution preview gets its pass at once. Other kinds share the timer, which is not
    // restarted while it runs, so a burst of requests can't keep putting the pass off.
    if (request.kind == MediaCacheRequest::FullResPreview)
        ProcessQueue();
    else if (!m_processTimer.isActive())
        m_processTimer.start();
    return true;
}

void MediaCache::insertByPriority(const MediaCacheJobEntry& entry)
{
    // After every entry of a priority at most its own, by binary search: the
    // queue is in ascending priority, equal priorities in order of arrival,
    // apart from entries sent to its end to wait.
    const int priority = kindPriority(entry.request.kind);
    // With queued priorities 1, 2, 2, 5, a new entry of priority 2 goes to index 3, behind its
    // equals and before the 5.
    const auto at = std::upper_bound(m_queue.begin(), m_queue.end(), priority,
                                     [](int p, const MediaCacheJobEntry& queued) {
                                         return p < kindPriority(queued.request.kind);
                                     });
    m_queue.insert(at, entry);
}

// The requeue flag is cleared before the abort is raised, so that nobody can see the abort with
// the flag still set; onJobComplete would then put the cancelled job back into the queue.
void MediaCache::abortJob(const MediaCacheJobEntry& entry)
{
    entry.requeueOnAbort->store(false);
    entry.abortDelegate->SetAbortRequested(true);
}

// The remaining entries keep their order. The clients of erased entries get no requestFinished
// call.
void MediaCache::removeQueuedWhere(const std::function<bool(const MediaCacheJobEntry&)>& match)
{
    m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(), match), m_queue.end());
}

void MediaCache::abortRunningWhere(const std::function<bool(const MediaCacheJobEntry&)>& match)
{
    for (const MediaCacheJobEntry& entry : qAsConst(m_running))
        if (match(entry))
            abortJob(entry);
}

// Running jobs may still hold the client's pointer after this, which is why onJobComplete tests
// isAttachedClient before it calls one.
void MediaCache::clientDestroyed(RequestClient* client)
{
    cancelRequests(client);
}

void MediaCache::cancelRequests(RequestClient* client)
{
    // A stopped cache keeps its own queued requests and the requeue flags of its running ones, so
    // they are there for a resume.
    if (m_stopped && client == static_cast<RequestClient*>(this))
        return;
    auto ofClient = [client](const MediaCacheJobEntry& entry) { return entry.client == client; };
    abortRunningWhere(ofClient);
    removeQueuedWhere(ofClient);
}

// Unlike cancelRequests, this lets running jobs finish and deliver.
void MediaCache::removeQueuedRequests(RequestClient* client)
{
    removeQueuedWhere([client](const MediaCacheJobEntry& entry) { return entry.client == client; });
}

void MediaCache::cancelRequest(RequestClient* client, const QVariant& identifier)
{
    auto matches = [client, &identifier](const MediaCacheJobEntry& entry) {
        return entry.client == client && entry.userData == identifier;
    };
    abortRunningWhere(matches);
    removeQueuedWhere(matches);
}

void MediaCache::cancelRequestsExcept(RequestClient* client, const QList<QVariant>& keep)
{
    // The first identifier's type stands for the whole list, and entries with another type are
    // left alone: a list of QUuids never cancels a job tagged with a string. An empty list gives
    // UnknownType, which matches only entries without an identifier.
    const int type = keep.isEmpty() ? int(QMetaType::UnknownType) : keep.first().userType();
    auto matches = [client, type, &keep](const MediaCacheJobEntry& entry) {
        return entry.client == client && entry.userData.userType() == type && !keep.contains(entry.userData);
    };
    abortRunningWhere(matches);
    removeQueuedWhere(matches);
}

// Looks at running jobs only. A request that still waits in m_queue, or whose abort has been
// raised, gives false.
bool MediaCache::isRequestPending(RequestClient* client, const QVariant& identifier)
{
    for (const MediaCacheJobEntry& entry : qAsConst(m_running))
        if (entry.client == client && entry.userData == identifier && !entry.aborted())
            return true;
    return false;
}

bool MediaCache::isRequestOfTypeRunning(RequestClient* client, int userType) const
{
    for (const MediaCacheJobEntry& entry : m_running)
        if (entry.client == client && entry.userData.userType() == userType && !entry.aborted())
            return true;
    return false;
}

// Moves the matching entries ahead of the whole queue, whatever their priority, in their old
// relative order: A, x1, B, x2 becomes x1, x2, A, B. The limits in ProcessQueue still apply, so
// they may not start at once.
void MediaCache::prioritizeRequest(RequestClient* client, const QVariant& identifier)
{
    QList<MediaCacheJobEntry> front;
    for (auto it = m_queue.begin(); it != m_queue.end();) {
        if (it->client == client && it->userData == identifier) {
            front.append(*it);
            it = m_queue.erase(it);
        } else {
            ++it;
        }
    }
    m_queue = front + m_queue;
    ProcessQueue();
}

// The caller must have checked that m_processors is not empty, since takeFirst needs an element.
// Both loops in ProcessQueue do so before each call.
void MediaCache::startJob(MediaCacheJobEntry entry)
{
    JobProcessor* worker = m_processors.takeFirst();
    BFThreadPool* pool = BFThreadPool::instance();
    // Another cache may have taken the worker's name since (tests make
    // several): started by that name, the other cache's worker would run
    // and this job would stay running for ever, holding every close.
    if (pool->nameOf(worker).isNull())
        pool->addThread(QStringLiteral("MediaCache%1").arg(m_workers.indexOf(worker)), worker,
                        QStringLiteral("MediaCache"));
    entry.workerName = pool->nameOf(worker);
    // Recorded before the pool starts the worker, so that even a very short job finds its entry to
    // remove when it completes.
    m_running.append(entry);
    worker->setEntry(entry);
    pool->start(worker);
}

void MediaCache::setExportBacklogQuery(ExportBacklogQuery query)
{
    QMutexLocker locker(&m_exportBacklogMutex);
    m_exportBacklog = std::move(query);
}

// Makes one pass over the queue, then fills spare slots with pre-cache orders. Entries held back
// by a limit keep their place for a later pass.
void MediaCache::ProcessQueue()
{
    if (m_stopped)
        return;
    int n = m_queue.size();
    int r11 = 0;
    int r1 = 0;
    for (const MediaCacheJobEntry& entry : qAsConst(m_running)) {
        r11 += entry.request.kind == MediaCacheRequest::RenderAllLayers;
        r1 += entry.request.kind == MediaCacheRequest::FullResPreview;
    }
    const int T = m_renderThreads;
    const bool onlyPreviewAndExport = m_renderOnlyPreviewAndExport;
    // The query is copied under the mutex and called outside it, so that it may take locks or call
    // setExportBacklogQuery without a deadlock.
    ExportBacklogQuery backlogQuery;
    {
        QMutexLocker locker(&m_exportBacklogMutex);
        backlogQuery = m_exportBacklog;
    }
    const bool exportBacklog = backlogQuery && backlogQuery();

    // A dependency counts as settled once its number is in neither list, so a cancelled one that
    // has left both no longer holds its dependents back.
    auto isRunningOrQueued = [this](int number) {
        for (const MediaCacheJobEntry& entry : qAsConst(m_running))
            if (entry.request.requestNumber == number)
                return true;
        for (const MediaCacheJobEntry& entry : qAsConst(m_queue))
            if (entry.request.requestNumber == number)
                return true;
        return false;
    };

    // Entries whose folder is locked go to the end of the queue and wait for
    // the next pass.
    QList<MediaCacheJobEntry> parked;
    for (int i = 0; i < n; ++i) {
        if (m_processors.isEmpty())
            break;
        const MediaCacheJobEntry& queued = m_queue.at(i);
        const int k = queued.request.kind;
        // With T jobs running, a full-resolution preview may still start while fewer than T
        // previews run, and a make-space job may too. With T = 4 and four other jobs busy, a
        // preview starts as the fifth, provided a worker is free.
        if (m_running.size() >= T
            && !((k == MediaCacheRequest::FullResPreview && r1 < T) || k == MediaCacheRequest::MakeSpaceForPreCache))
            continue;
        // At most two final renderings run at a time, and no new one starts while the export
        // backlog query answers true.
        if (k == MediaCacheRequest::FinalRendering && (m_finalRenderingsRunning > 1 || exportBacklog))
            continue;
        if (queued.request.dependsOn != 0 && isRunningOrQueued(queued.request.dependsOn))
            continue;
        if (k == MediaCacheRequest::RenderAllLayers && r11 > 0)
            continue;

        // The entry is taken as a value because the reference above no longer holds once the list
        // changes. Both n and i step back: taking index 2 of 5 leaves 4 entries, and the next
        // round looks at index 2 again, formerly 3.
        MediaCacheJobEntry entry = m_queue.takeAt(i);
        --n;
        --i;
        // In this mode the other kinds are dropped, not postponed, and their clients hear nothing.
        if (onlyPreviewAndExport && k != MediaCacheRequest::FinalRendering && k != MediaCacheRequest::FullResPreview
            && k != MediaCacheRequest::FullResPreviewBackground && k != MediaCacheRequest::AutoAnalyze)
            continue;
        if (!isFolderFree(*entry.item, entry.client)) {
            // Kept out of m_queue until the loop ends, so this pass doesn't meet the entry again.
            parked.append(entry);
            continue;
        }
        if (!isAttachedClient(entry.client))
            continue;
        if (k == MediaCacheRequest::FullResPreview) {
            ++r1;
            m_previewRunning = true;
        } else if (k == MediaCacheRequest::FinalRendering) {
            ++m_finalRenderingsRunning;
        } else if (k == MediaCacheRequest::RenderAllLayers) {
            ++r11;
        }
        startJob(entry);
    }
    // Read before the parked entries return, so those count as taken.
    const bool tookEveryEntry = n == 0;
    m_queue.append(parked);

    // Pre-caching uses at most half the render slots, never beside a running
    // preview, and one full-source job at a time.
    int fullSourceJobs = 0;
    for (const MediaCacheJobEntry& entry : qAsConst(m_running))
        fullSourceJobs += entry.request.kind == MediaCacheRequest::PreCacheStandardSize
            && !entry.request.countsAsPrecache;
    // Slots are tested before an order is pulled, as nothing here hands an order back. All running
    // jobs count against the half: T = 8 allows 4, T = 5 allows 2 and T = 1 still allows 1.
    while (m_preCacheOrders) {
        if (m_running.size() >= std::max(1, T / 2) || m_processors.isEmpty() || m_previewRunning
            || fullSourceJobs > 0)
            break;
        PreCacheEntry order;
        if (!m_preCacheOrders(order))
            break;
        if (!order.item || isFileLocked(order.item->filePath()))
            continue;
        MediaCacheJobEntry entry;
        // The cache is the client, so the result comes back through its own requestFinished and on
        // to the pre-cache queue.
        entry.client = this;
        entry.item = order.item;
        entry.request.kind = MediaCacheRequest::PreCacheStandardSize;
        entry.request.sourceArea = order.fullImageScaled;
        entry.request.displayProfile = order.colorProfile;
        entry.request.targetArea = order.desiredArea;
        entry.request.targetSize = QSize(order.desiredArea.Width(), order.desiredArea.Height());
        entry.request.wholeImage = false;
        entry.request.maxChannelValue = 255;
        entry.request.applyCurrentEdit = true;
        entry.request.params = std::make_shared<const MediaParams>(order.item->params());
        entry.request.countsAsPrecache = order.allowThumbnail && m_globalAllowFromThumbnails;
        entry.userData = order.item->id();
        startJob(entry);
        // A job that may not use a thumbnail ends the loop at its next test.
        if (!entry.request.countsAsPrecache)
            ++fullSourceJobs;
    }

    if (!m_trimTimer.isActive())
        m_trimTimer.start();
    if (!m_running.isEmpty())
        m_lastBusy.restart();
    else if (tookEveryEntry)
        startIdleDiskCaching();
}

// Does the same bookkeeping as a worker's completion, but with no worker to return to the free
// list.
void MediaCache::LoadResizeAndProcessDone(MediaCacheJobEntry entry, QVariant result)
{
    onJobComplete(nullptr, entry, result);
}

void MediaCache::onJobComplete(JobProcessor* worker, const MediaCacheJobEntry& done, const QVariant& jobResult)
{
    MediaCacheJobEntry entry = done;
    QVariant result = jobResult;
    // Locks wait for request numbers to finish. An aborted job counts as finished too, or its lock
    // would never be granted.
    if (!m_pendingLocks.isEmpty()) {
        for (QList<int>& waits : m_pendingLocks)
            waits.removeAll(entry.request.requestNumber);
        grantReadyLocks();
    }
    // A worker listed twice could be given a second job while its first still runs.
    if (worker && m_workers.contains(worker) && !m_processors.contains(worker))
        m_processors.append(worker);
    for (int i = 0; i < m_running.size(); ++i) {
        if (m_running.at(i).request.requestNumber == entry.request.requestNumber) {
            m_running.removeAt(i);
            break;
        }
    }
    const int k = entry.request.kind;
    // A job that produced nothing for an item that turned out unusable tells
    // the catalog, through the scanner, that the file vanished or broke.
    if (!entry.aborted() && k != MediaCacheRequest::CalculateHistogram && k != MediaCacheRequest::AutoAnalyze
        && !entry.item->isNull() && !entry.item->isRenderable() && !resultHoldsRaster(result))
        Scanner().onFileChanged(FilePathString(entry.item->filePath()));
    if (k == MediaCacheRequest::FullResPreview)
        m_previewRunning = false;
    else if (k == MediaCacheRequest::FinalRendering)
        m_finalRenderingsRunning = std::max(0, m_finalRenderingsRunning - 1);

    if (isAttachedClient(entry.client)) {
        if (entry.aborted()) {
            // Kept while the cache is stopped too: a later resume runs it.
            // It waits behind everything that is queued already.
            if (entry.requeueOnAbort->exchange(false)) {
                // With the abort still raised the job would count as aborted again on its next
                // run; startJob fills in the worker name anew.
                entry.abortDelegate->SetAbortRequested(false);
                entry.workerName.clear();
                m_queue.append(entry);
            }
        } else {
            if (m_markImagesFromThumbnails)
                markFromThumbnail(result);
            // The entry has already left m_running, so a client that asks isRequestPending from
            // within this call no longer finds this job. Aborted jobs make no such call.
            entry.client->requestFinished(result, entry.userData, QVariant::fromValue(entry.results));
        }
    }

    // A stopped cache still delivers and requeues above, but starts no timers.
    if (m_stopped)
        return;
    if (!m_processTimer.isActive())
        m_processTimer.start();
    // The last jobs of a burst free their work after the last trim: the
    // trim comes again once the burst is over. A trim already waiting is not
    // put off: a scroll's queue empties between rows, and it would never come.
    if (m_running.isEmpty() && !m_trimTimer.isActive())
        m_trimTimer.start();
    if (m_running.isEmpty() && m_queue.isEmpty()) {
        if (m_sourceReadsSinceCompression.load() >= 11 && !isCompressing() && m_standalone)
            m_compressTimer.start();
    } else if (m_compressTimer.isActive()) {
        // Work that arrives while compression is waiting restarts its delay, so it begins only
        // after a quiet spell.
        m_compressTimer.start();
    }
}

// Receives the results of jobs the cache submitted as its own client; without a handler they are
// dropped.
void MediaCache::requestFinished(const QVariant& result, const QVariant& identifier, const QVariant&)
{
    if (m_ownResults)
        m_ownResults(result, identifier);
}
