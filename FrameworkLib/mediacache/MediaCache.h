#pragma once

#include "ColorManager.h"
#include "DualFolderLockData.h"
#include "CacheRanking.h"
#include "ImageCacheLane.h"
#include "ProcessMemory.h"
#include "ResidentBesideLanes.h"
#include "IntRect.h"
#include "Lockable.h"
#include "MediaCacheJobEntry.h"
#include "PreCacheEntry.h"
#include "RequestClient.h"
#include "RequestServer.h"
#include "SourceDecodeAhead.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QReadWriteLock>
#include <QSet>
#include <QSize>
#include <QStringList>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>

class AbortTester;
class DiskCache;
class DiskPrecachingThread;
class DisplayParams;
class ImageIO2;
class JobProcessor;
class MediaCacheActiveItems;
class MediaParams;
class PixelOrganization;
class PreCacheQueue;
class PruneCache;
class ReadImageResult;
class SlowCompressorThread;

// The render server of the process. Keeps rendered and source rasters in
// three lanes, queues render requests by priority, runs them on its job
// threads ("MediaCache0", "MediaCache1", ...) and hands the results back to
// the requesting clients on the main thread. While a file operation holds a
// folder lock, no job works on files in those folders.
//
// Everything but the lanes, the geometry helpers and the source reads runs
// on the main thread.
class MediaCache : public RequestServer, public RequestClient, public Lockable<DualFolderLockData>
{
    Q_OBJECT

public:
    // Construction choices; the defaults follow the settings and the machine.
    struct Options {
        int workerCount = 0;         // 0: max(1, 2 x the global thread pool's limit)
        int64_t ramCacheBytes = -1;  // -1: the "Ram Cache Size" setting (MB)
        int renderThreads = 0;       // 0: renderThreadCount()
        double devicePixelRatio = 0; // 0: the application's
        // The process's anonymous resident memory beside the lanes counts
        // against the limit when it is more than the items and pixmaps
        // are reckoned to hold (heaps, the catalog, work in flight): the
        // limit then holds for the whole program. Off: only the reckoning.
        bool countsProcessMemory = true;
    };

    // The process-wide cache, created on first use.
    static MediaCache* instance();
    // The process-wide cache if it has been made, else null.
    static MediaCache* existingInstance();
    // How the program was launched, for the process-wide cache whether or
    // not it exists yet (see setLaunch).
    static void setProcessLaunch(bool pluginLaunch, bool standalone);

    MediaCache();
    explicit MediaCache(const Options& options);
    // Stops and joins every thread the cache started.
    ~MediaCache() override;

    // From (0, 0) to the analysis size of an image of that pixel size: the
    // shorter side brought down to 200 pixels, never enlarged.
    static constexpr int kAnalysisShortSide = 200;
    // How often the heaps are trimmed while the queue is in use: often
    // enough that a scroll's free pages go back before they add up (a trim
    // of a browsing program's heaps takes about 10 ms on a pool thread).
    static constexpr int kTrimMs = 500;
    static IntRect analysisRect(int pixelWidth, int pixelHeight)
    {
        const int shorter = std::min(pixelWidth, pixelHeight);
        if (shorter <= 0)
            return IntRect();
        const float factor = float(double(kAnalysisShortSide) / double(shorter));
        if (factor >= 1.0f)
            return IntRect(0, 0, pixelWidth, pixelHeight);
        return IntRect(0, 0, int(std::ceil(pixelWidth * factor)), int(std::ceil(pixelHeight * factor)));
    }

