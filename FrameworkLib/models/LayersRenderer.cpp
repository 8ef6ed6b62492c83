/*
 * Turns requests for layer pictures into renders by the render manager and its answers into pixmap
 * pairs. The set m_pending ties the two together: requestLayers adds an id, and a success, a
 * failure or a cancel takes it out. An answer whose id is not in the set is dropped, so each
 * request is answered at most once.
 */
#include "LayersRenderer.h"

#include "RenderAllLayersResult.h"
#include "RenderManager.h"

LayersRenderer::LayersRenderer(RenderManager *renderManager, QObject *parent)
    : QObject(parent)
    , m_renderManager(renderManager)
{
    registerMetaTypes();
    if (m_renderManager) {
        connect(m_renderManager, &RenderManager::renderSucceeded, this,
                &LayersRenderer::onRenderSucceeded);
        connect(m_renderManager, &RenderManager::renderFailed, this,
                &LayersRenderer::onRenderFailed);
    }
}

LayersRenderer::~LayersRenderer()
{
    if (m_renderManager) {
        for (int id : qAsConst(m_pending))
            m_renderManager->cancelRender(id);
    }
}

void LayersRenderer::registerMetaTypes()
{
    qRegisterMetaType<Thumbnails>("LayersRenderer::Thumbnails");
    qRegisterMetaType<RenderAllLayersResultPtr>("RenderAllLayersResultPtr");
}

int LayersRenderer::requestLayers(const ImageMediaItemPtr &item, const QSize &size,
                                  const ColorManager::ColorProfilePtr &displayProfile,
                                  bool allowThumbnailData, double scale)
{
    // An answer of -1 means that nothing was queued, and no layersRendered will follow.
    if (!m_renderManager || !item)
        return -1;
    MediaCacheRequest request;
    request.kind = MediaCacheRequest::RenderAllLayers;
    // The size is scaled to device pixels and cut to whole numbers: 25 x 25 at a scale of 1.5
    // gives 37 x 37.
    request.targetSize = QSize(int(size.width() * scale), int(size.height() * scale));
    request.targetArea = IntRect(0, 0, request.targetSize.width(), request.targetSize.height());
    request.displayProfile = displayProfile;
    request.devicePixelRatio = scale;
    request.allowThumbnailData = allowThumbnailData;
    // The panel shows 8-bit display images of the item's current edit.
    request.applyCurrentEdit = true;
    request.wholeImage = true;
    request.maxChannelValue = 255;
    request.toImage = true;
    const int id = m_renderManager->requestRender(item, request, m_renderManager->displayParams(item));
    m_pending.insert(id);
    return id;
}

void LayersRenderer::cancelLayers(int renderId)
{
    // Taking the id out first means that a result still arriving for it is ignored. An unknown id
    // cancels nothing.
    if (m_pending.remove(renderId) && m_renderManager)
        m_renderManager->cancelRender(renderId);
}

bool LayersRenderer::isPaused() const
{
    return m_renderManager && m_renderManager->isPaused();
}

void LayersRenderer::onRenderSucceeded(int renderId, const QVariant &result)
{
    // The manager's signals also reach this slot for renders that were not requested here, so the
    // id decides.
    if (!m_pending.remove(renderId))
        return;
    const RenderAllLayersResultPtr layers = result.value<RenderAllLayersResultPtr>();
    Thumbnails thumbnails;
    bool fromThumbnailData = false;
    QPixmap previous;
    const QList<QImage> images = layers ? layers->layerImages() : QList<QImage>();
    const QList<QImage> masks = layers ? layers->maskImages() : QList<QImage>();
    for (int i = 0; i < images.size(); ++i) {
        const QImage &layer = images.at(i);
        // A result with fewer masks than images gives the rest no mask.
        const QImage mask = i < masks.size() ? masks.at(i) : QImage();
        if (layer.text(QStringLiteral("fromThumbnailData")) == QLatin1String("true")
            || mask.text(QStringLiteral("fromThumbnailData")) == QLatin1String("true"))
            fromThumbnailData = true;
        // A null image repeats the picture below it: images A, null, null, B give A, A, A, B. The
        // first layer has nothing below, so a null image there stays a null pixmap.
        QPixmap layerPixmap = layer.isNull() && i > 0 ? previous : QPixmap::fromImage(layer);
        previous = layerPixmap;
        thumbnails.append(qMakePair(layerPixmap, QPixmap::fromImage(mask)));
    }
    emit layersRendered(renderId, fromThumbnailData, thumbnails);
}

void LayersRenderer::onRenderFailed(int renderId)
{
    // Listeners get an empty list for a failed render, so they can stop waiting for the id.
    if (m_pending.remove(renderId))
        emit layersRendered(renderId, false, Thumbnails());
}
