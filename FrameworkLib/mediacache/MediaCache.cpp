#include "MediaCache.h"

#include "AbstractMediaItemHandler.h"
#include "BFImageBufferMetaType.h"
#include "BFThreadPool.h"
#include "ColorManager.h"
#include "DiskCache.h"
#include "DiskPrecachingThread.h"
#include "FirstRenderWarmUp.h"
#include "FourCharCode.h"
#include "HeapTrim.h"
#include "ImageIO2.h"
#include "JobProcessor.h"
#include "LayerComposition.h"
#include "LiveItemCount.h"
#include "LogToConsole.h"
#include "MediaCacheActiveItems.h"
#include "MediaLock.h"
#include "MediaCacheMetaTypes.h"
#include "ParameterRegistry.h"
#include "PreCacheQueue.h"
#include "PrePostReadCache.h"
#include "PruneCache.h"
#include "QPSDImageIO.h"
#include "RasterBlockPool.h"
#include "RawDevelopProfile.h"
#include "ReadImageResult.h"
#include "RenderAllLayersResult.h"
#include "SharedSettings.h"
#include "SlowCompressorThread.h"
#include "UnreadableFiles.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include "RamCacheBudget.h"

#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

// The warm-up is asked to abort first (its render tests the flag), so the
// wait is short; one stuck in a library load is still waited for, as the
// colour set-up, the thread pool and the rasters it uses must not go under it.
constexpr int kWarmUpLogAfterMs = 3000;

// Waits for the warm-up to end; says so in the log when it takes long.
void joinWarmUp()
{
    if (FirstRenderWarmUp::hasEnded() || FirstRenderWarmUp::waitForEnd(kWarmUpLogAfterMs)
        || FirstRenderWarmUp::hasEnded())
        return;
    LogToConsole(QStringLiteral("MediaCache: waiting for the first-render warm-up, %1 ms after the quit asked it "
                                "to stop")
                     .arg(kWarmUpLogAfterMs));
    while (!FirstRenderWarmUp::hasEnded())
        FirstRenderWarmUp::waitForEnd(kWarmUpLogAfterMs);
}

// Drops the given references on up to eight threads at once, the calling
// one among them; returns once every one is dropped.
void releaseTogether(std::vector<ImageCacheEntryPtr>& entries)
{
    constexpr size_t kEntriesPerThread = 16;
    const size_t helpers = std::min<size_t>(7, entries.size() / kEntriesPerThread);
    std::atomic<size_t> next{0};
    const auto release = [&] {
        for (size_t i = next++; i < entries.size(); i = next++)
            entries[i].reset();
    };
    std::vector<std::thread> threads;
    for (size_t n = 0; n < helpers; ++n)
        threads.emplace_back(release);
    release();
    for (std::thread& thread : threads)
        thread.join();
    entries.clear();
}

int64_t defaultRamCacheMegabytes()
{
    return RamCacheBudget::defaultRamCacheSize();
}

double applicationDevicePixelRatio()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? qGuiApp->devicePixelRatio() : 1.0;
}

}  // namespace

namespace {
std::atomic<MediaCache*> processCache{nullptr};
// How the program was launched, for the process-wide cache whenever it is made.
std::atomic<bool> processPluginLaunch{false};
std::atomic<bool> processStandalone{true};
}

MediaCache* MediaCache::existingInstance()
{
    return processCache.load();
}

void MediaCache::setProcessLaunch(bool pluginLaunch, bool standalone)
{
    processPluginLaunch = pluginLaunch;
    processStandalone = standalone;
    if (MediaCache* cache = processCache.load())
        cache->setLaunch(pluginLaunch, standalone);
}

