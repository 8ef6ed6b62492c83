/*
 * Drops, stores and looks up cached rasters, and links the memory cache to the disk cache.
 * Invalidating an item reaches the memory lanes, the disk and the read cache, while clearing
 * rasters acts on the source and rendered lanes and the read cache for all items. Rendered rasters
 * are keyed by item and edit number, so a changed edit misses the old entry. The preview counters
 * and the connected disk pointer are process-wide atomics.
 */
#include "MediaCache.h"

#include "DiskCache.h"
#include "DiskPrecachingThread.h"
#include "PrePostReadCache.h"

void MediaCache::invalidate(const ImageMediaItem& item)
{
    const QUuid id = item.id();
    // Pre-caching for the item is interrupted before its entries are removed from the lanes.
    interruptPreCaching(id);
    m_renderedLane.removeItem(id);
    m_sourceLane.removeItem(id);
    m_activeItemLane.removeItem(id);
    // A null id names no item on disk, so only the disk step is skipped for it.
    if (!id.isNull())
        DiskCache::instance()->invalidate(id);
    if (m_diskPrecacher)
        m_diskPrecacher->cancelIfCurrent(item);
    PrePostReadCache::instance().onItemInvalidated(item);
}

BFImageBufferPtr MediaCache::findRendered(const QUuid& item, quint64 number, const IntRect& requestArea,
                                          const IntRect& rasterArea, bool allowFromThumbnail, IntRect& outArea)
{
    return m_renderedLane.findRaster(item, QString::number(number), requestArea, rasterArea, allowFromThumbnail,
                                     outArea, true);
}

// A null raster is ignored. The number is turned into the same decimal key that findRendered
// searches for, so both must change together.
void MediaCache::storeRendered(const QUuid& item, quint64 number, const IntRect& requestArea,
                               const BFImageBufferPtr& raster, int kind,
                               const std::shared_ptr<ProgressAbortDelegate>& abort)
{
    if (!raster)
        return;
    auto entry = std::make_shared<ImageCacheEntry>();
    entry->item = item;
    entry->frameRect = requestArea;
    entry->preCache = kind == MediaCacheRequest::PreCacheStandardSize;
    entry->setRaster(raster);
    m_renderedLane.insert(item, QString::number(number), entry, abort);
}

namespace {
std::atomic<quint64> s_previewRequests[2];
}

void MediaCache::clearRasterFromCache()
{
    m_sourceLane.releaseRasters();
    m_renderedLane.releaseRasters();
    PrePostReadCache::instance().clear();
}

// The debug menu's command; it changes nothing in the cache.
void MediaCache::forceCompressAndDecompress() {}

int MediaCache::threadCountForRequest(const MediaCacheRequest& request) const
{
    // A range test on the enum: a kind added between these two values gets the full thread count
    // as well.
    const bool fullRender = request.kind >= MediaCacheRequest::FinalRendering
                            && request.kind <= MediaCacheRequest::FullResPreviewBackground;
    return fullRender ? m_renderThreads : 1;
}

// Like precacheRectFor, but for a given rectangle, whose origin is scaled along with it.
IntRect MediaCache::previewRectFor(const IntRect& rect) const
{
    IntRect fitted;
    double scale = 1.0;
    scaleRectToFit(rect, m_precacheSize, fitted, scale, false);
    return fitted;
}

void MediaCache::countPreviewRequest(bool first)
{
    s_previewRequests[first ? 0 : 1].fetch_add(1);
}

quint64 MediaCache::previewRequestCount(bool first)
{
    return s_previewRequests[first ? 0 : 1].load();
}

namespace {
std::atomic<DiskCache*> s_connectedDisk{nullptr};
}

DiskCache* MediaCache::connectedDiskCache()
{
    return s_connectedDisk.load();
}

// The pointer is not owned and the callback keeps a copy of it, so call this with null before the
// disk cache is destroyed; that also removes the callback.
void MediaCache::connectDiskCache(DiskCache* disk)
{
    s_connectedDisk.store(disk);
    if (!disk) {
        ImageCacheEntry::setDiskOffer({});
        return;
    }
    ImageCacheEntry::setDiskOffer([disk](const QUuid& item, const QString& diskKind, const MediaCompressorPtr& form) {
        disk->writeToDisk(item, diskKind, form);
    });
}