    // ---- Requests (RequestServer)
    bool submitRequest(const std::shared_ptr<ImageMediaItem>& item, const DisplayParams& displayParams,
                       MediaCacheRequest& request, RequestClient* client, const QVariant& identifier,
                       std::shared_ptr<ProgressAbortDelegate> progressAbort) override;
    void clientDestroyed(RequestClient* client) override;
    void cancelRequests(RequestClient* client) override;
    void removeQueuedRequests(RequestClient* client) override;
    void cancelRequest(RequestClient* client, const QVariant& identifier) override;
    void cancelRequestsExcept(RequestClient* client, const QList<QVariant>& keep) override;
    bool isRequestPending(RequestClient* client, const QVariant& identifier) override;
    void prioritizeRequest(RequestClient* client, const QVariant& identifier) override;
    // A running, not aborted job of the client has an identifier of that type.
    bool isRequestOfTypeRunning(RequestClient* client, int userType) const;
    static int kindPriority(int kind) { return MediaCacheRequest::kindPriority(kind); }

    // The cache's own pre-cache and make-space jobs come back here.
    void requestFinished(const QVariant& result, const QVariant& identifier, const QVariant& information) override;

    // ---- Folder and file locks
    void lock(const LockTicketPtr<DualFolderLockData>& ticket) override;
    void unlock(const LockTicketPtr<DualFolderLockData>& ticket) override;
    // No lock passed to the cache holds the item's folder (or one above it,
    // recursively). A lock does not hold back the jobs of the client that
    // holds it (its holderWork).
    bool isFolderFree(const ImageMediaItem& item, const RequestClient* client = nullptr) const;
    static bool coversFolder(const DualFolderLockData& data, const QString& folder);
    bool isFileLocked(const QString& path) const;
    // Replace the locked set / folder; running jobs on those files are
    // aborted (abortedAny set), queued ones removed. Empty lifts the lock.
    void lockFiles(const QSet<QString>& paths, bool& abortedAny);
    void lockFolder(const QString& folder, bool& abortedAny);
    QString lockedFolder() const { return m_lockedFolder; }

    // ---- Stop, resume, shut down
    // Aborts everything and refuses new requests until resume.
    void stopAll();
    void resume();
    bool isStopped() const { return m_stopped; }
    // Stops, then waits for every job and background thread to end and
    // releases the workers. The cache stays stopped. Idempotent.
    void shutdown();

    bool isBusy() const;
    // Render jobs are queued or running (background work aside). Main thread.
    bool hasRenderJobs() const { return !m_queue.isEmpty() || !m_running.isEmpty(); }
    QStringList runningJobDescriptions() const;
    void clearRamCache();
    // Threads given to one render; "threadCount" of the group "Debug", 0
    // (or below) meaning the ideal thread count.
    static int renderThreadCount(bool reread = false);
    // A debugging switch: only the preview and exports render. Set by the
    // Debug menu and the GPU banner, never read from the settings here, so a
    // run without those tools renders everything.
    void setRenderOnlyPreviewAndExport(bool only) { m_renderOnlyPreviewAndExport = only; }
    bool renderOnlyPreviewAndExport() const { return m_renderOnlyPreviewAndExport; }
    // True while the exporter holds finished renders its writers have not
    // taken yet: no further final rendering starts then, so full-size results
    // do not pile up in memory during a long export. Called from any thread.
    using ExportBacklogQuery = std::function<bool()>;
    void setExportBacklogQuery(ExportBacklogQuery query);
    int renderThreads() const { return m_renderThreads; }

    // The media-file validity that a read result stands for, stored in the item.
    static void setValidityFromReadResult(ImageMediaItem& item, const ReadImageResult& result);
    // Stripes across a result made from an embedded thumbnail.
    static void markFromThumbnail(QVariant& result);