MediaCache* MediaCache::instance()
{
    // The disk cache exists first so that it is destroyed last: entries
    // leaving memory at exit may still be handed to it.
    // Connected before the cache is made, so that its disk precaching has it.
    static DiskCache* const disk = [] {
        // The lock's provider table too must outlive the cache, whose
        // destructor takes its entry out.
        MediaLock::setTargetProvider(MediaLock::MediaCacheTarget, {});
        DiskCache* created = DiskCache::instance();
        connectDiskCache(created);
        return created;
    }();
    Q_UNUSED(disk);
    // The read-ahead cache too, made before the cache and so destroyed after
    // it among the process's static destructors: the cache's destructor
    // empties it.
    PrePostReadCache::instance();
    // So too the colour set-up and the thread pool that the cache, its
    // workers and its warm-up use, whoever would make them first.
    ColorManager::instance();
    BFThreadPool::instance();
    static MediaCache cache;
    static const bool registered = [] {
        cache.setLaunch(processPluginLaunch, processStandalone);
        processCache = &cache;
        // Jobs still running when the application object goes end then, not
        // among the process's static destructors: by that time the libraries
        // a render calls into (the OpenCL compiler, loaded on first use) may
        // have torn their own state down under it.
        qAddPostRoutine([] {
            if (MediaCache* current = processCache.load())
                current->shutdown();
            // Joined here, while the colour set-up and the raster allocator
            // it renders with surely live.
            joinWarmUp();
            // The read-ahead cache's rasters go while their allocator lives.
            PrePostReadCache::instance().setCurrentItemProvider({});
            PrePostReadCache::instance().clear();
        });
        // Renders keep the edited item's stage results in this cache.
        MediaCacheInterface::setInstance(&cache.activeItems());
        // Item changes that render differently drop the item's rasters here.
        AbstractMediaItemHandler::setRenderCacheInvalidator([](const MediaItemPtr& item) {
            const auto* image = dynamic_cast<const ImageMediaItem*>(item.get());
            MediaCache* const current = processCache.load();
            if (image && current)
                current->invalidate(*image);
        });
        // Overlay layers read their texture files through this cache.
        LayerComposition::setDefaultLoader([](const QString& path, int fit, int width, int height, int quarterTurn,
                                              bool flipH, float zoom, float angle, bool flipV, float x, float y,
                                              BFImageBufferPtr& out,
                                              const std::shared_ptr<ProgressAbortDelegate>& abort, bool moveFreely) {
            MediaCache* const current = processCache.load();
            return current ? current->loadOverlay(path, fit, width, height, quarterTurn, flipH, zoom, angle, flipV, x, y,
                                                  out, abort, moveFreely)
                           : 0;
        });
        // The PSD writer's embedded thumbnail takes the preview size.
        QPSDImageIO::setThumbnailBox([](const IntRect& image) {
            MediaCache* const current = processCache.load();
            return current ? current->previewRectFor(image) : IntRect();
        });
        // File operations lock the cache's folders through MediaLock.
        MediaLock::setTargetProvider(MediaLock::MediaCacheTarget, [] {
            MediaLock::Target target;
            if (MediaCache* cache = processCache.load()) {
                target.lockable = cache;
                target.object = cache;
            }
            return target;
        });
        return true;
    }();
    Q_UNUSED(registered);
    return &cache;
}

MediaCache::MediaCache() : MediaCache(Options()) {}

