/*
 * Turns a histogram request for an image into a small render through the render manager and hands
 * the result on as a HistogramData. A request is built, sent, and its id kept in pending_; the
 * manager's success and failure signals then reach the two slots, which ignore ids not in that
 * set. An id leaves the set once it is answered or cancelled.
 */
#include "HistogramRenderer.h"

#include "LogToConsole.h"
#include "ImageMediaItem.h"
#include "MediaCache.h"
#include "MediaCacheRequest.h"
#include "RenderManager.h"

#include <QGuiApplication>

#include <algorithm>
#include <cmath>

HistogramRenderer::HistogramRenderer(RenderManager* renderManager, QObject* parent, MediaCache* cache)
    : QObject(parent)
    , renderManager_(renderManager)
    , cache_(cache)
{
    if (renderManager) {
        connect(renderManager, &RenderManager::renderSucceeded, this, &HistogramRenderer::onRenderSucceeded);
        connect(renderManager, &RenderManager::renderFailed, this, &HistogramRenderer::onRenderFailed);
    }
}

QSize HistogramRenderer::standardSize() const
{
    if (MediaCache* cache = cache_ ? cache_ : MediaCache::existingInstance())
        return cache->thumbnailSize();
    return qApp && qApp->devicePixelRatio() > 1.0 ? QSize(600, 600) : QSize(300, 300);
}

MediaCacheRequest HistogramRenderer::requestFor(const ImageMediaItem& item, bool allowThumbnail) const
{
    MediaCacheRequest request;
    // The image fitted into the standard small size, never enlarged.
    const QSize image = item.croppedSize();
    const QSize box = standardSize();
    int width = std::max(1, image.width());
    int height = std::max(1, image.height());
    // With a 300 x 300 box, 6000 x 4000 gives the scale 0.05 and 300 x 200. 10000 x 10 would round
    // to 300 x 0, which the lower limit lifts to 300 x 1.
    const double scale = std::min({ 1.0, double(box.width()) / width, double(box.height()) / height });
    width = std::max(1, int(std::lround(width * scale)));
    height = std::max(1, int(std::lround(height * scale)));
    request.targetSize = QSize(width, height);
    request.targetArea = IntRect(0, 0, width, height);
    request.sourceArea = request.targetArea;
    request.applyCurrentEdit = !showOriginal_;
    request.kind = MediaCacheRequest::CalculateHistogram;
    request.maxChannelValue = 255;
    request.countsAsPrecache = allowThumbnail;
    return request;
}

int HistogramRenderer::requestHistogram(const std::shared_ptr<ImageMediaItem>& item, bool allowThumbnail)
{
    if (!item)
        return -1;
    if (!renderManager_) {
        LogToConsole(QStringLiteral("[Warning] - HistogramRenderer: no render manager, no histogram"));
        return -1;
    }
    const MediaCacheRequest request = requestFor(*item, allowThumbnail);
    const int id = renderManager_->requestRender(item, request, renderManager_->displayParams(item), -1);
    // The slots drop unknown ids, so an answer counts only if it is signalled after this insert.
    pending_.insert(id);
    return id;
}

void HistogramRenderer::cancelHistogram(int renderId)
{
    // The id goes first, so an answer that still arrives after the cancel is ignored.
    if (!pending_.remove(renderId))
        return;
    if (renderManager_)
        renderManager_->cancelRender(renderId);
}

void HistogramRenderer::setShowOriginal(bool showOriginal)
{
    if (showOriginal == showOriginal_)
        return;
    // Only later requests read the flag; those already sent keep their setting.
    showOriginal_ = showOriginal;
    emit showOriginalChanged(showOriginal);
}

void HistogramRenderer::onRenderSucceeded(int renderId, QVariant result)
{
    if (!pending_.contains(renderId))
        return;
    // A result of another type is passed on as an empty histogram, just like a failed render.
    const HistogramData data
        = result.userType() == qMetaTypeId<HistogramData>() ? result.value<HistogramData>() : HistogramData();
    emit histogramRendered(renderId, data);
    pending_.remove(renderId);
}

void HistogramRenderer::onRenderFailed(int renderId)
{
    if (!pending_.contains(renderId))
        return;
    emit histogramRendered(renderId, HistogramData());
    pending_.remove(renderId);
}