    // ---- Geometry and cached lookups
    // source fitted into target (scale capped at 1 unless allowEnlarge); never
    // empty. An empty source gives the target at the origin, scale unwritten.
    static void scaleRectToFit(const IntRect& source, const QSize& target, IntRect& out, double& scale,
                               bool allowEnlarge);
    QSize precacheSize() const { return m_precacheSize; }
    QSize thumbnailSize() const { return m_thumbnailSize; }
    IntRect thumbnailRectFor(const ImageMediaItem& item) const;
    IntRect precacheRectFor(const ImageMediaItem& item) const;
    // Output layout and profile of a request for a raster.
    static void outputPixelOrganization(const PixelOrganization& raster, const PixelOrganization& source,
                                        const MediaCacheRequest& request, PixelOrganization& out,
                                        ColorManager::ColorProfilePtr& profile);
    // Something already held that can be shown for the request at once.
    BFImageBufferPtr cachedImageFor(const std::shared_ptr<ImageMediaItem>& item, const MediaCacheRequest& request);
    // A held source raster of the item for frame R and area S, and which size
    // classes are missing.
    void findSourceRaster(const ImageMediaItem& item, bool enabled, bool allowThumbnail, const IntRect& S,
                          const IntRect& R, BFImageBufferPtr& raster, IntRect& frame, bool& exact,
                          bool& needsThumb, bool& needsPreview, bool& needsOneToOne);
    // The part of the uncropped image to read so that the edit's crop or
    // transform still fills frame.
    static IntRect sourceRectForFrame(const ImageMediaItem& item, const IntRect& frame, const MediaParams& edit);
    // "{left,top,right,bottom}": the source-lane key of an exact frame.
    static QString frameKey(const IntRect& frame);

    // ---- Lanes and memory
    ImageCacheLane& renderedLane() { return m_renderedLane; }
    ImageCacheLane& sourceLane() { return m_sourceLane; }
    ImageCacheLane& activeItemLane() { return m_activeItemLane; }
    int64_t ramCacheBytes() const { return m_ramCacheBytes; }
    void setRamCacheBytes(int64_t bytes) { m_ramCacheBytes = bytes; }
    // The thumbnail pixmaps the views keep, in bytes: they count against the
    // memory limit together with what the program holds for its image items
    // (LiveItemCount), up to half of the limit, and the lanes make room.
    void setThumbnailPixmapBytes(uint64_t bytes);
    uint64_t thumbnailPixmapBytes() const { return m_thumbnailPixmapBytes.load(); }
    // What the three lanes may hold: the memory limit less what the program
    // holds beside them (heldBesideLanes), at most half of the limit.
    uint64_t laneCapacity() const;
    // The pixmaps and what the items are reckoned to hold; with
    // countsProcessMemory, what the process holds resident beside the lanes
    // (ResidentBesideLanes) when that is more.
    uint64_t heldBesideLanes() const;
    // What the fill check and the pruner hold the lanes to: their capacity
    // less the room a pruning pass lets them grow past it while it compresses
    // (PruneCache::kCompressBelowRatio), so that even then they stay within it.
    uint64_t pruneCapacity() const;
    // Bytes of the three lanes over their capacity (NaN without limit and content).
    float fillRatio() const;
    uint32_t maxActiveItemCacheSize() const { return m_maxActiveItemCacheSize; }
    // Follows the screens (calculateActiveItemCacheSize); 0 without one.
    void setMaxActiveItemCacheSize(uint32_t bytes) { m_maxActiveItemCacheSize = bytes; }