MediaCache::MediaCache(const Options& options)
    : m_ownRequestId(QStringLiteral("dummyMakeSpaceForPreCacheUserData"))
{
    locker = new Locker<DualFolderLockData>(this, false);

    m_processTimer.setParent(this);
    m_pluginLaunch = false;
    m_standalone = true;

    const int64_t megabytes = QSettings().value(SettingsKey::RamCacheSize, qlonglong(defaultRamCacheMegabytes()))
                                  .toLongLong();
    m_ramCacheBytes = options.ramCacheBytes >= 0 ? options.ramCacheBytes : megabytes * 1048576;
    m_countsProcessMemory = options.countsProcessMemory;
    calculateActiveItemCacheSize();

    registerMediaCacheMetaTypes();

    m_renderThreads = options.renderThreads > 0 ? options.renderThreads : renderThreadCount();
    const int workers = options.workerCount > 0 ? options.workerCount
                                                : std::max(1, 2 * QThreadPool::globalInstance()->maxThreadCount());
    for (int index = 0; index < workers; ++index) {
        auto* worker = new JobProcessor(this);
        BFThreadPool::instance()->addThread(QStringLiteral("MediaCache%1").arg(index), worker,
                                            QStringLiteral("MediaCache"));
        m_workers.append(worker);
        m_processors.append(worker);
        // Queued: the worker emits on its pooled thread.
        connect(worker, &JobProcessor::complete, this,
                [this, worker](MediaCacheJobEntry entry, QVariant result) {
                    onJobComplete(worker, entry, result);
                },
                Qt::QueuedConnection);
    }

    const double ratio = options.devicePixelRatio > 0 ? options.devicePixelRatio : applicationDevicePixelRatio();
    if (ratio > 1.0) {
        m_precacheSize = QSize(4096, 2880);
        m_thumbnailSize = QSize(600, 600);
    }

    m_renderedLane.setKeepAllKeys(false);
    m_activeItemLane.setMultiEntries(false);
    m_activeItemLane.setCompressionAllowed(false);
    m_activeItemLane.setKeepEntriesOnPrune(true);
    for (ImageCacheLane* lane : {&m_renderedLane, &m_sourceLane, &m_activeItemLane})
        lane->setFillCheck([this] { checkCacheFill(); });
    m_activeItems = std::make_unique<MediaCacheActiveItems>(*this);

    m_abortDelegate = std::make_shared<ProgressAbortDelegate>();
    // The cache is the client of its own pre-cache and make-space jobs. It
    // is not entered in its own client set: a client leaving the set calls
    // back into the server, which would be half destroyed by then.

    m_compressTimer.setSingleShot(true);
    m_compressTimer.setInterval(5000);
    m_diskListStale = true;
    m_processTimer.setSingleShot(true);
    m_processTimer.setInterval(0);
    connect(&m_processTimer, &QTimer::timeout, this, &MediaCache::ProcessQueue);
    m_trimTimer.setParent(this);
    m_trimTimer.setSingleShot(true);
    m_trimTimer.setInterval(kTrimMs);
    connect(&m_trimTimer, &QTimer::timeout, this, &MediaCache::startHeapTrim);
    // What the program holds beside the lanes grows without a store too
    // (items arriving, a render's buffers): the lanes are looked at as often.
    connect(&m_trimTimer, &QTimer::timeout, this, &MediaCache::checkCacheFill);

    QSettings settings;
    settings.beginGroup(QStringLiteral("Debug"));
    m_markImagesFromThumbnails = settings.value(QStringLiteral("MarkImagesFromThumbnails"), false).toBool();
    m_globalAllowFromThumbnails =
        settings.value(QStringLiteral("GlobalAllowFromThumbnails"), m_globalAllowFromThumbnails).toBool();
    if (!settings.value(QStringLiteral("ShowTestPanel"), false).toBool())
        m_excludedParameters = ParameterRegistry::instance().parametersInCategory(fourCharCode("TEgr"));
    settings.endGroup();
    {
        SharedSettings shared;
        shared.beginGroup(QStringLiteral("MediaCache"));
        m_pipelineSpeedTest =
            shared.value(QStringLiteral("CreativeRenderingPipelineSpeedTest"), m_pipelineSpeedTest).toBool();
    }

    setUpPreCacheQueue();
    startBackgroundWorkers();
    // The first thumbnails of a run would otherwise pay for it together.
    FirstRenderWarmUp::startOnce();
}

MediaCache::~MediaCache()
{
    if (processCache.load() == this) {
        processCache = nullptr;
        MediaLock::setTargetProvider(MediaLock::MediaCacheTarget, {});
        PrePostReadCache::instance().clear();
    }
    if (MediaCacheInterface::instance() == m_activeItems.get())
        MediaCacheInterface::setInstance(nullptr);
    shutdown();
    // It uses the process's colour and pipeline set-up, which must outlive
    // it; the quit may have waited for it already.
    joinWarmUp();
    m_renderedLane.clear();
    m_sourceLane.clear();
    m_activeItemLane.clear();
}

