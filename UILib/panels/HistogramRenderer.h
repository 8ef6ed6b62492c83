#pragma once

#include "HistogramData.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QVariant>

#include <memory>

class ImageMediaItem;
class MediaCache;
class RenderManager;
struct MediaCacheRequest;

// Asks the render manager for the histograms of images and passes each
// answer on once, with its render id. One per editing window.
class HistogramRenderer : public QObject
{
    Q_OBJECT

public:
    // cache: where the standard small size comes from; null for the running
    // cache (300 x 300 where none runs).
    HistogramRenderer(RenderManager* renderManager, QObject* parent = nullptr, MediaCache* cache = nullptr);

    // The render id; the answer follows as histogramRendered.
    int requestHistogram(const std::shared_ptr<ImageMediaItem>& item, bool allowThumbnail);
    void cancelHistogram(int renderId);
    bool isPending(int renderId) const { return pending_.contains(renderId); }
    // The request requestHistogram sends for the item.
    MediaCacheRequest requestFor(const ImageMediaItem& item, bool allowThumbnail) const;

    bool showOriginal() const { return showOriginal_; }

public slots:
    void setShowOriginal(bool showOriginal);

signals:
    // An empty histogram (binCount 0) when the render failed.
    void histogramRendered(int renderId, HistogramData histogramData);
    void showOriginalChanged(bool showOriginal);

private slots:
    void onRenderSucceeded(int renderId, QVariant result);
    void onRenderFailed(int renderId);

private:
    QSize standardSize() const;

    QPointer<RenderManager> renderManager_;
    MediaCache* cache_;
    bool showOriginal_ = false;
    QSet<int> pending_;
};
