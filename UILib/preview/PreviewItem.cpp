/*
 * Shows one image in a graphics scene from renders that a request server delivers asynchronously:
 * a fitted background, a sharper detail of the visible part when zoomed in, and unedited
 * counterparts of both for comparison. A move or zoom goes through geometryChanged(), which
 * throttles, to prepareGeometry(), which cancels outdated requests and calls redraw(). For a
 * partly visible image redraw() asks for the detail first, and the detail's arrival in
 * requestFinished() triggers the background. The item's coordinates are image pixels, so zooming
 * changes only its scale. A request that finds an earlier one pending sets m_rerequest, and
 * requestFinished() then draws again.
 */
#include "PreviewItem.h"

#include "BFImageBufferMetaType.h"
#include "FourCharCode.h"
#include "ImageMediaItem.h"
#include "InPreviewParameterControl.h"
#include "MainScene.h"
#include "MaskOverlay.h"
#include "MediaCache.h"
#include "MediaCacheJobEntry.h"
#include "PreviewMetaTypes.h"
#include "RenderAllLayersResult.h"
#include "RequestServer.h"
#include "TaskTracker.h"
#include "TransformMinder.h"


#include <QDebug>
#include <QElapsedTimer>
#include <QGraphicsPixmapItem>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsVideoItem>
#include <QGuiApplication>
#include <QMediaPlayer>
#include <QPainter>
#include <QTimer>

#include <cmath>