void MediaCache::stopAll()
{
    m_stopped = true;
    m_abortDelegate->SetAbortRequested(true);
    for (const MediaCacheJobEntry& entry : qAsConst(m_running))
        entry.abortDelegate->SetAbortRequested(true);
    m_queue.clear();
    m_decodeAhead.cancel();
    if (DiskCache* disk = connectedDiskCache())
        disk->pause();
    if (m_diskPrecacher)
        m_diskPrecacher->abort();
    // The compressor runs at idle priority: on a loaded machine it would
    // hold a close that waits for the cache for as long as it gets no
    // processor. Its timer must not start it again meanwhile.
    m_compressTimer.stop();
    if (m_slowCompressor)
        m_slowCompressor->requestStop();
    if (m_pruner)
        m_pruner->requestAbort();
}

void MediaCache::resume()
{
    if (m_shutDown)
        return;
    m_stopped = false;
    m_abortDelegate->SetAbortRequested(false);
    QTimer::singleShot(0, this, &MediaCache::ProcessQueue);
    if (DiskCache* disk = connectedDiskCache())
        disk->resume();
}

void MediaCache::shutdown()
{
    if (m_shutDown)
        return;
    FirstRenderWarmUp::requestStop();
    stopAll();
    m_shutDown = true;
    m_processTimer.stop();
    m_trimTimer.stop();
    m_compressTimer.stop();
    stopBackgroundWorkers();
    // A job that was handed to a worker may not have begun yet; every worker
    // reports idle only once its run (if any) has ended.
    for (JobProcessor* worker : qAsConst(m_workers))
        worker->requestAbort();
    for (JobProcessor* worker : qAsConst(m_workers))
        worker->waitUntilIdle();
    for (JobProcessor* worker : qAsConst(m_workers))
        deleteWorker(worker);
    m_workers.clear();
    m_processors.clear();
    m_running.clear();
}

void MediaCache::deleteWorker(QObject* worker)
{
    // A pooled thread that has just finished a run may still be on its way
    // out of the worker's event handler: it deletes the worker itself.
    BFThreadPool::instance()->deleteWorker(worker);
}

bool MediaCache::isBusy() const
{
    return !m_running.isEmpty() || isPruning() || isCompressing() || isDiskPrecaching();
}

QString MediaCache::whatIsProcessing()
{
    QString text = QStringLiteral("______  MediaCache Running Jobs:\n");
    for (const MediaCacheJobEntry& entry : qAsConst(m_running)) {
        text += QStringLiteral("______  In Process ID(%5) %1  %2  %3 in %4")
                    .arg(entry.item->fileName(), MediaCacheRequest::kindName(entry.request.kind))
                    .arg(entry.request.countsAsPrecache ? 1 : 0)
                    .arg(entry.workerName)
                    .arg(entry.request.requestNumber);
        if (entry.aborted())
            text += QStringLiteral("( Canceling )");
        text += QLatin1Char('\n');
    }
    return text;
}

QStringList MediaCache::runningJobDescriptions() const
{
    QStringList lines;
    for (const MediaCacheJobEntry& entry : m_running) {
        QString line = QStringLiteral("[%1] %2 [%3]")
                           .arg(entry.workerName, entry.item->filePath(),
                                MediaCacheRequest::kindName(entry.request.kind));
        if (entry.aborted())
            line += QStringLiteral(" (cancelled)");
        lines.append(line);
    }
    return lines;
}