    // ---- Source reads (job threads)
    // Makes the reader of a file; ImageIO2::create unless replaced.
    using ReaderFactory = std::function<std::shared_ptr<ImageIO2>(const QString& path)>;
    void setReaderFactory(ReaderFactory factory);
    std::shared_ptr<ImageIO2> createReader(const QString& path) const;
    // Reads the file into the size classes the flags ask for, storing them
    // in the source lane; result receives the last one produced. A read
    // the window's memory budget refuses leaves result empty and says why
    // in refusal (when given), the file's validity untouched.
    // Whether a request of kind for the item reads only the thumbnail class,
    // decoded at a reduced scale from the file's own pixels (thumbnails of
    // JPEG, TIFF and PNG files, whose readers scale down as they decode).
    static bool thumbnailFromScaledDecode(const ImageMediaItem& item, int kind, bool needsThumb, bool needsPreview);
    void readStandardImageFromDisk(ImageMediaItem& item, int kind, bool allowThumbnail, BFImageBufferPtr& result,
                                   bool needsThumb, bool needsPreview, bool needsOneToOne,
                                   const std::shared_ptr<ProgressAbortDelegate>& abort, const MediaParams& edit,
                                   bool storeInSourceLane, QString* refusal = nullptr);
    // The memory the window may give one decode of a picture: the RAM
    // cache's size (0: no bound). Final renderings are not bounded so.
    uint64_t decodeMemoryBudget() const { return uint64_t(std::max<int64_t>(0, m_ramCacheBytes)); }
    // Bytes a decode of the item's whole picture holds: the decoded image
    // and its 16-bit working copy.
    static uint64_t fullDecodeBytes(const ImageMediaItem& item);
    void countSourceRead() { m_sourceReadsSinceCompression.fetch_add(1); }
    // Starts the full-size decode a final rendering of the item will ask
    // for, on a thread of its own, so that it runs while the render before
    // works; the rendering takes it instead of reading the file. Main thread.
    void decodeAhead(const ImageMediaItem& item);
    // Aborts and drops the decodes started ahead. Main thread.
    void cancelDecodeAhead() { m_decodeAhead.cancel(); }
    // The one road of a job to the item's source raster over area of target
    // (the whole image at the wanted size): the source lane, else one read of
    // the file per item and thumbnail permission at a time (later callers
    // wait and find what the first stored). organization and maxValue get
    // the raster found or read under the item's lock. Nothing is delivered
    // on abort; with store and a kind other than 0 the resized raster joins
    // the source lane under the exact key of target.
    // The edit a source read gets: params with the automatic lens-correction
    // modes resolved for the item's file.
    static MediaParams sourceReadEdit(const ImageMediaItem& item, const MediaParams& params);
    void loadSourceImage(ImageMediaItem& item, const MediaParams& params, const IntRect& area, const IntRect& target,
                         int kind, BFImageBufferPtr& image, const std::shared_ptr<ProgressAbortDelegate>& abort,
                         bool allowThumbnail, PixelOrganization& organization, int& maxValue, bool store,
                         QString* refusal = nullptr);
    // Forgets everything cached for the item: lanes, disk cache, pre/post
    // read cache (defined with the invalidation).
    void invalidate(const ImageMediaItem& item);
    // Finished renders in the rendered lane, keyed by a number (a hash of
    // the edit) under the item.
    // The nearest at least as large; outArea gets its frame. A raster made
    // from an embedded thumbnail only with allowFromThumbnail.
    BFImageBufferPtr findRendered(const QUuid& item, quint64 number, const IntRect& requestArea,
                                  const IntRect& rasterArea, bool allowFromThumbnail, IntRect& outArea);
    void storeRendered(const QUuid& item, quint64 number, const IntRect& requestArea, const BFImageBufferPtr& raster,
                       int kind, const std::shared_ptr<ProgressAbortDelegate>& abort);
    // Debug command: source and rendered rasters leave memory (entries with a
    // compressed form keep it), and the pre/post read cache empties.
    void clearRasterFromCache();
    // Debug command kept for the menu; it has no effect.
    void forceCompressAndDecompress();
    // Render threads of a request: the cache's render threads for kinds 0
    // to 2, one otherwise.
    int threadCountForRequest(const MediaCacheRequest& request) const;
    // The rectangle fitted into the preview size, never enlarged.
    IntRect previewRectFor(const IntRect& rect) const;
    // Preview requests counted by the preview item, two counters chosen by flag.
    static void countPreviewRequest(bool first);
    static quint64 previewRequestCount(bool first);

    // Entries leaving memory with a compressed form and a size class go to
    // disk (null: nowhere). The disk cache itself decides whether it works.
    // The process-wide cache connects DiskCache::instance(); source reads
    // consult the connected disk cache as well.
    static void connectDiskCache(DiskCache* disk);
    static DiskCache* connectedDiskCache();

