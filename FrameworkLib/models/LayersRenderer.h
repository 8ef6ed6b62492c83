#pragma once

#include "ColorManager.h"
#include "ImageMediaItem.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QPixmap>
#include <QSet>
#include <QSize>
#include <QVariant>

class RenderManager;

// Renders the pictures of every layer of an image at once: per layer the
// image as it looks with that layer and the layer's mask. The media cache
// answers a render of all layers with a RenderAllLayersResultPtr whose image
// lists hold, per layer in order, the layer image (null when unchanged from
// the layer below) and the mask image.
class LayersRenderer : public QObject
{
    Q_OBJECT

public:
    using Thumbnails = QList<QPair<QPixmap, QPixmap>>;

    LayersRenderer(RenderManager *renderManager, QObject *parent = nullptr);
    // Renders still pending are cancelled.
    ~LayersRenderer() override;

    // Queues one render of the item at int(width x scale) by int(height x
    // scale) pixels and answers its id, which stays pending until answered.
    int requestLayers(const ImageMediaItemPtr &item, const QSize &size,
                      const ColorManager::ColorProfilePtr &displayProfile, bool allowThumbnailData,
                      double scale);
    void cancelLayers(int renderId);
    bool isPaused() const;
    bool isPending(int renderId) const { return m_pending.contains(renderId); }

    static void registerMetaTypes();

signals:
    // Once per pending id; on failure the list is empty and the flag false.
    // Spelled out so that the type is known to queued connections and spies.
    void layersRendered(int renderId, bool fromThumbnailData, const QList<QPair<QPixmap, QPixmap>> &thumbnails);

public slots:
    void onRenderSucceeded(int renderId, const QVariant &result);
    void onRenderFailed(int renderId);

private:
    QPointer<RenderManager> m_renderManager;
    QSet<int> m_pending;
};

