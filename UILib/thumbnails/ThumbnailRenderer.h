#pragma once

#include "ColorManager.h"
#include "ImageMediaItem.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QPixmap>
#include <QSize>
#include <QUuid>
#include <QVariant>

class EmbeddedPreviewReader;
class RenderManager;
class ThumbnailRenderCache;

// The one place thumbnail views ask for thumbnail images: requests go to the
// render manager as batch-thumbnail renders, answers land in the shared
// pixel-bounded cache and are broadcast by render id. It also carries the
// permission for detailed renders (not answered from a file's embedded
// thumbnail) and reports whether renders are in flight.
class ThumbnailRenderer : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 MinCacheMax = 10000000;
    static constexpr qint64 MaxCacheMax = 1000000000;

    ThumbnailRenderer(RenderManager* renderManager, QObject* parent = nullptr);

    // An item whose file is not read yet (not filled, size unknown) is taken
    // too: its render is sent once the items model reports the item read.
    int requestThumbnail(const ImageMediaItem& item, const QSize& size, ColorManager::ColorProfilePtr displayProfile,
                         bool allowThumbnailData, bool speculative, double devicePixelRatio);
    // The render still waits for its item to be read; false once sent.
    bool isWaitingForItem(int renderId) const;
    void cancelThumbnail(int renderId);
    // The file's own embedded preview, read off this thread, turned by
    // orientation (0: the file's own); answered by embeddedPreviewRead (a
    // null image when the file has none). Never cached: it carries no edit.
    int requestEmbeddedPreview(const ImageMediaItem& item, const QSize& devicePixels, int orientation);
    void cancelEmbeddedPreview(int readId);

    ThumbnailRenderCache* renderCache() const { return m_cache; }
    // A hit counts as a use of the entry.
    bool isCached(const QUuid& id, bool& fromThumbnailData);
    bool findCached(const QUuid& id, QPixmap& pixmap, bool& fromThumbnailData);
    bool isDetailedThumbnailsPermitted() const { return m_detailedPermitted; }
    bool isInProgress() const { return !m_pending.isEmpty(); }
    Q_INVOKABLE bool isBusy() const { return !m_pending.isEmpty() || !m_detailedPermitted; }
    bool isPaused() const;
    // While held, the grid fills in no thumbnails of cells out of view: the
    // catalog's first scan takes the processors, the shown cells render.
    bool isPrefetchHeld() const { return m_prefetchHeld; }

    // The cache's maximum in pixels, kept in the settings as it changes;
    // values outside 10 M to 1 G are refused.
    bool setCacheMax(qint64 pixels);
    void loadSettings();
    void saveSettings() const;

signals:
    void detailedThumbnailsPermittedChanged(bool detailedThumbnailsPermitted);
    void detailedThumbnailPermittedFor(QUuid ID);
    void thumbnailRendered(int renderId, bool fromThumbnailData, QPixmap thumbnail, bool speculative);
    void busyChanged(bool busy);
    void inProgressChanged(bool inProgress);
    void embeddedPreviewRead(int readId, QImage preview);
    void prefetchHeldChanged(bool held);

public slots:
    void setDetailedThumbnailsPermitted(bool permitted);
    void setPrefetchHeld(bool held);
    void setDetailedThumbnailPermittedFor(QUuid ID);
    void onRenderSucceeded(int renderId, QVariant result);
    void onRenderFailed(int renderId);

private:
    static bool inCacheRange(qint64 pixels);
    static bool isUnread(const ImageMediaItem& item);
    void trackRender(int renderId, bool speculative);
    void untrackRender(int renderId);
    bool managerEnabled() const;

    // Guarded: the window may destroy its render manager before the views
    // whose thumbnails still cancel their renders as they go.
    QPointer<RenderManager> m_renderManager;
    bool m_detailedPermitted = false;
    bool m_prefetchHeld = false;
    QHash<int, bool> m_pending;
    ThumbnailRenderCache* m_cache;
    EmbeddedPreviewReader* m_previews;
};