    // ---- Ranking and budget (pruner, background compressor, space making)
    // The cache's lanes in ranking order with its budget; preCacheOrder and
    // skipActiveItemLane may be given (empty: no pre-cache positions, the
    // active lane always ranked).
    CacheBudget cacheBudget(std::function<QHash<QUuid, int>()> preCacheOrder = {},
                            std::function<bool()> skipActiveItemLane = {});
    // Every held entry, lowest score first.
    QList<CacheEntryRecord> pruneOrder();
    // Rereads "Ram Cache Size" (MB); a lower budget prunes at once.
    void updateRamCacheSize();

    // ---- Overlays (borders, textures, light effects)
    // Folders of a test's own in place of the product's textures folders
    // (the installed textures, then the user's), which every launch uses
    // when none are set; empty goes back to the product's.
    static void setTextureFolders(const QStringList& folders);
    // The path an overlay names: an absolute path as it is; a relative one in
    // the first textures folder that has it, never outside the folders.
    // Empty when none does.
    static QString resolveOverlayPath(const QString& path);
    // The text naming one set of overlay settings: the MD5, in Base64, of
    // their QDataStream form (width, height, fit mode, the two flips, scale,
    // angle, offset, enlarging, quarter-turn flag).
    static QString overlayKey(int fitMode, int width, int height, int quarterTurnFlag, bool flipHorizontal,
                              bool flipVertical, float scale, float angle, float offsetX, float offsetY, bool enlargeForRotation);
    // The overlay fitted to a target of width x height: 1 with the result in
    // overlay, 0 when it cannot be made. With fit mode 0 an overlay of the
    // other shape than the target is turned a quarter; quarterTurnFlag picks
    // the orientation code of a positive quarter turn (8 when set, else 6).
    // Results for relative paths are kept in the source lane.
    int loadOverlay(const QString& path, int fitMode, int width, int height, int quarterTurnFlag, bool flipHorizontal,
                    float scale, float angle, bool flipVertical, float offsetX, float offsetY, BFImageBufferPtr& overlay,
                    const std::shared_ptr<ProgressAbortDelegate>& abort, bool enlargeForRotation);
    // Reads one overlay file fitted to size (turned to the image's own
    // orientation), joined with its "_alpha.jpg" companion when it has no
    // alpha of its own. False when it cannot be read.
    bool readOverlayImage(const QString& path, QSize size, BFImageBufferPtr& out) const;

    // The render framework's way to the active-item lane and to raw
    // re-reads (the process-wide cache installs it as
    // MediaCacheInterface::instance()).
    MediaCacheActiveItems& activeItems() { return *m_activeItems; }

    // ---- Pre-caching (main thread but makeSpaceForPreCache)
    // Replaces the wish list of images likely to be shown next.
    void setPreCacheQueue(const QList<PreCacheEntry>& list);
    // Stops all pre-caching (the item was invalidated).
    void interruptPreCaching(const QUuid& item);
    PreCacheQueue* preCacheQueue() const { return m_preCacheQueue.get(); }
    // Item -> position in the last wish list, for the rankings.
    QHash<QUuid, int> preCacheOrder() const;
    // The make-space job (kind 8), on a job thread.
    void makeSpaceForPreCache(AbortTester* abort);

    // The items the idle disk caching works through (the browser's model,
    // installed by the main window); asked again after a model reset.
    using DiskPrecacheSource = std::function<QList<std::shared_ptr<ImageMediaItem>>()>;
    void setDiskPrecacheSource(DiskPrecacheSource source)
    {
        m_diskPrecacheSource = std::move(source);
        m_diskListStale = true;
    }

