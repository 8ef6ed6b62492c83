/*
 * Turns thumbnail requests into render manager jobs and passes the answers on as signals.
 * m_pending maps the id of each render in flight to its speculative flag, and answers with other
 * ids are ignored, because the manager's signals are not limited to this class's renders. An
 * answer goes into the cache, then out to the listeners, and leaves m_pending last. Embedded
 * previews take a separate path through their own reader, with their own ids, and do not count as
 * work in progress. The cache limit is kept in the settings.
 */
#include "ThumbnailRenderer.h"

#include "EmbeddedPreviewReader.h"
#include "MediaCache.h"
#include "MediaCacheRequest.h"
#include "RenderManager.h"
#include "ThumbnailRenderCache.h"

#include <QDir>
#include <QImage>
#include <QSettings>

namespace {

const QString CacheMaxKey = QStringLiteral("cacheMax");

}  // namespace

ThumbnailRenderer::ThumbnailRenderer(RenderManager* renderManager, QObject* parent)
    : QObject(parent), m_renderManager(renderManager), m_cache(new ThumbnailRenderCache(this)),
      m_previews(new EmbeddedPreviewReader(this))
{
    // The object name is also the settings group, so it has to be set before loadSettings runs
    // below.
    setObjectName(QStringLiteral("ThumbnailRenderer"));
    connect(m_previews, &EmbeddedPreviewReader::previewRead, this, &ThumbnailRenderer::embeddedPreviewRead);
    if (m_renderManager) {
        connect(m_renderManager, &RenderManager::renderSucceeded, this, &ThumbnailRenderer::onRenderSucceeded);
        connect(m_renderManager, &RenderManager::renderFailed, this, &ThumbnailRenderer::onRenderFailed);
    }
    // The pixmaps count against the media cache's memory budget: its lanes
    // make room for them.
    connect(m_cache, &ThumbnailRenderCache::sizeChanged, this, [](qint64 pixels) {
        // Four bytes are counted per pixel: 1,000,000 pixels are reported as 4,000,000 bytes.
        // Without a media cache there is nobody to tell.
        if (MediaCache* cache = MediaCache::existingInstance())
            cache->setThumbnailPixmapBytes(uint64_t(pixels) * 4);
    });
    loadSettings();
}

int ThumbnailRenderer::requestThumbnail(const ImageMediaItem& item, const QSize& size,
                                        ColorManager::ColorProfilePtr displayProfile, bool allowThumbnailData,
                                        bool speculative, double devicePixelRatio)
{
    if (!m_renderManager) {
        qWarning("ThumbnailRenderer: no render manager, a thumbnail cannot be rendered");
        return -1;
    }
    MediaCacheRequest request;
    request.kind = MediaCacheRequest::BatchThumbnail;
    // Device pixels, cut to whole numbers: 160 by 120 at a ratio of 1.5 asks for 240 by 180.
    request.targetSize = QSize(int(size.width() * devicePixelRatio), int(size.height() * devicePixelRatio));
    request.targetArea = IntRect(0, 0, request.targetSize.width(), request.targetSize.height());
    request.allowThumbnailData = allowThumbnailData;
    request.devicePixelRatio = devicePixelRatio;
    request.displayProfile = std::move(displayProfile);
    request.applyCurrentEdit = true;
    request.wholeImage = true;
    request.toImage = true;
    request.maxChannelValue = 255;
    // The model's own handle when there is one: a render waiting for the
    // item to load is matched to that handle when the model says it loaded.
    auto shared = std::static_pointer_cast<ImageMediaItem>(
        std::const_pointer_cast<MediaItem>(item.weak_from_this().lock()));
    // A file not read yet would render without its size and its edit: the
    // render waits on a copy marked not loaded until the items model reports
    // the item read, and then goes on with the model's item.
    if (isUnread(item)) {
        shared = std::make_shared<ImageMediaItem>(item);
        shared->setLoaded(false);
    }
    // The lock above gives null for an item that no shared_ptr owns, such as one on the stack, so
    // the render gets a copy.
    if (!shared)
        shared = std::make_shared<ImageMediaItem>(item);
    const int renderId = m_renderManager->requestRender(shared, request, m_renderManager->displayParams(shared), -1);
    trackRender(renderId, speculative);
    return renderId;
}

// Ids that are unknown or already answered are ignored, so a repeated cancel does nothing. The id
// is forgotten even when the manager is gone, which keeps the progress state right. No
// thumbnailRendered follows, since a late answer no longer finds its id.
void ThumbnailRenderer::cancelThumbnail(int renderId)
{
    if (!m_pending.contains(renderId))
        return;
    if (m_renderManager)
        m_renderManager->cancelRender(renderId);
    untrackRender(renderId);
}

int ThumbnailRenderer::requestEmbeddedPreview(const ImageMediaItem& item, const QSize& devicePixels,
                                              int orientation)
{
    return m_previews->read(QDir(item.folder()).filePath(item.fileName()), devicePixels, orientation);
}

void ThumbnailRenderer::cancelEmbeddedPreview(int readId)
{
    m_previews->cancel(readId);
}

