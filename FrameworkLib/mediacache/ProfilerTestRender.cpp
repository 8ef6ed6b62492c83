/*
 * Builds a fixed test item and its request and submits them to the media cache. submit() chains
 * the steps: it makes the item, sizes the request from it, clears the memory cache so that earlier
 * results cannot answer, then hands over a detached copy.
 */
#include "ProfilerTestRender.h"

#include "ColorManager.h"
#include "DisplayParams.h"
#include "FileTypes.h"
#include "GPEngine.h"
#include "ImageMediaItem.h"
#include "MediaCache.h"
#include "MediaCacheRequest.h"
#include "MediaParams.h"
#include "RawImageIO.h"

#include <QUuid>

namespace ProfilerTestRender
{

std::shared_ptr<ImageMediaItem> makeItem()
{
    QSize const size(3648, 2736);
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), fileTypeForPath(RawImageIO::kProfilerPath), 1,
                                                 size);
    item->setFolder(QString());
    item->setFileName(RawImageIO::kProfilerPath);
    ImageMediaItemMetadata metadata = item->metadata();
    metadata.cameraMake = QStringLiteral("Fujifilm");
    metadata.cameraModel = QStringLiteral("HS10 HS11");
    metadata.iso = 500;
    item->setMetadata(metadata);
    // The edit lives in the kernel resources, which the engine registers.
    GPEngine::instance();
    MediaParams edit;
    // When the edit does not load, the item is still returned, with the parameters it was created
    // with.
    if (MediaParams::loadFromFile(QStringLiteral(":kernels/GPUProfiler.r1o"), edit, true))
        item->setParams(edit);
    return item;
}

MediaCacheRequest makeRequest(ImageMediaItem const& item, QSize target)
{
    MediaCacheRequest request;
    request.kind = MediaCacheRequest::FullResPreview;
    // QSize counts as empty when either side is zero or less, so 800 x 0 also falls back to the
    // item's full size.
    request.targetSize = target.isEmpty() ? item.imageSize() : target;
    request.targetArea = IntRect(0, 0, request.targetSize.width(), request.targetSize.height());
    request.wholeImage = true;
    request.maxChannelValue = 255;
    request.displayProfile = ColorManager::instance().standardProfile(ColorManager::kSRGB);
    request.applyCurrentEdit = true;
    // A complete render, never answered from a thumbnail.
    request.allowThumbnailData = false;
    return request;
}

bool submit(MediaCache& cache, RequestClient* client, QSize target)
{
    std::shared_ptr<ImageMediaItem> item = makeItem();
    MediaCacheRequest request = makeRequest(*item, target);
    cache.clearRamCache();
    // The request was built from the item, and the copy stands for the same item; the local one is
    // released on return.
    auto copy = std::make_shared<ImageMediaItem>(*item);
    copy->setDetachedCopy(true);
    // The cache runs and answers only the requests of clients attached to it.
    if (client)
        client->attachServer(&cache);
    return cache.submitRequest(copy, DisplayParams(), request, client, QVariant(), nullptr);
}

}  // namespace ProfilerTestRender