    // Where the queue processing takes pre-cache orders from (the pre-cache
    // queue's ready list): false when none is left. Main thread.
    using PreCacheOrderSource = std::function<bool(PreCacheEntry& order)>;
    void setPreCacheOrderSource(PreCacheOrderSource source) { m_preCacheOrders = std::move(source); }
    // Receives the results of the cache's own jobs (pre-cache, make-space).
    using OwnResultHandler = std::function<void(const QVariant& result, const QVariant& identifier)>;
    void setOwnResultHandler(OwnResultHandler handler) { m_ownResults = std::move(handler); }

    // ---- What runs (main thread)
    const QList<MediaCacheJobEntry>& queuedEntries() const { return m_queue; }
    const QList<MediaCacheJobEntry>& runningEntries() const { return m_running; }
    int workerCount() const { return m_workers.size(); }
    int idleWorkerCount() const { return m_processors.size(); }
    bool pluginLaunch() const { return m_pluginLaunch; }
    // The application tells how it was launched (its host adapter lives
    // above the cache): as the host plug-in's server, and standalone.
    void setLaunch(bool pluginLaunch, bool standalone)
    {
        m_pluginLaunch = pluginLaunch;
        m_standalone = standalone;
    }
    bool pipelineSpeedTest() const { return m_pipelineSpeedTest; }
    bool globalAllowFromThumbnails() const { return m_globalAllowFromThumbnails; }
    bool markImagesFromThumbnails() const { return m_markImagesFromThumbnails; }
    // Parameters never rendered by the cache (the test panel's, unless shown).
    const QList<int>& excludedParameters() const { return m_excludedParameters; }
    bool isPruning() const;
    bool isCompressing() const;
    bool isDiskPrecaching() const;
    // The background workers (null once shut down; no disk precaching
    // without a connected disk cache).
    PruneCache* pruner() const { return m_pruner.get(); }
    SlowCompressorThread* slowCompressor() const { return m_slowCompressor.get(); }
    DiskPrecachingThread* diskPrecacher() const { return m_diskPrecacher.get(); }
    // Starts the background compressor unless it runs (the compressor
    // timer's action).
    void startSlowCompressor();

signals:
    void preCacheJobDone(QList<QUuid> items);
    void preCacheJobDoneForItem(QUuid ID, bool fromThumbnail);
    void preCacheJobInterrupted();
    // A source read ran out of memory (emitted on the job thread; the window
    // tells the user).
    void sourceReadOutOfMemory();

public slots:
    void launchCachePrune();
    void onModelAboutToReset();
    void toggleMarkImagesFromThumbnails();
    void toggleGlobalAllowFromThumbnails();
    void callProcessQueue() override;
    void calculateActiveItemCacheSize();
    void BatchProcessQueue();
    QString whatIsProcessing();
    void ProcessQueue();
    void LoadResizeAndProcessDone(MediaCacheJobEntry entry, QVariant result);
    void diskCachingThreadDone();

private:
    bool isAttachedClient(const RequestClient* client) const
    {
        return client == static_cast<const RequestClient*>(this) || hasClient(client);
    }
    void startJob(MediaCacheJobEntry entry);
    // Off the main thread: a walk over gigabytes of heaps takes a while.
    static void startHeapTrim();
    void insertByPriority(const MediaCacheJobEntry& entry);
    void onJobComplete(JobProcessor* worker, const MediaCacheJobEntry& entry, const QVariant& result);
    static void abortJob(const MediaCacheJobEntry& entry);
    void removeQueuedWhere(const std::function<bool(const MediaCacheJobEntry&)>& match);
    void abortRunningWhere(const std::function<bool(const MediaCacheJobEntry&)>& match);
    void grantReadyLocks();
    void checkCacheFill();
    // Off the main thread, after a store that took the lanes past their
    // capacity: a pruning pass on this thread (which drops, the lanes being
    // past where a pass compresses) before the worker decodes the next.
    void makeLaneRoom();
    // Defined with the background workers (pruner, compressor, disk precaching).
    void setUpPreCacheQueue();
    void startBackgroundWorkers();
    // Deletes a pooled worker whose run has ended.
    static void deleteWorker(QObject* worker);
    void stopBackgroundWorkers();
    // The queue is idle: hands the next item that misses disk renders to
    // the disk precaching thread.
    void startIdleDiskCaching();
    // The waits a folder lock adds for the background workers (0 for the
    // disk precaching thread), stopping what works in its folders.
    QList<int> waitsOfBackgroundWork(const DualFolderLockData& data);

