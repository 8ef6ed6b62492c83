#pragma once

#include "ColorManager.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QVariant>

#include <memory>

class ImageMediaItem;
class RenderManager;
struct MediaCacheRequest;

// The preview picture the crop-and-transform overlay warps: the current
// image with its edits (a transform held as a preview is not applied),
// rendered at the overlay's size. One render at a time; a look into the
// media cache gives something at once when the image changes.
class TransformRenderer : public QObject
{
    Q_OBJECT

public:
    TransformRenderer(RenderManager* renderManager, QObject* parent = nullptr);

    // Nothing is sent while a render is pending.
    void requestRender(const std::shared_ptr<ImageMediaItem>& item, bool allowThumbnail, QSize target,
                       const ColorManager::ColorProfilePtr& profile, double devicePixelRatio);
    // A raster the media cache already holds for the same request, or null.
    QImage cachedImage(const std::shared_ptr<ImageMediaItem>& item, bool allowThumbnail, QSize target,
                       const ColorManager::ColorProfilePtr& profile, double devicePixelRatio) const;
    void cancelRender();
    bool isPending() const { return renderId != -1; }

    static MediaCacheRequest requestFor(bool allowThumbnail, QSize target,
                                        const ColorManager::ColorProfilePtr& profile, double devicePixelRatio);

signals:
    // A null image when the render failed.
    void renderCompleted(QImage image, bool wasFromThumbnail);

private slots:
    void onRenderSucceeded(int id, QVariant result);
    void onRenderFailed(int id);

private:
    QPointer<RenderManager> renderManager;
    int renderId = -1;
};