// Both conditions are needed: an item that is not filled but has a known size is rendered
// directly. Negative stands for unknown here, so a size of 0 does not count as unread.
bool ThumbnailRenderer::isUnread(const ImageMediaItem& item)
{
    return !item.isFilled() && (item.pixelWidth() < 0 || item.pixelHeight() < 0);
}

bool ThumbnailRenderer::isWaitingForItem(int renderId) const
{
    const RenderManager::PendingRender* entry = m_renderManager ? m_renderManager->pendingRender(renderId) : nullptr;
    return entry && entry->waitingForItem;
}

// On a miss fromThumbnailData keeps the caller's value.
bool ThumbnailRenderer::isCached(const QUuid& id, bool& fromThumbnailData)
{
    QPixmap scratch;
    return m_cache->find(id, scratch, fromThumbnailData);
}

bool ThumbnailRenderer::findCached(const QUuid& id, QPixmap& pixmap, bool& fromThumbnailData)
{
    return m_cache->find(id, pixmap, fromThumbnailData);
}

bool ThumbnailRenderer::isPaused() const
{
    return m_renderManager && m_renderManager->isPaused();
}

bool ThumbnailRenderer::managerEnabled() const
{
    return m_renderManager && m_renderManager->isEnabled();
}

// Signals just the step from idle to working: a second render started while one is pending is
// silent.
void ThumbnailRenderer::trackRender(int renderId, bool speculative)
{
    const bool wasIdle = m_pending.isEmpty();
    m_pending.insert(renderId, speculative);
    if (wasIdle && managerEnabled()) {
        emit inProgressChanged(true);
        emit busyChanged(true);
    }
}

void ThumbnailRenderer::untrackRender(int renderId)
{
    m_pending.remove(renderId);
    if (!m_pending.isEmpty() || !managerEnabled())
        return;
    // Without the permission isBusy stays true even when idle, so busyChanged(false) waits for
    // setDetailedThumbnailsPermitted.
    if (m_detailedPermitted)
        emit busyChanged(false);
    emit inProgressChanged(false);
}

void ThumbnailRenderer::onRenderSucceeded(int renderId, QVariant result)
{
    if (!m_pending.contains(renderId))
        return;
    const bool speculative = m_pending.value(renderId);
    const QImage image = result.value<QImage>();
    QPixmap pixmap;
    bool fromThumbnailData = false;
    if (!image.isNull()) {
        fromThumbnailData = image.text(QStringLiteral("fromThumbnailData")) == QLatin1String("true");
        pixmap = QPixmap::fromImage(image);
        // The render id says nothing about the item, so the manager's entry supplies the cache
        // key. Without an entry the pixmap is still broadcast, just not cached.
        if (const RenderManager::PendingRender* entry = m_renderManager ? m_renderManager->pendingRender(renderId) : nullptr)
            if (entry->item)
                m_cache->insert(entry->item->id(), pixmap, fromThumbnailData, speculative);
    }
    // The id is dropped after the broadcast. A listener that requests its next thumbnail from this
    // signal thus keeps m_pending filled, and no false idle is announced in between.
    emit thumbnailRendered(renderId, fromThumbnailData, pixmap, speculative);
    untrackRender(renderId);
}

// Listeners hear of a failure through the same signal as a success, with a null pixmap.
void ThumbnailRenderer::onRenderFailed(int renderId)
{
    if (!m_pending.contains(renderId))
        return;
    emit thumbnailRendered(renderId, false, QPixmap(), m_pending.value(renderId));
    untrackRender(renderId);
}

void ThumbnailRenderer::setDetailedThumbnailsPermitted(bool permitted)
{
    if (permitted == m_detailedPermitted)
        return;
    m_detailedPermitted = permitted;
    emit detailedThumbnailsPermittedChanged(permitted);
    // Makes up for the signal that untrackRender held back when the last render ended without the
    // permission.
    if (permitted && m_pending.isEmpty())
        emit busyChanged(false);
}

void ThumbnailRenderer::setPrefetchHeld(bool held)
{
    if (held == m_prefetchHeld)
        return;
    m_prefetchHeld = held;
    emit prefetchHeldChanged(held);
}

void ThumbnailRenderer::setDetailedThumbnailPermittedFor(QUuid ID)
{
    emit detailedThumbnailPermittedFor(ID);
}

// Both ends are included: 10,000,000 is accepted and 9,999,999 is refused.
bool ThumbnailRenderer::inCacheRange(qint64 pixels)
{
    return pixels >= MinCacheMax && pixels <= MaxCacheMax;
}

bool ThumbnailRenderer::setCacheMax(qint64 pixels)
{
    if (!inCacheRange(pixels))
        return false;
    m_cache->setMax(pixels);
    saveSettings();
    return true;
}

void ThumbnailRenderer::loadSettings()
{
    QSettings settings;
    settings.beginGroup(objectName());
    bool ok = false;
    // The present maximum is the default, so a missing key changes nothing. Text that is no number
    // or a value out of range is passed over, and setMax is called directly so that loading does
    // not write the settings back.
    const qint64 stored = settings.value(CacheMaxKey, m_cache->max()).toLongLong(&ok);
    if (ok && inCacheRange(stored))
        m_cache->setMax(stored);
}

void ThumbnailRenderer::saveSettings() const
{
    QSettings settings;
    settings.beginGroup(objectName());
    settings.setValue(CacheMaxKey, m_cache->max());
}
