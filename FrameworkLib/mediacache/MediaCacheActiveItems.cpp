#include "MediaCacheActiveItems.h"

#include "HostSelectionMask.h"
#include "ImageMediaItem.h"
#include "MediaCache.h"
#include "MediaParams.h"
#include "PixelOrganization.h"
#include "ProgressAbortDelegate.h"
#include "RunCameraDenoise.h"
#include "SourceLensCorrection.h"

namespace {
std::atomic<bool> s_brushToolActive{false};
}

MediaCacheActiveItems::MediaCacheActiveItems(MediaCache& cache)
    : m_cache(cache),
      m_store(cache.activeItemLane(),
              {[&cache] { return uint64_t(cache.maxActiveItemCacheSize()); },
               // The pruner's mark, not the lanes' capacity: results above it
               // would launch a pass on every store that drops the other lanes.
               [&cache] { return cache.pruneCapacity(); },
               [] { return brushToolActive(); }})
{
}

void MediaCacheActiveItems::setBrushToolActive(bool active)
{
    s_brushToolActive.store(active);
}

bool MediaCacheActiveItems::brushToolActive()
{
    return s_brushToolActive.load();
}

std::shared_ptr<ActiveImageCacheEntry> MediaCacheActiveItems::activeItemResult(const QUuid& itemId,
                                                                               const QString& key,
                                                                               const IntRect& blockArea,
                                                                               const IntRect& outputArea)
{
    return m_store.load(itemId, key, blockArea, outputArea);
}

void MediaCacheActiveItems::storeActiveItemResult(const QUuid& itemId, std::shared_ptr<ActiveImageCacheEntry> entry,
                                                  const IntRect& area, const QString& key, bool isPlaceholder)
{
    m_store.store(itemId, key, entry, area, isPlaceholder);
}

QStringList MediaCacheActiveItems::activeItemKeys(const QUuid& itemId)
{
    return m_store.keys(itemId);
}

void MediaCacheActiveItems::touchActiveItemResult(const QUuid& itemId, const QString& key)
{
    m_store.touch(itemId, key);
}

void MediaCacheActiveItems::dropActiveItemResult(const QUuid& itemId, const QString& key)
{
    m_store.drop(itemId, key);
}

std::shared_ptr<ActiveImageCacheEntry> MediaCacheActiveItems::activeItemResultByKey(const QUuid& itemId,
                                                                                    const QString& key)
{
    return m_store.peek(itemId, key);
}

void MediaCacheActiveItems::prepareActiveItemStore(const QUuid& itemId, const QString& kindName)
{
    const QHash<QUuid, QSet<QString>> held = m_cache.activeItemLane().allKeys();
    const bool tooMany = held.size() > kMaxItemsWithResults;
    for (auto it = held.constBegin(); it != held.constEnd(); ++it) {
        if (it.key() == itemId)
            continue;
        for (const QString& key : it.value())
            if (tooMany || key.endsWith(kindName))
                m_store.removeResults(it.key(), key);
    }
}

void MediaCacheActiveItems::readRawImageFromDisk(const ImageMediaItem& item, const MediaParams& params,
                                                 const IntRect& sourceArea, const IntRect& sizeRect, int kind,
                                                 std::shared_ptr<BFImageBuffer>& destination,
                                                 ProgressAbortDelegate* progressAbort, bool userFlag,
                                                 const PixelOrganization& organization, int maxValue, bool flag)
{
    // The caller keeps its delegate alive for the call; the cache only polls it.
    const std::shared_ptr<ProgressAbortDelegate> abort(progressAbort, [](ProgressAbortDelegate*) {});
    // The source loading records the read's outcome in the item it is given;
    // the render's item is not ours to change.
    ImageMediaItem reader(item);
    PixelOrganization readOrganization = organization;
    int readMaxValue = maxValue;
    m_cache.loadSourceImage(reader, params, sourceArea, sizeRect, kind, destination,
                            progressAbort ? abort : nullptr, userFlag, readOrganization, readMaxValue, flag);
    // The whole image, uncropped, gets the lens correction the render gives
    // its source (a cropped one was corrected at the read), so what is found
    // in it (spots, say) lies where the rendered image shows it. A part of
    // the image cannot be corrected on its own: the correction works about
    // the whole image's centre.
    if (!destination || (progressAbort && progressAbort->AbortRequested()) || sourceArea != sizeRect
        || HostSelectionMask::isMaskItem(item) || SourceIsCroppedAtRead(params))
        return;
    destination = SourceLensCorrection::shared().correct(item, params, destination, MediaCache::renderThreadCount(),
                                                         progressAbort ? abort : nullptr);
}
