#include "DiskPrecachingThread.h"

#include <QMutexLocker>

#include "DiskCache.h"
#include "ImageMediaItem.h"
#include "MediaCache.h"
#include "MediaCompressor.h"
#include "PipelineRunHelpers.h"
#include "PrePostReadCache.h"

const char DiskPrecachingThread::kFullKey[] = "OneToOne";
const char DiskPrecachingThread::kPreviewKey[] = "Preview";
const char DiskPrecachingThread::kThumbKey[] = "Thumb";

DiskPrecachingThread::DiskPrecachingThread(MediaCache* cache, DiskCache* disk) : m_cache(cache), m_disk(disk)
{
    setObjectName(QStringLiteral("DiskPrecachingThread"));
}

DiskPrecachingThread::~DiskPrecachingThread()
{
    abort();
    wait();
}

void DiskPrecachingThread::setItem(const std::shared_ptr<ImageMediaItem>& item)
{
    QMutexLocker locker(&m_mutex);
    m_invalidateAfter.store(false);
    m_abort->SetAbortRequested(false);
    // A copy of its own: the browser may edit the item meanwhile.
    m_item = item ? std::make_shared<ImageMediaItem>(*item) : nullptr;
    if (m_item)
        m_item->setDetachedCopy(true);
}

std::shared_ptr<ImageMediaItem> DiskPrecachingThread::item() const
{
    QMutexLocker locker(&m_mutex);
    return m_item;
}

void DiskPrecachingThread::cancelIfCurrent(const ImageMediaItem& item)
{
    QMutexLocker locker(&m_mutex);
    if (m_item && PrePostReadCache::isUsable(*m_item) && m_item->id() == item.id()) {
        m_abort->SetAbortRequested(true);
        m_invalidateAfter.store(true);
    }
}

void DiskPrecachingThread::abort()
{
    m_abort->SetAbortRequested(true);
}

void DiskPrecachingThread::run()
{
    std::shared_ptr<ImageMediaItem> item = this->item();
    if (!item || !PrePostReadCache::isUsable(*item))
        return;
    const QUuid id = item->id();
    const QString fullKey = QLatin1String(kFullKey);
    const QString previewKey = QLatin1String(kPreviewKey);
    const QString thumbKey = QLatin1String(kThumbKey);
    const bool full = m_disk->isCached(id, fullKey);
    const bool preview = m_disk->isCached(id, previewKey);
    const bool thumb = m_disk->isCached(id, thumbKey);
    if (full && preview && thumb)
        return;

    const IntRect fullRect(0, 0, item->pixelWidth(), item->pixelHeight());
    BFImageBufferPtr current;
    auto load = [&](const IntRect& rect) {
        BFImageBufferPtr image;
        PixelOrganization organization;
        int maxValue = 0;
        m_cache->loadSourceImage(*item, item->params(), rect, rect, MediaCacheRequest::DiskCaching, image, m_abort,
                                 false, organization, maxValue, false);
        return image;
    };
    auto keep = [&](const QString& key) {
        if (!current || aborted())
            return;
        auto compressor = std::make_shared<MediaCompressor>();
        if (compressor->compress(current))
            m_disk->writeToDisk(id, key, compressor);
    };
    // The standard size of the edit's image (its crop or crop transform
    // fitted into size) is made, as a source read does, from the whole
    // image at the scale that lets the crop fill it: a read of the item then
    // finds it on disk as it is, undistorted. A raster of the output's own
    // size (the crop transform's output fitted into the standard size) would
    // not be the area a read asks for, and every read would decode the file
    // again in its place.
    auto standard = [&](const IntRect& frame) { return MediaCache::sourceRectForFrame(*item, frame, item->params()); };
    auto step = [&](const IntRect& target, const QString& key) {
        if (current)
            current = RunResizePipeline(current, current->area, target, target, 1, m_abort);
        if (!current && !aborted())
            current = load(target);
        keep(key);
    };

    // A whole picture is decoded ahead only while it takes at most half the
    // window's decode budget; a larger one is decoded when a full-size view
    // asks for it, and its smaller classes are read reduced from the file.
    const uint64_t budget = m_cache->decodeMemoryBudget();
    const bool wholeAhead = budget == 0 || MediaCache::fullDecodeBytes(*item) <= budget / 2;
    if (!aborted() && !full && wholeAhead) {
        current = load(fullRect);
        keep(fullKey);
    }
    if (!aborted() && !preview)
        step(standard(m_cache->precacheRectFor(*item)), previewKey);
    if (!aborted() && !thumb)
        step(standard(m_cache->thumbnailRectFor(*item)), thumbKey);
    if (m_invalidateAfter.load())
        m_disk->invalidate(id);
}
