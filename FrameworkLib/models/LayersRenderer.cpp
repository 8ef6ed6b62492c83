#include "LayersRenderer.h"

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

void LayersRenderer::registerMetaTypes()
{
    qRegisterMetaType<LayerImages>("LayersRenderer::LayerImages");
    qRegisterMetaType<Thumbnails>("LayersRenderer::Thumbnails");
}

int LayersRenderer::render(const ImageMediaItemPtr &item, const QSize &size,
                           const ColorManager::ColorProfilePtr &displayProfile,
                           bool allowThumbnailData, double ratio)
{
    if (!m_renderManager || !item)
        return -1;
    MediaCacheRequest request;
    request.kind = MediaCacheRequest::RenderAllLayers;
    request.targetSize = QSize(int(size.width() * ratio), int(size.height() * ratio));
    request.displayProfile = displayProfile;
    request.devicePixelRatio = ratio;
    request.allowThumbnailData = allowThumbnailData;
    const int id = m_renderManager->requestRender(item, request, m_renderManager->displayParams(item));
    m_pending.insert(id);
    return id;
}

void LayersRenderer::cancel(int renderId)
{
    if (m_pending.remove(renderId) && m_renderManager)
        m_renderManager->cancelRender(renderId);
}

bool LayersRenderer::isPaused() const
{
    return m_renderManager && m_renderManager->isPaused();
}

void LayersRenderer::onRenderSucceeded(int renderId, const QVariant &result)
{
    if (!m_pending.remove(renderId))
        return;
    const LayerImages images = result.value<LayerImages>();
    Thumbnails thumbnails;
    bool fromThumbnailData = false;
    QPixmap previous;
    for (int i = 0; i < images.size(); ++i) {
        const QImage &layer = images.at(i).first;
        const QImage &mask = images.at(i).second;
        if (layer.text(QStringLiteral("fromThumbnailData")) == QLatin1String("true")
            || mask.text(QStringLiteral("fromThumbnailData")) == QLatin1String("true"))
            fromThumbnailData = true;
        QPixmap layerPixmap = layer.isNull() && i > 0 ? previous : QPixmap::fromImage(layer);
        previous = layerPixmap;
        thumbnails.append(qMakePair(layerPixmap, QPixmap::fromImage(mask)));
    }
    emit layersRendered(renderId, fromThumbnailData, thumbnails);
}

void LayersRenderer::onRenderFailed(int renderId)
{
    if (m_pending.remove(renderId))
        emit layersRendered(renderId, false, Thumbnails());
}
