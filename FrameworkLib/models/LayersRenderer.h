#pragma once

#include "ColorManager.h"
#include "ImageMediaItem.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPixmap>
#include <QSet>
#include <QSize>
#include <QVariant>

class RenderManager;

// Renders the pictures of every layer of an image at once: per layer the
// image as it looks with that layer and the layer's mask.
class LayersRenderer : public QObject
{
    Q_OBJECT

public:
    // What a render of all layers answers: per layer, in order, the layer
    // image (null when unchanged from the layer below) and the mask image.
    using LayerImages = QList<QPair<QImage, QImage>>;
    using Thumbnails = QList<QPair<QPixmap, QPixmap>>;

    LayersRenderer(RenderManager *renderManager, QObject *parent = nullptr);

    // Queues one render of the item at int(width x ratio) by int(height x
    // ratio) pixels and answers its id, which stays pending until answered.
    int render(const ImageMediaItemPtr &item, const QSize &size,
               const ColorManager::ColorProfilePtr &displayProfile, bool allowThumbnailData,
               double ratio);
    void cancel(int renderId);
    bool isPaused() const;

    static void registerMetaTypes();

signals:
    // Once per pending id; on failure the list is empty and the flag false.
    void layersRendered(int renderId, bool fromThumbnailData, const Thumbnails &thumbnails);

private slots:
    void onRenderSucceeded(int renderId, const QVariant &result);
    void onRenderFailed(int renderId);

private:
    RenderManager *m_renderManager;
    QSet<int> m_pending;
};