void MediaCache::clearRamCache()
{
    // An entry leaving with a form not yet on the disk writes it there, and
    // every write waits for the disk: one after another, a full cache's
    // thousands of them held a quit for seconds. Let go on several threads.
    std::vector<ImageCacheEntryPtr> leaving = m_renderedLane.takeAll();
    for (ImageCacheLane* lane : {&m_sourceLane, &m_activeItemLane}) {
        std::vector<ImageCacheEntryPtr> more = lane->takeAll();
        leaving.insert(leaving.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    }
    releaseTogether(leaving);
    PrePostReadCache::instance().clear();
}

int MediaCache::renderThreadCount(bool reread)
{
    static std::atomic<int> cached{-1};
    if (cached.load() != -1 && !reread)
        return cached.load();
    // The raw develop slots are counted by the same rule.
    const int count = RawDevelopProfile::renderThreadsFromSettings();
    cached = count;
    return count;
}

void MediaCache::calculateActiveItemCacheSize()
{
    uint64_t largest = 0;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        for (QScreen* screen : QGuiApplication::screens()) {
            const QRect geometry = screen->geometry();
            const double ratio = screen->devicePixelRatio();
            const uint64_t bytes = uint64_t(geometry.width()) * uint64_t(geometry.height()) * uint64_t(ratio * ratio);
            largest = std::max(largest, bytes);
        }
    }
    m_maxActiveItemCacheSize = uint32_t(std::min<uint64_t>(largest * 72, UINT32_MAX));
    LogToConsole(QStringLiteral("MaxActiveItemCacheSize = %1").arg(m_maxActiveItemCacheSize / 1048576));
}

void MediaCache::startHeapTrim()
{
    QThreadPool::globalInstance()->start([] {
        RasterBlockPool::instance().releaseKept();
        HeapTrim::trim();
    });
}

void MediaCache::setThumbnailPixmapBytes(uint64_t bytes)
{
    const uint64_t before = m_thumbnailPixmapBytes.exchange(bytes);
    if (bytes > before)
        checkCacheFill();
}

uint64_t MediaCache::heldBesideLanes() const
{
    const uint64_t reckoned = m_thumbnailPixmapBytes.load() + LiveItemCount::heldBytes();
    if (!m_countsProcessMemory)
        return reckoned;
    const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
    // Blocks the pool keeps for the next rasters are the lanes' memory freed
    // and not yet given back: counted beside them, a pass that frees rasters
    // would shrink the lanes' room by as much and call for the next pass.
    const uint64_t lanes = m_renderedLane.totalSize() + m_sourceLane.totalSize() + m_activeItemLane.totalSize()
        + RasterBlockPool::instance().keptBytes();
    return std::max(reckoned, m_residentBesideLanes.bytes(lanes, now));
}

uint64_t MediaCache::laneCapacity() const
{
    const uint64_t limit = uint64_t(std::max<int64_t>(0, m_ramCacheBytes));
    return limit - std::min(heldBesideLanes(), limit / 2);
}

uint64_t MediaCache::pruneCapacity() const
{
    return uint64_t(double(laneCapacity()) / PruneCache::kCompressBelowRatio);
}

float MediaCache::fillRatio() const
{
    const uint64_t held = m_renderedLane.totalSize() + m_sourceLane.totalSize() + m_activeItemLane.totalSize();
    return float(held) / float(laneCapacity());
}

void MediaCache::checkCacheFill()
{
    // Lanes call this from any thread, never under their lock; pruning runs
    // later on the main thread's event loop, once per burst of stores. Not a
    // number (no limit and nothing held) asks for nothing.
    if (!(double(fillRatio()) * PruneCache::kCompressBelowRatio >= 1.0))
        return;
    if (!m_fillCheckPosted.exchange(true))
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_fillCheckPosted = false;
                // A worker that stored past the capacity may have made the
                // room meanwhile: a second pass would take another quarter.
                if (double(fillRatio()) * PruneCache::kCompressBelowRatio >= 1.0)
                    launchCachePrune();
            },
            Qt::QueuedConnection);
    // Past the capacity itself a burst of decodes outruns the pruner, which
    // starts from the main thread's event loop: the worker that stored makes
    // room before it decodes the next, so the lanes pass their capacity by at
    // most one raster a worker. A thread of idle priority (the disk
    // precacher) leaves it to the pruner: on a busy machine it would hold
    // the workers waiting for the room it makes.
    QThread* const current = QThread::currentThread();
    if (current != thread() && current->priority() != QThread::IdlePriority && fillRatio() >= 1.0f)
        makeLaneRoom();
}