    QList<MediaCacheJobEntry> m_queue;
    QList<MediaCacheJobEntry> m_running;
    QList<JobProcessor*> m_processors;  // idle workers
    QList<JobProcessor*> m_workers;     // all workers, owned
    int m_finalRenderingsRunning = 0;
    bool m_previewRunning = false;
    QSet<QString> m_lockedPaths;
    QString m_lockedFolder;
    std::shared_ptr<ProgressAbortDelegate> m_abortDelegate;
    mutable QReadWriteLock m_lock;
    QSize m_precacheSize{2048, 1440};
    QSize m_thumbnailSize{300, 300};
    ImageCacheLane m_renderedLane{QStringLiteral("RenderedLane")};
    ImageCacheLane m_sourceLane{QStringLiteral("SourceLane")};
    ImageCacheLane m_activeItemLane{QStringLiteral("ActiveItemLane")};
    QVariant m_ownRequestId;
    std::atomic<int> m_sourceReadsSinceCompression{0};
    QTimer m_compressTimer;
    int64_t m_ramCacheBytes = 0;
    std::atomic<uint64_t> m_thumbnailPixmapBytes{0};
    bool m_countsProcessMemory = true;
    mutable ResidentBesideLanes m_residentBesideLanes{ProcessMemory::residentBytes};
    std::atomic<bool> m_diskListStale{true};
    QTimer m_processTimer;
    // While the queue works and once after, the heaps give their free pages
    // back: the workers' decodes and resizes leave them behind in every
    // thread's arena. At most kTrimMs after the first job that asked.
    QTimer m_trimTimer;
    QElapsedTimer m_lastBusy;
    QHash<LockTicket<DualFolderLockData>*, QList<int>> m_pendingLocks;
    QHash<LockTicket<DualFolderLockData>*, LockTicketPtr<DualFolderLockData>> m_pendingTickets;
    bool m_markImagesFromThumbnails = false;
    bool m_globalAllowFromThumbnails = true;
    bool m_pipelineSpeedTest = false;
    uint32_t m_maxActiveItemCacheSize = 0;
    bool m_pluginLaunch = false;
    bool m_standalone = true;
    int m_renderThreads = 1;
    std::atomic<bool> m_stopped{false};
    SourceDecodeAhead m_decodeAhead;
    bool m_shutDown = false;
    std::atomic<bool> m_fillCheckPosted{false};
    std::mutex m_laneRoomMutex;
    ReaderFactory m_readerFactory;
    mutable QMutex m_readerFactoryMutex;
    // Items read at least once without embedded previews (at most 20001).
    QSet<QUuid> m_fullyReadItems;
    QMutex m_fullyReadItemsMutex;
    QList<int> m_excludedParameters;
    std::atomic<bool> m_renderOnlyPreviewAndExport{false};
    ExportBacklogQuery m_exportBacklog;
    QMutex m_exportBacklogMutex;
    PreCacheOrderSource m_preCacheOrders;
    OwnResultHandler m_ownResults;
    std::unique_ptr<MediaCacheActiveItems> m_activeItems;
    std::unique_ptr<PreCacheQueue> m_preCacheQueue;
    std::unique_ptr<PruneCache> m_pruner;
    std::unique_ptr<SlowCompressorThread> m_slowCompressor;
    std::unique_ptr<DiskPrecachingThread> m_diskPrecacher;
    DiskPrecacheSource m_diskPrecacheSource;
    QList<std::shared_ptr<ImageMediaItem>> m_diskPrecacheList;
};
