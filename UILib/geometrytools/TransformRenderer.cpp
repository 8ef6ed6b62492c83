/*
 * Supplies a preview QImage of an image item, either by queuing a render with RenderManager or by
 * looking in its media cache. Both ways build their request in requestFor, so a lookup with the
 * same arguments describes the same picture as a render. renderId ties the asynchronous half
 * together: requestRender stores the pending id, and cancelRender or the result slots put it back
 * to -1. Finished and failed renders both end in renderCompleted.
 */
#include "TransformRenderer.h"

#include "DisplayParams.h"
#include "ImageIO2.h"
#include "ImageMediaItem.h"
#include "LogToConsole.h"
#include "MediaCache.h"
#include "MediaCacheRequest.h"
#include "MediaItem.h"
#include "RenderManager.h"

#include <cmath>

TransformRenderer::TransformRenderer(RenderManager* manager, QObject* parent)
    : QObject(parent)
    , renderManager(manager)
{
    setObjectName(QStringLiteral("TransformRenderer"));
    if (manager) {
        connect(manager, &RenderManager::renderSucceeded, this, &TransformRenderer::onRenderSucceeded);
        connect(manager, &RenderManager::renderFailed, this, &TransformRenderer::onRenderFailed);
    }
}

// The target is scaled by the device pixel ratio and rounded per side: 333 x 250 at 1.5 gives
// 499.5 x 375, so 500 x 375 pixels.
MediaCacheRequest TransformRenderer::requestFor(bool allowThumbnail, QSize target,
                                                const ColorManager::ColorProfilePtr& profile, double devicePixelRatio)
{
    MediaCacheRequest request;
    request.kind = MediaCacheRequest::FullResPreview;
    request.countsAsPrecache = allowThumbnail;
    request.allowThumbnailData = allowThumbnail;
    // std::lround rounds halves away from zero.
    const QSize pixels(int(std::lround(target.width() * devicePixelRatio)),
                       int(std::lround(target.height() * devicePixelRatio)));
    request.targetSize = pixels;
    request.targetArea = IntRect(0, 0, pixels.width(), pixels.height());
    request.sourceArea = request.targetArea;
    request.devicePixelRatio = devicePixelRatio;
    request.displayProfile = profile;
    // The item's own edit, as an 8-bit QImage.
    request.applyCurrentEdit = true;
    request.toImage = true;
    request.maxChannelValue = 255;
    return request;
}

void TransformRenderer::requestRender(const std::shared_ptr<ImageMediaItem>& item, bool allowThumbnail, QSize target,
                                      const ColorManager::ColorProfilePtr& profile, double devicePixelRatio)
{
    // A call made while a render is pending is dropped, not queued; to change the item or size,
    // call cancelRender first.
    if (renderId != -1 || !item)
        return;
    if (!renderManager) {
        LogToConsole(QStringLiteral("[Warning] - TransformRenderer: no render manager, no preview picture"));
        return;
    }
    renderId = renderManager->requestRender(item, requestFor(allowThumbnail, target, profile, devicePixelRatio),
                                            DisplayParams(), -1);
}

QImage TransformRenderer::cachedImage(const std::shared_ptr<ImageMediaItem>& item, bool allowThumbnail, QSize target,
                                      const ColorManager::ColorProfilePtr& profile, double devicePixelRatio) const
{
    if (!item || !renderManager)
        return QImage();
    auto* cache = dynamic_cast<MediaCache*>(renderManager->mediaCache());
    if (!cache)
        return QImage();
    // The lookup runs on a detached copy, or on the item itself when the copy is not an
    // ImageMediaItem.
    const auto copy = std::dynamic_pointer_cast<ImageMediaItem>(MediaItem::detachedCopy(item));
    const BFImageBufferPtr raster =
        cache->cachedImageFor(copy ? copy : item, requestFor(allowThumbnail, target, profile, devicePixelRatio));
    if (!raster)
        return QImage();
    const std::shared_ptr<QImage> image = ImageIO2::toQImage(raster);
    // A deep copy: the view above shares the raster's memory.
    return image ? image->copy() : QImage();
}

void TransformRenderer::cancelRender()
{
    if (renderId == -1)
        return;
    // The QPointer turns null once the manager is destroyed; the id is still reset below, so new
    // requests are not blocked.
    if (renderManager)
        renderManager->cancelRender(renderId);
    renderId = -1;
}

void TransformRenderer::onRenderSucceeded(int id, QVariant result)
{
    // The second test matters when idle: an incoming id of -1 would equal renderId and pass the
    // first.
    if (id != renderId || renderId == -1)
        return;
    // A result that holds no QImage becomes a null image, so receivers must check for null even
    // after a successful render.
    const QImage image = result.canConvert<QImage>() ? result.value<QImage>() : QImage();
    const bool fromThumbnail = image.text(QStringLiteral("fromThumbnailData")) == QLatin1String("true");
    // Cleared first: a receiver may ask for the next render at once.
    renderId = -1;
    emit renderCompleted(image, fromThumbnail);
}

void TransformRenderer::onRenderFailed(int id)
{
    if (id != renderId || renderId == -1)
        return;
    renderId = -1;
    emit renderCompleted(QImage(), false);
}