void MediaCache::setValidityFromReadResult(ImageMediaItem& item, const ReadImageResult& result)
{
    // The window's budget refused the decode; the file may be sound.
    if (result.failInfo == ReadImageFailInfo::OverMemoryBudget)
        return;
    item.setMediaFileValidity(result.validityCode());
    // Memory is not the file's fault.
    if (!result.Succeeded() && result.failInfo != ReadImageFailInfo::OutOfMemory)
        UnreadableFiles::report(item.mediaFile().path().toString(), result.failureText());
}

namespace {

// The stripes of a thumbnail-made image; false when it is not one.
bool markImage(QImage& image)
{
    if (image.isNull() || image.text(QStringLiteral("fromThumbnailData")) != QLatin1String("true")
        || image.height() < 20)
        return false;
    const int step = image.height() / 5;
    QPainter painter(&image);
    for (int y = 0; y < image.height() - 1; y += step) {
        painter.setPen(Qt::black);
        painter.drawLine(0, y, image.width() - 1, y);
        painter.setPen(Qt::white);
        painter.drawLine(0, y + 1, image.width() - 1, y + 1);
    }
    return true;
}

}  // namespace

void MediaCache::markFromThumbnail(QVariant& result)
{
    if (result.canConvert<QImage>() && result.userType() == QMetaType::QImage) {
        QImage image = result.value<QImage>();
        if (markImage(image))
            result = QVariant(image);
        return;
    }
    if (result.userType() == qMetaTypeId<BFImageBufferPtr>()) {
        const BFImageBufferPtr raster = result.value<BFImageBufferPtr>();
        if (!raster || !raster->userFlag || raster->Height() < 20)
            return;
        const int height = raster->Height();
        const int step = height / 5;
        const int64_t rowBytes = int64_t(raster->Width()) * raster->pixelStride;
        for (int y = 0; y < height - 1; y += step) {
            auto* row = static_cast<uint8_t*>(raster->data) + int64_t(y) * raster->rowStride;
            std::fill(row, row + rowBytes, uint8_t(0));
            std::fill(row + raster->rowStride, row + raster->rowStride + rowBytes, uint8_t(255));
        }
        return;
    }
    if (result.userType() == qMetaTypeId<RenderAllLayersResultPtr>()) {
        const RenderAllLayersResultPtr layers = result.value<RenderAllLayersResultPtr>();
        if (!layers || !layers->asImages())
            return;
        // A marked copy: the job's own result stays as it was.
        auto marked = std::make_shared<RenderAllLayersResult>(*layers);
        bool any = false;
        for (QImage& image : marked->layerImages())
            any = markImage(image) || any;
        if (any)
            result = QVariant::fromValue(marked);
    }
}

void MediaCache::toggleMarkImagesFromThumbnails()
{
    m_markImagesFromThumbnails = !m_markImagesFromThumbnails;
    QSettings().setValue(QStringLiteral("Debug/MarkImagesFromThumbnails"), m_markImagesFromThumbnails);
}

void MediaCache::toggleGlobalAllowFromThumbnails()
{
    m_globalAllowFromThumbnails = !m_globalAllowFromThumbnails;
    QSettings().setValue(QStringLiteral("Debug/GlobalAllowFromThumbnails"), m_globalAllowFromThumbnails);
}

void MediaCache::onModelAboutToReset()
{
    m_diskListStale = true;
}

void MediaCache::BatchProcessQueue()
{
    if (!m_processTimer.isActive())
        m_processTimer.start();
}

void MediaCache::callProcessQueue()
{
    ProcessQueue();
}

void MediaCache::setReaderFactory(ReaderFactory factory)
{
    QMutexLocker locker(&m_readerFactoryMutex);
    m_readerFactory = std::move(factory);
}

std::shared_ptr<ImageIO2> MediaCache::createReader(const QString& path) const
{
    ReaderFactory factory;
    {
        QMutexLocker locker(&m_readerFactoryMutex);
        factory = m_readerFactory;
    }
    return factory ? factory(path) : ImageIO2::create(path);
}