namespace {

// Key under which a request's options carry the set of mask layers wanted, and under which the
// extras of a result carry the masks themselves.
constexpr int kLayerMaskExtra = 1;
constexpr int kInPreviewBrushTool = 11;

std::shared_ptr<ImageMediaItem> detached(const std::shared_ptr<ImageMediaItem>& item)
{
    return std::static_pointer_cast<ImageMediaItem>(MediaItem::detachedCopy(item));
}

bool fuzzyEqual(double a, double b)
{
    // The relative test below cannot succeed against 0: comparing 0 with 1e-13 would need 0.1 <=
    // 0. Positions at the origin therefore get an absolute tolerance.
    if (a == 0.0 || b == 0.0)
        return std::abs(a - b) <= 1e-12;
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

qint64 steadyMs()
{
    // Counts from the first call and does not follow changes of the system time, so differences
    // between two readings are usable as durations.
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

// A checkerboard of 8-pixel grey cells under images with transparency.
QBrush transparencyGrid()
{
    const QPixmap grid(QStringLiteral("res:transparencygrid.png"));
    if (grid.isNull())
        qWarning() << "PreviewItem: the transparency grid picture res:transparencygrid.png is missing";
    return grid.isNull() ? QBrush(QColor(204, 204, 204)) : QBrush(grid);
}

}  // namespace

PreviewItem::PreviewItem(const std::shared_ptr<ImageMediaItem>& item, RequestServer* server, int splitMode,
                         const QList<QGraphicsItem*>& toolItems, TransformMinder* transformMinder,
                         const QPixmap& placeholder, double devicePixelRatio)
    : m_item(item ? item : std::make_shared<ImageMediaItem>(QUuid(), 0, 1, QSize(-1, -1))),
      m_server(server ? server : MediaCache::instance()), m_devicePixelRatio(devicePixelRatio),
      m_transformMinder(transformMinder), m_clock(steadyMs)
{
    // This timer repeats: while it runs, each tick calls geometryChanged(), which reads the clock
    // and stops the timer once the throttle time has passed.
    m_geometryTimer = new QTimer(this);
    m_geometryTimer->setTimerType(Qt::PreciseTimer);
    m_notificationTimer = new QTimer(this);
    m_notificationTimer->setSingleShot(true);
    m_notificationTimer->setTimerType(Qt::PreciseTimer);
    m_notificationTimer->setInterval(kNotificationDelayMs);
    connect(m_notificationTimer, &QTimer::timeout, this, &PreviewItem::showSpinnyNow);
    // A null item was replaced above by one with a null id and size -1 x -1, so m_item can be used
    // without a null test. That item is not renderable and gets the 64 x 64 size.
    m_originalSize = isRenderable() ? m_item->croppedSize() : QSize(64, 64);
    attachServer(m_server);
    connect(m_geometryTimer, &QTimer::timeout, this, &PreviewItem::geometryChanged);
    m_splitMode = splitMode;
    m_needOriginal = splitMode != 0;
    adoptToolItems(toolItems);
    m_transparencyGridBrush = transparencyGrid();
    m_checkerBrush = MaskOverlay::checkerBrush();
    setAcceptHoverEvents(true);
    // The item is in no scene yet, so setPlaceholder() skips the cache lookup here and simply
    // takes the pixmap.
    if (!placeholder.isNull())
        setPlaceholder(placeholder);
}

PreviewItem::~PreviewItem()
{
    // Stopped here, while the video item that receives the player's output still exists; as a
    // child it goes with the base class.
    if (m_mediaPlayer && m_mediaPlayer->state() != QMediaPlayer::StoppedState)
        m_mediaPlayer->stop();
    emit hoverLeft();
    // Whoever presented the notification gets its closing signal even when the item goes away in
    // the middle of a render.
    if (m_notificationShown) {
        m_notificationTimer->stop();
        emit closeRenderingNotification();
    }
    // A QGraphicsItem deletes its children, so tools still listed here must be released before the
    // base destructor runs. The backdrop is not a child and is deleted by hand.
    detachToolItems();
    delete m_cropBackdrop;
}

bool PreviewItem::isRenderable() const
{
    const QSize size = m_item->croppedSize();
    // A size of zero passes; what the size test rejects is a negative one, such as the -1 x -1 of
    // the item that the constructor puts in for null.
    return !m_item->id().isNull() && m_item->isRenderable() && size.width() >= 0 && size.height() >= 0;
}

QRectF PreviewItem::boundingRect() const
{
    return QRectF(0, 0, m_originalSize.width(), m_originalSize.height());
}

MainScene* PreviewItem::mainScene() const
{
    return qobject_cast<MainScene*>(scene());
}

QRectF PreviewItem::previewRect() const
{
    if (MainScene* s = mainScene()) {
        const QRect r = s->PreviewRect();
        // Built from left, top, width and height because QRect's right and bottom are one less
        // than the true edges.
        return QRectF(r.left(), r.top(), r.width(), r.height());
    }
    return scene() ? scene()->sceneRect() : QRectF();
}

QVariant PreviewItem::backgroundId() const
{
    // The address of a pixmap member serves as the request's identifier: it differs per item and
    // per purpose, and stays the same when the pixmap's content is replaced. The next three
    // functions do the same for their pixmaps.
    return QVariant::fromValue(static_cast<void*>(const_cast<QPixmap*>(&m_backgroundFittedPixmap)));
}
QVariant PreviewItem::detailId() const
{
    return QVariant::fromValue(static_cast<void*>(const_cast<QPixmap*>(&m_detailPixmap)));
}
QVariant PreviewItem::originalBackgroundId() const
{
    return QVariant::fromValue(static_cast<void*>(const_cast<QPixmap*>(&m_originalBackgroundPixmap)));
}
QVariant PreviewItem::originalDetailId() const
{
    return QVariant::fromValue(static_cast<void*>(const_cast<QPixmap*>(&m_originalDetailPixmap)));
}

void PreviewItem::setClock(std::function<qint64()> clock)
{
    m_clock = std::move(clock);
    // A start time taken from the previous clock cannot be compared with the new one; -1 means
    // that no wait has begun.
    m_geometryClockStart = -1;
}

void PreviewItem::setNotificationDelay(int ms)
{
    m_notificationTimer->setInterval(ms);
}

void PreviewItem::setPlaceholder(const QPixmap& placeholder)
{
    // The geometry as placed now: before the first paint this looks in the
    // cache, so an image rendered ahead shows at once instead of waiting
    // for the throttled geometry pass.
    if (scene())
        prepareGeometry(pos(), scale());
    // Whatever the cache lookup just found, or an earlier render left, is better than the
    // placeholder and must not be replaced by it.
    if (!m_detailPixmap.isNull() || !m_backgroundFittedPixmap.isNull() || placeholder.isNull())
        return;
    m_backgroundFittedPixmap = placeholder;
    recomputePixmapScale();
    update();
}

void PreviewItem::recomputePixmapScale()
{
    const double width = boundingRect().width();
    // Pixmap pixels per image pixel: a 1000 pixel wide background of a 4000 pixel wide image gives
    // 0.25. Without a pixmap or a width the factor is 1.
    m_pixmapScale = width > 0 && !m_backgroundFittedPixmap.isNull() ? m_backgroundFittedPixmap.width() / width : 1.0;
}

DisplayParams PreviewItem::currentDisplayParams() const
{
    return m_hasOwnDisplayParams ? m_ownDisplayParams : m_server->displayParamsFor(m_item);
}

void PreviewItem::fillRequest(MediaCacheRequest& request, int kind, const QSize& size, const IntRect& area,
                              const IntRect& full) const
{
    request.kind = kind;
    request.presetName = m_auditionSettingId;
    request.presetAsLayer = !m_auditionSettingId.isEmpty();
    request.targetSize = size;
    request.targetArea = area;
    request.sourceArea = full;
    request.wholeImage = false;
    request.applyCurrentEdit = true;
    // True until requestFinished() accepts the first render, which clears the flag for the
    // requests that follow.
    request.countsAsPrecache = m_allowThumbnail;
    request.toImage = true;
    request.devicePixelRatio = m_devicePixelRatio;
    request.displayProfile = mainScene() ? mainScene()->windowColorProfile() : ColorManager::ColorProfilePtr();
    request.maxChannelValue = 255;
    request.options.clear();
    QSet<int> masks;
    if (m_maskLayer != -1)
        masks.insert(m_maskLayer);
    // The set is inserted even when it is empty. m_maskLayer has to be up to date by now, which is
    // why redraw() sets it before it makes a request.
    request.options.insert(kLayerMaskExtra, QVariant::fromValue(masks));
}

bool PreviewItem::lookInCache(const MediaCacheRequest& request, QImage& found) const
{
    // Another kind of server has no cache to look in; that case returns before the hit and miss
    // statistics are touched.
    auto* cache = dynamic_cast<MediaCache*>(m_server);
    if (!cache)
        return false;
    const BFImageBufferPtr raster = cache->cachedImageFor(detached(m_item), request);
    if (raster)
        found = RenderAllLayersResult::displayImage(raster, m_devicePixelRatio);
    // The cache's statistics count each lookup as a hit or a miss.
    MediaCache::countPreviewRequest(!found.isNull());
    if (found.isNull())
        return false;
    // found must come in null: only then does a non-null image here prove that raster is set and
    // may be dereferenced. The offset lets requestDetail() check which area the cached image
    // covers.
    found.setOffset(QPoint(raster->area.left, raster->area.top));
    return true;
}

void PreviewItem::redraw()
{
    // While an animation runs, a call is dropped rather than remembered, so it takes a later
    // redraw to get the render.
    if (!isRenderable() || m_suspended)
        return;
    const DisplayParams params = currentDisplayParams();
    // Worked out again on each pass, since the display mode may have changed; -1 means that no
    // mask is wanted.
    m_maskLayer = -1;
    if (params.preview().displayModeParameter() == fourCharCode("LyMk"))
        m_maskLayer = params.preview().layerToShow;
    const QRectF view = previewRect();
    m_geometry = computePreviewGeometry(m_originalSize.width(), m_originalSize.height(), pos().x(), pos().y(),
                                        scale(), m_devicePixelRatio, view.x(), view.y(), view.width(),
                                        view.height());
    // Decides the order for a partly visible image. The detail goes first because it is what the
    // user looks at; once it has arrived, the flag sends the next pass to the background. Crop
    // mode works on the whole image and skips the detail.
    if (!m_geometry.isPartial || m_detailReceived || m_cropRotateMode)
        requestBackground();
    else
        requestDetail();
}

bool PreviewItem::geometrySettling() const
{
    return m_geometryTimer->isActive();
}

void PreviewItem::requestBackground()
{
    // Only one background request runs at a time. The flag makes requestFinished() call redraw(),
    // which then uses the geometry valid at that moment.
    if (m_server->isRequestPending(this, backgroundId())) {
        m_rerequest = true;
        return;
    }
    m_server->cancelRequest(this, backgroundId());
    // A whole image shown at one to one or smaller is the final picture and gets the full preview
    // kind. On a screen with ratio 2 that means a scale up to 0.5; above that, or when a detail
    // lies over it, it is a background.
    const int kind = m_geometry.isPartial ? MediaCacheRequest::FullResPreviewBackground
        : scale() <= 1.0 / m_devicePixelRatio ? MediaCacheRequest::FullResPreview
                                              : MediaCacheRequest::FullResPreviewBackground;
    fillRequest(m_backgroundRequest, kind, m_geometry.fittedSize, m_geometry.fittedDesiredArea,
                m_geometry.fittedFullArea);
    // Before the first paint only the cache is asked. Nothing is submitted, and m_sentGeometry
    // stays as it is, so a later geometry pass still sends the request.
    if (m_firstPaint) {
        QImage found;
        if (lookInCache(m_backgroundRequest, found)) {
            found.setDevicePixelRatio(m_devicePixelRatio);
            m_backgroundFittedPixmap = QPixmap::fromImage(found);
            recomputePixmapScale();
        }
        return;
    }
    const DisplayParams params = currentDisplayParams();
    if (TaskTracker::isEnabled())
        TaskTracker::instance()->startTask(QStringLiteral("Request backgroundFitted"));
    m_server->submitRequest(detached(m_item), params, m_backgroundRequest, this, backgroundId(), nullptr);
    // Records what was really asked for; geometryChanged() compares against it to leave a matching
    // render alone.
    m_sentGeometry = m_geometry;
    emit renderRequested();
    m_backgroundSubmitted = true;
    // Ends the detail-then-background round, so the next pass on a partial geometry starts with a
    // detail again.
    m_detailReceived = false;
    if (m_needOriginal)
        requestOriginalRenders();
    // A background under a detail is secondary and shows no notification of its own;
    // requestDetail() has started one for the picture that counts.
    if (kind == MediaCacheRequest::FullResPreview)
        startNotification();
}

void PreviewItem::requestDetail()
{
    if (m_server->isRequestPending(this, detailId())) {
        m_rerequest = true;
        return;
    }
    // Nothing of the image lies in the view, for instance after it was moved out, so there is
    // nothing to render.
    if (m_geometry.desiredSize.width() == 0 || m_geometry.desiredSize.height() == 0)
        return;
    // A background still in work gives way to the detail. It is not lost: the detail's arrival
    // calls redraw(), which asks for it again.
    m_server->cancelRequest(this, backgroundId());
    m_server->cancelRequest(this, detailId());
    fillRequest(m_detailRequest, MediaCacheRequest::FullResPreview, m_geometry.desiredSize, m_geometry.desiredArea,
                m_geometry.fullImageScaled);
    if (m_firstPaint) {
        QImage found;
        // The cached image must cover exactly the wanted area, because it is placed by that area's
        // rectangle; any other area would be drawn shifted or stretched.
        if (lookInCache(m_detailRequest, found)
            && IntRect(found.offset().x(), found.offset().y(), found.offset().x() + found.width(),
                       found.offset().y() + found.height())
                == m_geometry.desiredArea) {
            m_pendingDetailRect = QRectF(m_geometry.offset, m_geometry.size);
            m_detailPixmap = QPixmap::fromImage(found);
            placeDetail(m_detailPixmap, m_pendingDetailRect, m_detailRect);
        }
        return;
    }
    m_server->submitRequest(detached(m_item), currentDisplayParams(), m_detailRequest, this, detailId(), nullptr);
    m_sentGeometry = m_geometry;
    emit renderRequested();
    startNotification();
    // Belongs to the request just sent. requestFinished() places the pixmap with this rectangle,
    // not with whatever m_geometry holds by then.
    m_pendingDetailRect = QRectF(m_geometry.offset, m_geometry.size);
    m_detailReceived = false;
}

void PreviewItem::requestOriginalRenders()
{
    // The originals copy their areas from the edited requests, which are not filled in usefully
    // before a background has been submitted.
    if (!m_backgroundSubmitted)
        return;
    // Never the item's own display parameters: those belong to the edit.
    const DisplayParams params = m_server->displayParamsFor(m_item);
    auto original = [this](const MediaCacheRequest& from) {
        MediaCacheRequest request;
        request.colorSpace = from.colorSpace;
        request.targetSize = from.targetSize;
        request.targetArea = from.targetArea;
        request.sourceArea = from.sourceArea;
        request.kind = from.kind;
        request.maxChannelValue = from.maxChannelValue;
        request.wholeImage = false;
        request.applyCurrentEdit = false;
        // The edit is left out but the crop is kept, so that the copied areas still refer to the
        // same part of the picture and both versions line up.
        request.keepCrop = true;
        request.presetName = from.presetName;
        request.countsAsPrecache = m_allowThumbnail;
        request.toImage = true;
        request.devicePixelRatio = m_devicePixelRatio;
        request.displayProfile = mainScene() ? mainScene()->windowColorProfile() : ColorManager::ColorProfilePtr();
        return request;
    };
    int detailNumber = 0;
    if (m_geometry.isPartial) {
        MediaCacheRequest detail = original(m_detailRequest);
        m_server->cancelRequest(this, originalDetailId());
        // The request number is read only after the server has accepted the detail. If there is no
        // detail, the background's companion number stays 0.
        if (m_server->submitRequest(detached(m_item), params, detail, this, originalDetailId(), nullptr))
            detailNumber = detail.requestNumber;  // the number the server gave it
        m_pendingOriginalDetailRect = m_pendingDetailRect;
    }
    MediaCacheRequest background = original(m_backgroundRequest);
    background.companionRequestNumber = detailNumber;
    m_server->cancelRequest(this, originalBackgroundId());
    m_server->submitRequest(detached(m_item), params, background, this, originalBackgroundId(), nullptr);
}

void PreviewItem::startNotification()
{
    // Each new request restarts the delay, so a render that finishes within it shows no
    // notification at all.
    if (!m_notificationShown)
        m_notificationTimer->start();
}

void PreviewItem::closeNotification()
{
    m_notificationTimer->stop();
    // The closing signal goes out only after a presenting one, which keeps the two paired for the
    // receiver.
    if (m_notificationShown) {
        m_notificationShown = false;
        emit closeRenderingNotification();
    }
}

void PreviewItem::showSpinnyNow()
{
    m_notificationShown = true;
    emit presentRenderingNotification();
}

void PreviewItem::setRenderFailed(bool failed, const QString& why)
{
    // A second failure with a different reason still counts as a change and is announced;
    // repeating the same state is not.
    if (m_renderFailed == failed && m_renderFailure == why)
        return;
    m_renderFailed = failed;
    m_renderFailure = why;
    emit renderFailedChanged(failed);
}

bool PreviewItem::resultFits(const QImage& image, const QVariant& identifier) const
{
    // A render made from the embedded thumbnail may be smaller than asked.
    if (image.text(QStringLiteral("fromThumbnailData")) == QLatin1String("true"))
        return true;
    // The unedited renders were requested with the areas of their edited counterparts, so the same
    // two requests serve to check them.
    const MediaCacheRequest& request = identifier == detailId() || identifier == originalDetailId()
        ? m_detailRequest : m_backgroundRequest;
    const IntRect& area = request.targetArea;
    if (area.IsEmpty())
        return true;
    // Size and position both have to agree: an area at (100, 50) of 800 x 600 needs an 800 x 600
    // image whose offset is (100, 50). This keeps a render for an earlier placement off the
    // screen.
    return image.width() == area.Width() && image.height() == area.Height()
        && image.offset() == QPoint(area.left, area.top);
}

void PreviewItem::requestFinished(const QVariant& result, const QVariant& identifier, const QVariant& extras)
{
    // A job that made nothing answers with an empty raster, not an image.
    const bool nothingMade =
        result.userType() == qMetaTypeId<BFImageBufferPtr>() && !result.value<BFImageBufferPtr>();
    if (result.userType() != QMetaType::QImage && !nothingMade)
        return;
    QImage image = nothingMade ? QImage() : result.value<QImage>();
    if (image.isNull()) {
        // What is on screen is older than the edit: say so until a render arrives.
        const QString why =
            extras.value<QMap<int, QVariant>>().value(MediaCacheJobEntry::ErrorResult).toString();
        qWarning().noquote() << QStringLiteral("PreviewItem: a render of %1 failed%2; the preview keeps the last one")
                                    .arg(m_item->fileName(), why.isEmpty() ? QString() : QStringLiteral(": ") + why);
        closeNotification();
        setRenderFailed(true, why);
        return;
    }
    const bool known = identifier == backgroundId() || identifier == detailId()
        || identifier == originalBackgroundId() || identifier == originalDetailId();
    if (known && !resultFits(image, identifier)) {
        qWarning() << "PreviewItem: a render of" << image.size() << "at" << image.offset()
                   << "does not match its request; it is not shown";
    } else if (known) {
        if (!m_hasAlpha && image.hasAlphaChannel())
            m_hasAlpha = true;
        m_allowThumbnail = false;
        if (image.text(QStringLiteral("fromThumbnailData")) == QLatin1String("true")) {
            // The full render is asked for once only. Without the flag, a server that keeps
            // answering from thumbnail data would be asked again after every answer. If redraw()
            // finds a request pending it sets m_rerequest, which is handled at the end.
            if (!m_thumbnailRerequested) {
                m_thumbnailRerequested = true;
                redraw();
            }
        } else {
            // A full render replaces the picture the crop tool supplied; until one arrives, that
            // picture stays.
            m_cropPreviewPixmap = QPixmap();
        }
        // The backdrop bridges the time after a crop until there is something new to show, which
        // is now the case.
        delete m_cropBackdrop;
        m_cropBackdrop = nullptr;
        if (identifier == backgroundId()) {
            // The copy has to be made before the overlay is composited, since that paints the mask
            // into image itself.
            if (m_maskLayer != -1)
                m_plainBackgroundPixmap = QPixmap::fromImage(image);
            // For a partly visible image the mask goes on the detail alone, and the background
            // stays without it.
            if (!m_geometry.isPartial)
                compositeMaskOverlay(extras, image);
            m_backgroundFittedPixmap = QPixmap::fromImage(image);
            if (TaskTracker::isEnabled()) {
                TaskTracker::instance()->finishTask(QStringLiteral("Request backgroundFitted"));
                TaskTracker::instance()->finishTask(QStringLiteral("MainView Load %1").arg(m_item->fileName()));
            }
            recomputePixmapScale();
            update();
            // True when the zoom has moved on since the geometry was computed, so that the pixmap
            // is now drawn at another scale than it was rendered for.
            m_smoothTransform = scale() != m_geometry.scale;
            setRenderFailed(false);
            emit backgroundFittedPixmapChanged();
            emit mainPixmapChanged();
        } else if (identifier == detailId()) {
            // A detail that arrives after the whole image has come into view is dropped; the
            // background covers it all.
            if (m_geometry.isPartial) {
                if (m_maskLayer != -1)
                    m_plainDetailPixmap = QPixmap::fromImage(image);
                compositeMaskOverlay(extras, image);
                m_detailPixmap = QPixmap::fromImage(image);
                placeDetail(m_detailPixmap, m_pendingDetailRect, m_detailRect);
                // Must be set before redraw() below: the flag is what turns that call into a
                // background request instead of another request for the same detail.
                m_detailReceived = true;
                setRenderFailed(false);
                emit mainPixmapChanged();
                redraw();
                if (m_showOriginal)
                    m_originalDetailPixmap = QPixmap();
                update();
                m_smoothTransform = false;
            }
        } else if (identifier == originalDetailId()) {
            if (m_geometry.isPartial) {
                m_originalDetailPixmap = QPixmap::fromImage(image);
                placeDetail(m_originalDetailPixmap, m_pendingOriginalDetailRect, m_originalDetailRect);
                update();
            }
        } else {
            m_originalBackgroundPixmap = QPixmap::fromImage(image);
            update();
        }
    }
    if (m_rerequest) {
        // Cleared before the call, because redraw() may find a request pending and set it again.
        m_rerequest = false;
        redraw();
    } else if (!m_server->isRequestPending(this, detailId()) && !m_server->isRequestPending(this, backgroundId())) {
        // With a detail or a background still on its way the notification stays; the last of them
        // to arrive closes it.
        closeNotification();
    }
}

void PreviewItem::placeDetail(const QPixmap& pixmap, const QRectF& pending, QRectF& rect)
{
    // Above one device pixel per image pixel the detail was rendered in image pixels, so the
    // rectangle taken from the geometry is already in item coordinates.
    if (scale() * m_devicePixelRatio > 1) {
        rect = pending;
        return;
    }
    const IntRect& full = m_geometry.fullImageScaled;
    if (full.Width() <= 0 || full.Height() <= 0 || m_geometry.scale <= 0)
        return;
    // Converts the detail's corner from scaled to image pixels: with a 4000 pixel wide image
    // scaled to 2000, a left edge of 500 lies at 1000.
    const QPointF corner(double(m_originalSize.width()) * m_geometry.desiredArea.left / full.Width(),
                         double(m_originalSize.height()) * m_geometry.desiredArea.top / full.Height());
    // Scene units per pixmap pixel. At an unchanged scale on a screen with ratio 2 this is 0.5, so
    // 1600 pixels cover 800 units; if the scale has changed since, the detail is stretched along
    // with it.
    const float k = float(scale() / m_geometry.scale / m_devicePixelRatio);
    const QRectF inScene(mapToScene(corner), QSizeF(pixmap.width() * k, pixmap.height() * k));
    rect = mapFromScene(inScene).boundingRect();
}

void PreviewItem::compositeMaskOverlay(const QVariant& extras, QImage& image)
{
    if (m_maskLayer == -1)
        return;
    const QMap<int, QVariant> map = extras.value<QMap<int, QVariant>>();
    if (!map.contains(kLayerMaskExtra))
        return;
    const LayerMaskImages masks = map.value(kLayerMaskExtra).value<LayerMaskImages>();
    const std::shared_ptr<QImage> mask = masks.value(m_maskLayer);
    if (!mask || mask->isNull())
        return;
    const DisplayParams params = currentDisplayParams();
    // Both offsets are in the scaled image, so their difference places the mask within this
    // render: a mask at (120, 80) on an image at (100, 50) starts at (20, 30).
    const QPoint offset = mask->offset() - image.offset();
    // An unknown mode leaves a warning once per item, not with each render.
    if (!MaskOverlay::composite(image, *mask, offset, params.colorRangeOverlay()) && !m_unknownMaskModeLogged) {
        m_unknownMaskModeLogged = true;
        qWarning() << "PreviewItem: mask overlay mode" << params.colorRangeOverlay().mode
                   << "is unknown; the image is shown without it";
    }
}

void PreviewItem::geometryChanged()
{
    emit geometryWillChange();
    // The first change only starts the wait. Later changes and the 10 ms ticks come through here
    // too but do not restart the clock, so a long drag still gets a render about every
    // kGeometryThrottleMs instead of none until it ends.
    if (m_geometryClockStart < 0 || !m_geometryTimer->isActive()) {
        m_geometryClockStart = m_clock();
        if (!m_geometryTimer->isActive())
            m_geometryTimer->start(10);
        return;
    }
    if (m_clock() - m_geometryClockStart < kGeometryThrottleMs)
        return;
    m_geometryTimer->stop();
    m_geometryClockStart = -1;
    // A settle re-renders only when the placement changed what to render, or
    // when nothing good was sent for the geometry at hand: the render already
    // running (or received) for the same areas stays.
    if (m_renderFailed || !m_sentGeometry.isValid || !m_sentGeometry.sameRequests(m_geometry))
        m_geometry.clearAreas();
    prepareGeometry(pos(), scale());
    emit geometryUpdated();
}

void PreviewItem::prepareGeometry(const QPointF& newPos, double newScale)
{
    const QPointF oldPos = pos();
    const double oldScale = scale();
    // redraw() and placeDetail() read the item's own position and scale, so the new placement is
    // put in force for the duration of this function and the old one is restored at the end.
    setPos(newPos);
    applyScale(newScale);
    const QRectF view = previewRect();
    const PreviewGeometry fresh = computePreviewGeometry(m_originalSize.width(), m_originalSize.height(), newPos.x(),
                                                         newPos.y(), newScale, m_devicePixelRatio, view.x(),
                                                         view.y(), view.width(), view.height());
    if (!fresh.sameRequests(m_geometry)) {
        m_geometry = fresh;
        if (!fresh.isPartial || m_cropRotateMode) {
            setCursor(Qt::ArrowCursor);
            m_detailPixmap = QPixmap();
        } else {
            // A null press position means that no button is held; during a drag the cursor stays a
            // closed hand.
            setCursor(m_pressScenePos != QPointF() ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
        }
        // The old areas are no longer wanted. If their requests were left pending, redraw() would
        // merely set m_rerequest and wait for them.
        m_server->cancelRequest(this, backgroundId());
        m_server->cancelRequest(this, detailId());
        m_server->cancelRequest(this, originalBackgroundId());
        m_server->cancelRequest(this, originalDetailId());
        redraw();
    } else {
        // The same render fits this placement: only where it goes moves.
        m_geometry.offset = fresh.offset;
        m_geometry.size = fresh.size;
        m_geometry.scale = fresh.scale;
    }
    setPos(oldPos);
    applyScale(oldScale);
}

bool PreviewItem::setPosAndScale(const QPointF& requestedPos, double newScale)
{
    QPointF newPos = requestedPos;
    MainScene* limiting = mainScene();
    const double oneToOne = 1.0 / m_devicePixelRatio;
    if (limiting && limiting->isZoomLimited() && newScale > oneToOne) {
        // Reduced to one to one, the image point the zoom would put in the
        // middle of the view stays there.
        const QPointF middle = QRectF(limiting->PreviewRect()).center();
        // Example with one to one at scale 1: the middle is (500, 400), the requested position
        // (-1500, -800) and the scale 2. The distance to the middle is halved and the position
        // becomes (-500, -200).
        newPos = middle - (middle - requestedPos) * (oneToOne / newScale);
        newScale = oneToOne;
    }
    const QPointF at = scenePos();
    const bool changed = !fuzzyEqual(newPos.x(), at.x()) || !fuzzyEqual(newPos.y(), at.y()) || newScale != scale();
    if (changed) {
        const QRectF bounds = boundingRect();
        // NaN passes the comparison with kMaxScale, hence isfinite(). The lower limit holds only
        // for reductions, so an image that is tiny by itself can still be shown at 1 or more. On
        // refusal nothing has been changed.
        if (newScale > kMaxScale || !std::isfinite(newScale)
            || (newScale < 1 && (bounds.width() * newScale < kMinShownPixels
                                 || bounds.height() * newScale < kMinShownPixels)))
            return false;
        setPos(newPos);
        applyScale(newScale);
        geometryChanged();
    }
    // Sent even when the placement is unchanged, since the view rectangle may have a new size.
    announceFootprint();
    return true;
}

void PreviewItem::announceFootprint()
{
    if (MainScene* s = mainScene()) {
        // Mapped into item coordinates and cut to the image, so the footprint is the visible part
        // in image pixels.
        const QRectF visible = mapFromScene(QRectF(s->PreviewRect())).boundingRect().intersected(boundingRect());
        s->setFootprint(visible);
    }
}

void PreviewItem::moveTo(const QPointF& newPos)
{
    setPos(newPos);
    MainScene* s = mainScene();
    // The comparison is exact; it holds for a scale set from this same expression, as the zoom
    // limit in setPosAndScale() does.
    if (s && scale() == 1.0 / m_devicePixelRatio)
        s->rememberOneToOnePos();
    geometryChanged();
    if (s)
        s->BoundPreviewToView();
}

void PreviewItem::applyScale(double newScale)
{
    setScale(newScale);
    // Told after the scale is set, so that outlines are drawn at the new one.
    tellToolsZoomChanged();
}

void PreviewItem::tellToolsZoomChanged()
{
    for (QGraphicsItem* tool : qAsConst(m_toolItems))
        if (auto* control = dynamic_cast<InPreviewParameterControl*>(tool))
            control->previewZoomChanged();
}

void PreviewItem::reloadOriginalSize()
{
    m_server->cancelRequests(this);
    // The cancelled renders no longer count as sent, so the next settled geometry requests again
    // even if its areas are the same.
    m_sentGeometry.clearAreas();
    const QSize size = isRenderable() ? m_item->croppedSize() : QSize(64, 64);
    if (size != m_originalSize) {
        if (m_cropBackdrop && !m_cropRotateMode) {
            delete m_cropBackdrop;
            m_cropBackdrop = nullptr;
        }
        // The old renders have the wrong proportions now. In crop mode they are kept, because the
        // tool is still working on them.
        if (!m_cropRotateMode) {
            m_backgroundFittedPixmap = QPixmap();
            m_detailPixmap = QPixmap();
        }
        // Qt requires this call before the value of boundingRect() changes; otherwise the scene's
        // index keeps the old rectangle and leaves traces on screen.
        prepareGeometryChange();
        m_originalSize = size;
        emit originalSizeChanged();
    }
    layoutVideoItem();
}

void PreviewItem::animationStarts()
{
    m_suspended = true;
    closeNotification();
}

void PreviewItem::animationEnded()
{
    // This only lifts the block. Requests skipped during the animation are made up for by the next
    // geometry change or redraw.
    m_suspended = false;
}

void PreviewItem::setDevicePixelRatio(double ratio)
{
    if (ratio <= 0 || ratio == m_devicePixelRatio)
        return;
    m_devicePixelRatio = ratio;
    // The areas are in device pixels and hold only for the old ratio; redraw() computes them anew.
    m_geometry.clearAreas();
    redraw();
}

void PreviewItem::setSplitMode(int mode)
{
    m_splitMode = mode;
    if (mode != 0) {
        m_needOriginal = true;
    } else {
        // Leaving split mode does not end the need for the originals while they are being shown on
        // their own.
        m_needOriginal = m_showOriginal;
        update();
    }
    if (m_needOriginal)
        requestOriginalRenders();
}

void PreviewItem::setShowOriginal(bool show)
{
    m_needOriginal = show;
    if (show) {
        m_showOriginal = true;
        requestOriginalRenders();
    } else {
        // Split mode needs the originals too, so their pixmaps are dropped only when it is off.
        m_needOriginal = m_splitMode != 0;
        m_showOriginal = false;
        if (m_splitMode != 0) {
            requestOriginalRenders();
        } else {
            m_originalDetailPixmap = QPixmap();
            m_originalBackgroundPixmap = QPixmap();
            update();
        }
    }
    setCursor(m_showOriginal || m_geometry.isPartial ? Qt::OpenHandCursor : Qt::ArrowCursor);
}

void PreviewItem::setAuditionSettingId(const QString& id)
{
    if (id == m_auditionSettingId)
        return;
    m_auditionSettingId = id;
    redraw();
}

void PreviewItem::setDisplayParams(const DisplayParams& params)
{
    // Takes effect with the next request; no render is started here. Until clearDisplayParams()
    // these replace the server's parameters for the edited renders.
    m_ownDisplayParams = params;
    m_hasOwnDisplayParams = true;
}

void PreviewItem::clearDisplayParams()
{
    m_ownDisplayParams = DisplayParams();
    m_hasOwnDisplayParams = false;
}

void PreviewItem::onDrawingToolChanged(int currentDrawingTool, int)
{
    m_drawingTool = currentDrawingTool;
    updateShowPlain();
}

void PreviewItem::setPlainRequested(bool plain)
{
    if (plain == m_plainRequested)
        return;
    m_plainRequested = plain;
    updateShowPlain();
}

void PreviewItem::updateShowPlain()
{
    // Both conditions are needed, so a request for the plain picture made under another tool waits
    // until the brush tool is chosen.
    const bool show = m_drawingTool == kInPreviewBrushTool && m_plainRequested;
    if (show != m_showPlain) {
        m_showPlain = show;
        update();
    }
}

// ---- Tool items

void PreviewItem::setToolItems(const QList<QGraphicsItem*>& items)
{
    adoptToolItems(items);
    tellToolsZoomChanged();
}

void PreviewItem::adoptToolItems(const QList<QGraphicsItem*>& items)
{
    if (items != m_toolItems)
        m_toolItems = items;
    for (QGraphicsItem* tool : qAsConst(m_toolItems))
        if (tool)
            tool->setParentItem(this);
}

void PreviewItem::detachToolItems()
{
    for (QGraphicsItem* tool : qAsConst(m_toolItems))
        if (tool && tool->parentItem() == this)
            tool->setParentItem(nullptr);
    m_toolItems.clear();
}

void PreviewItem::clearToolItems()
{
    adoptToolItems({});
    m_notificationShown = false;
}

Qt::CursorShape PreviewItem::cursorShape() const
{
    const QRectF b = sceneBoundingRect();
    const int left = qRound(b.left());
    const int top = qRound(b.top());
    // QRect corners are inclusive, hence the -1: left 0 and width 100 end at 99.
    const QRect rounded(QPoint(left, top), QPoint(left + qRound(b.width()) - 1, top + qRound(b.height()) - 1));
    const QRect view = mainScene() ? mainScene()->PreviewRect() : (scene() ? scene()->sceneRect().toRect() : QRect());
    // An image that lies wholly in the view, touching its edges included, cannot be dragged and
    // gets the arrow.
    return view.contains(rounded, false) ? Qt::ArrowCursor : Qt::OpenHandCursor;
}

bool PreviewItem::copyBackgroundRequest(MediaCacheRequest& target) const
{
    if (!m_geometry.isValid)
        return false;
    // The kind is not copied and remains the caller's choice. The options are emptied, so the copy
    // asks for no layer masks.
    const MediaCacheRequest& from = m_backgroundRequest;
    target.targetSize = from.targetSize;
    target.targetArea = from.targetArea;
    target.sourceArea = from.sourceArea;
    target.maxChannelValue = from.maxChannelValue;
    target.wholeImage = from.wholeImage;
    target.applyCurrentEdit = from.applyCurrentEdit;
    target.presetName = from.presetName;
    target.presetAsLayer = from.presetAsLayer;
    target.countsAsPrecache = from.countsAsPrecache;
    target.toImage = from.toImage;
    target.devicePixelRatio = from.devicePixelRatio;
    target.displayProfile = from.displayProfile;
    target.options.clear();
    return true;
}

// ---- Crop and rotate

void PreviewItem::beginCropRotate(bool withBackdrop, float backdropWidth)
{
    delete m_cropBackdrop;
    m_cropBackdrop = nullptr;
    m_cropRotateMode = true;
    // Kept for restoreSavedPixmap(), since the background may be replaced while the tool is at
    // work.
    m_savedPixmap = m_backgroundFittedPixmap;
    if (withBackdrop && isRenderable() && !m_backgroundFittedPixmap.isNull() && scene()) {
        m_cropBackdrop = new QGraphicsPixmapItem(m_backgroundFittedPixmap);
        m_cropBackdrop->setZValue(zValue() - 1);
        scene()->addItem(m_cropBackdrop);
        // The backdrop is a separate scene item just below this one, so it needs its own scale:
        // width 1000 for a 2000 pixel pixmap gives 0.5.
        m_cropBackdrop->setScale(backdropWidth / m_backgroundFittedPixmap.width());
        m_server->cancelRequests(this);
        m_sentGeometry.clearAreas();
    }
}

void PreviewItem::positionCropBackdrop()
{
    if (!m_cropRotateMode || !m_cropBackdrop)
        return;
    const QRect view = mainScene() ? mainScene()->PreviewRect() : QRect();
    const QPointF centre((view.left() + view.right()) / 2, (view.top() + view.bottom()) / 2);
    const QRectF b = m_cropBackdrop->boundingRect();
    const double s = m_cropBackdrop->scale();
    // Puts the scaled centre on the view's centre: for a centre of (500, 400) and a 1000 x 600
    // backdrop at scale 0.5 the position is (250, 250).
    m_cropBackdrop->setPos(centre - s * (b.topLeft() + QPointF(b.width() / 2, b.height() / 2)));
    update();
}

void PreviewItem::setCropPreviewPixmap(const QPixmap& pixmap)
{
    m_cropPreviewPixmap = pixmap;
    update();
}

void PreviewItem::restoreSavedPixmap()
{
    // Works once per beginCropRotate(), because the saved pixmap is given up here and a second
    // call would install an empty one.
    m_backgroundFittedPixmap = m_savedPixmap;
    m_savedPixmap = QPixmap();
    recomputePixmapScale();
    update();
}

void PreviewItem::endCropRotate()
{
    // The backdrop is left in the scene on purpose of continuity: the next accepted render removes
    // it.
    m_cropRotateMode = false;
    m_cropPreviewPixmap = QPixmap();
    update();
}

// ---- Video

void PreviewItem::setMediaPlayer(QMediaPlayer* player)
{
    if (!player)
        return;
    m_mediaPlayer = player;
    m_videoItem = new QGraphicsVideoItem(this);
    // Presses pass through the video to this item, so that dragging works as it does on a still
    // image.
    m_videoItem->setAcceptedMouseButtons(Qt::NoButton);
    player->setVideoOutput(m_videoItem);
    layoutVideoItem();
    // Hidden until the player leaves the stopped state, so the still render remains visible before
    // and after playback.
    m_videoItem->hide();
    connect(player, &QMediaPlayer::stateChanged, this, [this](QMediaPlayer::State state) {
        if (m_videoItem)
            m_videoItem->setVisible(state != QMediaPlayer::StoppedState);
    });
}

void PreviewItem::layoutVideoItem()
{
    if (!m_videoItem)
        return;
    struct Layout {
        int rotation;
        bool transposed, mirrorH, mirrorV;
    };
    // EXIF orientations 2 to 8; anything else (outside 1 to 8 included) is upright.
    static const Layout kLayouts[9] = {{0, false, false, false}, {0, false, false, false}, {0, false, true, false},
                                       {180, false, false, false}, {180, false, true, false}, {90, true, false, true},
                                       {90, true, false, false}, {-90, true, false, true}, {-90, true, false, false}};
    const int o = m_item->orientation();
    const Layout l = o >= 1 && o <= 8 ? kLayouts[o] : kLayouts[1];
    // The size is that of the upright image, while the video item is laid out before rotation: for
    // a quarter turn, 1080 x 1920 becomes 1920 x 1080. Two pixels are then added to each side
    // length.
    QSize s = l.transposed ? m_originalSize.transposed() : m_originalSize;
    s += QSize(2, 2);
    // The function runs again whenever the size is reloaded, and moveBy() and the combined
    // transforms below would add up without this reset.
    m_videoItem->setPos(0, 0);
    m_videoItem->setRotation(0);
    m_videoItem->setTransform(QTransform());
    m_videoItem->setTransformOriginPoint(0, 0);
    m_videoItem->setSize(s);
    m_videoItem->setTransformOriginPoint(s.width() / 2, s.height() / 2);
    if (l.rotation != 0) {
        // The rotation is about the centre, so a quarter turn needs a shift to bring the corner
        // back to the origin: for 1922 x 1082 the position is (-420, 420), and the turned picture
        // then covers 1082 x 1922 from (0, 0).
        if (l.rotation == 90 || l.rotation == -90)
            m_videoItem->setPos((s.height() - s.width()) * 0.5, -(s.height() - s.width()) * 0.5);
        m_videoItem->setRotation(l.rotation);
    }
    if (l.mirrorH) {
        // Mirroring about x = 0 puts the picture at -width to 0; moving it by the width brings it
        // back. The vertical case below works the same way with the height.
        m_videoItem->setTransform(QTransform::fromScale(-1, 1), true);
        m_videoItem->moveBy(s.width(), 0);
    }
    if (l.mirrorV) {
        m_videoItem->setTransform(QTransform::fromScale(1, -1), true);
        m_videoItem->moveBy(0, s.height());
    }
}

// ---- Pointer

void PreviewItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsObject::mousePressEvent(event);
    // Dragging makes sense only when part of the image is outside the view, and only for the left
    // and middle buttons.
    if ((event->button() != Qt::LeftButton && event->button() != Qt::MiddleButton) || !m_geometry.isPartial)
        return;
    m_pressScenePos = event->scenePos();
    // Accepted after the base class has run, because its handler may ignore the press, and then no
    // move events would arrive here.
    event->accept();
    if (cursorShape() == Qt::OpenHandCursor)
        setCursor(Qt::ClosedHandCursor);
}

void PreviewItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (m_pressScenePos != QPointF() && m_geometry.isPartial) {
        m_dragging = true;
        const QPointF delta = event->scenePos() - m_pressScenePos;
        // The reference point moves along, so each delta covers only the step since the last event
        // and can be added to the current position.
        m_pressScenePos = event->scenePos();
        event->accept();
        // The item does not move itself; the receiver of the signal decides on the position.
        emit moveRequested(pos() + delta);
    }
    QGraphicsObject::mouseMoveEvent(event);
}

void PreviewItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    // Back to the null point that the other functions take as "no button held".
    m_pressScenePos = QPointF();
    QGraphicsObject::mouseReleaseEvent(event);
    setCursor(cursorShape());
    m_dragging = false;
}

void PreviewItem::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    emit hoverMoved(event->scenePos());
}

void PreviewItem::hoverLeaveEvent(QGraphicsSceneHoverEvent*)
{
    emit hoverLeft();
}
