// The preset browser's renders: the plain image and the tiles in view,
// asked of the media cache and put into their tiles when they come back.
#include "SettingsScene.h"

#include "BFImageBufferMetaType.h"
#include "CategoryObject.h"
#include "DisplayParams.h"
#include "HiDpiPixmap.h"
#include "ImageIO2.h"
#include "ImageMediaItem.h"
#include "MediaCache.h"
#include "MediaParams.h"
#include "SettingThumbnail.h"
#include "StyleManager.h"

#include <QApplication>
#include <QGraphicsPixmapItem>
#include <QGraphicsView>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// Marks the plain image's answer in requestFinished. Tile requests carry a list of setting id and
// generation instead, so the two kinds cannot be confused.
const QString kPlainImageId = QStringLiteral("plain image");

// Results arrive as a QImage or as a BFImageBufferPtr to be converted. An empty buffer, a failed
// conversion or another type gives a null QImage, which the callers take as a failed render.
QImage imageOf(const QVariant& result)
{
    if (result.userType() == QMetaType::QImage)
        return result.value<QImage>();
    if (result.canConvert<BFImageBufferPtr>()) {
        if (const BFImageBufferPtr buffer = result.value<BFImageBufferPtr>())
            if (const std::shared_ptr<QImage> converted = ImageIO2::toQImage(buffer))
                return *converted;
    }
    return QImage();
}

const QPixmap& spinningPixmap()
{
    // Built on the first call and then kept. A pixmap at namespace scope would be made before the
    // QApplication exists, which QPixmap does not allow.
    static const QPixmap pixmap = [] {
        QPixmap loaded = loadHiDpiPixmap(QStringLiteral(":/res/spinning.png"));
        if (!loaded.isNull())
            return loaded;
        // Drawn when the picture is not installed: a broken ring.
        QPixmap drawn(32, 32);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(230, 230, 230, 200), 4));
        // QPainter counts arcs in sixteenths of a degree: 270 * 16 = 4320 is three quarters of a
        // circle.
        painter.drawArc(QRectF(4, 4, 24, 24), 0, 270 * 16);
        return drawn;
    }();
    return pixmap;
}

std::shared_ptr<ImageMediaItem> detachedImage(const MediaItemPtr& item)
{
    return std::dynamic_pointer_cast<ImageMediaItem>(MediaItem::detachedCopy(item));
}

// The item's own display settings, unshared so the queued job owns them.
DisplayParams displayParamsOf(const std::shared_ptr<ImageMediaItem>& item)
{
    DisplayParams params = item ? item->params().displayParams() : DisplayParams();
    params.detach();
    return params;
}

} // namespace

void SettingsScene::setRequestServer(RequestServer* server)
{
    // Only a server this client is still attached to is told to cancel; one that went away must
    // not be called through the kept pointer. Passing the same server again leaves its requests
    // running.
    if (RequestServer* old = attachedServer(); old && old != server)
        old->cancelRequests(this);
    server_ = server;
    if (server_)
        attachServer(server_);
}

RequestServer* SettingsScene::attachedServer() const
{
    // A server that went away has detached this client: never used again.
    return server_ && isAttachedTo(server_) ? server_ : nullptr;
}

RequestServer* SettingsScene::server() const
{
    if (server_ && isAttachedTo(server_))
        return server_;
    // Const for callers, but without an attached server it adopts the MediaCache singleton and
    // attaches to it, so a scene that was never given a server can still render.
    auto* self = const_cast<SettingsScene*>(this);
    if (MediaCache* cache = MediaCache::instance()) {
        self->server_ = cache;
        self->attachServer(cache);
    }
    return server_;
}

qreal SettingsScene::devicePixelRatio() const
{
    const QList<QGraphicsView*> shown = views();
    return shown.isEmpty() ? qApp->devicePixelRatio() : shown.first()->devicePixelRatioF();
}

const MediaParams* SettingsScene::shownItemParams() const
{
    const auto image = std::dynamic_pointer_cast<ImageMediaItem>(currentItem_);
    return image ? &image->params() : nullptr;
}

ColorManager::ColorProfilePtr SettingsScene::renderProfile() const
{
    // The thumbnails' own profile wins. Without one the previewProfile_ callback is asked afresh
    // on each call, and with neither the result is null.
    if (thumbnailProfile_ || !previewProfile_)
        return thumbnailProfile_;
    return previewProfile_();
}

bool SettingsScene::canRender() const
{
    const auto image = std::dynamic_pointer_cast<ImageMediaItem>(currentItem_);
    return image && !image->id().isNull() && image->isRenderable();
}

void SettingsScene::setPlaceholderPlainImage(const QSize& size)
{
    QImage grey(std::max(1, size.width()), std::max(1, size.height()), QImage::Format_RGB888);
    grey.fill(Qt::lightGray);
    plainImage_ = QPixmap::fromImage(grey);
    plainImage_.setDevicePixelRatio(devicePixelRatio());
}

void SettingsScene::setCurrentItem(const MediaItemPtr& item)
{
    MediaItemPtr image = item && item->itemType() == MediaItem::ImageItem && !item->id().isNull() ? item : nullptr;
    // Only the same non-null image stops here. A null item runs through again, which is how a
    // failed render gets back to the placeholder.
    if (image && currentItem_ && image == currentItem_)
        return;
    currentItem_ = image;
    // Tiles take the shape of an image that can be rendered, else the
    // placeholder's 80 x 60.
    const auto shown = std::dynamic_pointer_cast<ImageMediaItem>(currentItem_);
    const QSize cropped = shown && canRender() ? shown->croppedSize() : QSize();
    setImageSize(cropped.isEmpty() ? QSize(80, 60) : cropped);
    if (!widthKnown_)
        return;
    // The selection border goes with the old image's renders.
    clearSelection();
    if (RequestServer* cache = server())
        cache->cancelRequests(this);
    // A result of the old image that was already on its way is stale.
    for (SettingThumbnail* thumb : qAsConst(settings_)) {
        thumb->setRenderPending(false);
        thumb->setRequestId(QVariant());
        // deliverRender accepts only the tile's latest generation, so counting on here turns away
        // an answer that cancelRequests was too late to stop.
        thumb->nextGeneration();
    }
    plainImageTimer_->stop();
    const QSize display = thumbnailSize();
    const qreal ratio = devicePixelRatio();
    // The plain image is asked for at a whole multiple of the tile: 80 x 60 at ratio 1.5 gives
    // whole = 1 and a target of 80 x 60, at ratio 2 it gives 160 x 120. scaledPlainImage later
    // brings it to the tiles' exact pixels.
    const int whole = std::max(1, int(ratio));
    plainImageRequest_ = MediaCacheRequest();
    plainImageRequest_.kind = MediaCacheRequest::SettingThumbnail;
    plainImageRequest_.targetSize = QSize(whole * display.width(), whole * display.height());
    plainImageRequest_.targetArea = IntRect(0, 0, plainImageRequest_.targetSize.width(),
                                            plainImageRequest_.targetSize.height());
    plainImageRequest_.applyCurrentEdit = false;
    plainImageRequest_.maxChannelValue = 255;
    plainImageRequest_.devicePixelRatio = ratio;
    plainImageRequest_.toImage = true;
    plainImageRequest_.displayProfile = renderProfile();
    if (!canRender()) {
        setPlaceholderPlainImage(display);
        refreshAllThumbnails();
        return;
    }
    if (RequestServer* cache = server())
        cache->cancelRequest(this, QVariant(kPlainImageId));
    // A fitting image in the cache's memory is shown at once; otherwise the
    // plain image is rendered after a pause, so stepping quickly through
    // images starts no render for each.
    auto* cache = qobject_cast<MediaCache*>(server());
    // Only a MediaCache is searched this way; with another kind of server cached stays empty and
    // the timer path below is taken.
    const BFImageBufferPtr cached = cache ? cache->cachedImageFor(detachedImage(currentItem_), plainImageRequest_)
                                          : BFImageBufferPtr();
    if (cached) {
        const QImage converted = imageOf(QVariant::fromValue(cached));
        if (!converted.isNull()) {
            plainImage_ = QPixmap::fromImage(converted);
            plainImage_.setDevicePixelRatio(ratio);
            refreshAllThumbnails();
            // An image of another size is good enough to show now, but the timer still starts so
            // that the exact size is asked for.
            if (converted.size() != plainImageRequest_.targetSize)
                plainImageTimer_->start();
        }
        return;
    }
    // Meanwhile the tiles show the previous plain image rescaled, never the
    // old image's renders, and their own renders are asked for at once.
    refreshAllThumbnails();
    plainImageTimer_->start();
}

void SettingsScene::refreshForCurrentItem()
{
    if (!canRender())
        return;
    const QString selected = selectedSettingId_;
    const MediaItemPtr kept = currentItem_;
    // Without the reset setCurrentItem would see the same image and return at once; kept holds the
    // item meanwhile.
    currentItem_.reset();
    setCurrentItem(kept);
    // setCurrentItem has cleared the selection, so it is put back here directly instead of through
    // setCurrentSetting. A key no longer among settings_ finds no tile and restores nothing.
    if (SettingThumbnail* thumb = settings_.value(selected)) {
        selectedSettingId_ = selected;
        selectionBorder_->setParentItem(thumb);
        updateSelectionBorder();
        selectionBorder_->show();
    }
}

void SettingsScene::requestNakedPixmap()
{
    RequestServer* cache = server();
    const auto copy = detachedImage(currentItem_);
    if (!cache || !copy)
        return;
    // Size, ratio and profile are those setCurrentItem filled in; the answer reaches
    // requestFinished under kPlainImageId.
    MediaCacheRequest request = plainImageRequest_;
    if (!cache->submitRequest(copy, displayParamsOf(copy), request, this, QVariant(kPlainImageId), nullptr)) {
        // The cache will not render it: placeholders, as for a failed render.
        setCurrentItem(nullptr);
    }
}

void SettingsScene::refreshAllThumbnails()
{
    // A render still out was asked for the old screen or edit: it is asked
    // again, and its late answer is dropped by its generation.
    for (SettingThumbnail* thumb : qAsConst(settings_)) {
        thumb->showPlainImage();
        // updateThumbnail skips a tile of the right size whose render is pending, so the flag has
        // to go before a new render can be asked for.
        thumb->setRenderPending(false);
    }
    relayout();
    scheduleVisibleUpdate();
    update();
}

void SettingsScene::scheduleVisibleUpdate()
{
    // A running timer is left alone rather than restarted, so steady scrolling cannot keep pushing
    // the update back.
    if (!views().isEmpty() && !visibleUpdateTimer_->isActive())
        visibleUpdateTimer_->start();
}

QRectF SettingsScene::shownSceneArea() const
{
    const QList<QGraphicsView*> shown = views();
    if (shown.isEmpty())
        return QRectF();
    QGraphicsView* view = shown.first();
    QWidget* viewport = view->viewport();
    // The view is as tall as its scene, so its viewport alone would count tiles scrolled out of
    // sight as shown. The widgets above it, up to and including the window, therefore clip the
    // rectangle.
    QRect shownPart = viewport->rect();
    for (QWidget* above = viewport->parentWidget(); above && !shownPart.isEmpty(); above = above->parentWidget()) {
        // The ancestor's corner in viewport coordinates: a 2000 high viewport moved up by 500
        // inside a 600 high scroll area gives (0, 500), which leaves rows 500 to 1099.
        shownPart &= QRect(viewport->mapFrom(above, QPoint(0, 0)), above->size());
        if (above->isWindow())
            break;
    }
    if (shownPart.isEmpty())
        return QRectF();
    return view->mapToScene(shownPart).boundingRect();
}

void SettingsScene::updateVisibleThumbnails()
{
    QRectF area = shownSceneArea();
    if (area.isEmpty())
        return;
    // Tiles just above the view come first when the user scrolls up.
    area.setTop(area.top() - thumbnailSize().height());
    QList<SettingThumbnail*> visible;
    for (QGraphicsItem* item : items(area, Qt::IntersectsItemShape)) {
        auto* thumb = dynamic_cast<SettingThumbnail*>(item);
        if (thumb && thumb->isVisible())
            visible << thumb;
    }
    // items() goes by stacking order. Sorting by row, then by column, makes the renders be asked
    // for from the top left on.
    std::sort(visible.begin(), visible.end(), [](SettingThumbnail* a, SettingThumbnail* b) {
        return a->pos().y() != b->pos().y() ? a->pos().y() < b->pos().y() : a->pos().x() < b->pos().x();
    });
    for (SettingThumbnail* thumb : qAsConst(visible))
        updateThumbnail(thumb);
}

QSize SettingsScene::thumbnailPixelSize() const
{
    const QSize display = thumbnailSize();
    const float ratio = float(devicePixelRatio());
    // Fractions are cut off, then each side is held to the cropped image so that a small one is
    // not rendered larger than it is: 100 x 75 at ratio 1.5 gives 150 x 112, and a cropped size of
    // 120 x 90 lowers that to 120 x 90.
    QSize pixels(int(std::max(1, display.width()) * ratio), int(std::max(1, display.height()) * ratio));
    if (const auto image = std::dynamic_pointer_cast<ImageMediaItem>(currentItem_)) {
        const QSize cropped = image->croppedSize();
        if (cropped.width() > 0)
            pixels.setWidth(std::min(pixels.width(), cropped.width()));
        if (cropped.height() > 0)
            pixels.setHeight(std::min(pixels.height(), cropped.height()));
    }
    return pixels;
}

QImage SettingsScene::scaledPlainImage(const QSize& pixels)
{
    if (pixels.width() > 0 && pixels.height() > 0 && !plainImage_.isNull() && plainImage_.size() != pixels) {
        // The result replaces plainImage_, so the next tile of the same size needs no scaling. The
        // aspect ratio is ignored because updateThumbnail compares a tile's image with exactly
        // this size.
        QImage scaled = plainImage_.toImage().scaled(pixels, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        plainImage_ = QPixmap::fromImage(scaled);
        plainImage_.setDevicePixelRatio(devicePixelRatio());
    }
    return plainImage_.toImage();
}

void SettingsScene::updateSetting(const QString& key)
{
    if (SettingThumbnail* thumb = settings_.value(key)) {
        thumb->showPlainImage();
        updateThumbnail(thumb);
    }
}

void SettingsScene::updateThumbnail(SettingThumbnail* thumb)
{
    if (!thumb->isVisible())
        return;
    const QSize pixels = thumbnailPixelSize();
    // A tile is left alone only if its image has the right size and its render is either not
    // needed or on its way; a wrong size goes on even while a render is pending.
    if (thumb->image().size() == pixels && (!thumb->needsRender() || thumb->isRenderPending()))
        return;
    const QImage plain = scaledPlainImage(pixels);
    const bool names = thumb->isNamesOnly();
    if (currentItem_ && !names) {
        RequestServer* cache = server();
        // The tile keeps a single request id, so the older request is cancelled before that id is
        // overwritten below.
        if (cache && thumb->requestId().isValid())
            cache->cancelRequest(this, thumb->requestId());
        if (!canRender()) {
            setCurrentItem(nullptr);
            thumb->setNeedsRender(false);
            return;
        }
        MediaCacheRequest request;
        request.kind = MediaCacheRequest::SettingThumbnail;
        request.targetSize = pixels;
        request.targetArea = IntRect(0, 0, pixels.width(), pixels.height());
        request.applyCurrentEdit = true;
        request.presetName = thumb->settingId();
        request.countsAsPrecache = false;
        request.maxChannelValue = 255;
        request.devicePixelRatio = devicePixelRatio();
        request.toImage = true;
        request.displayProfile = renderProfile();
        // Results are matched by key and generation, never by address.
        const QVariant id = QVariantList{thumb->settingId(), QVariant(thumb->nextGeneration())};
        const auto copy = detachedImage(currentItem_);
        if (cache && copy && cache->submitRequest(copy, displayParamsOf(copy), request, this, id, nullptr)) {
            thumb->setRequestId(id);
            thumb->setRenderPending(true);
        }
        // A tile asked for again may still have its indicator; the check keeps a second one from
        // being laid on top.
        if (thumb->isRenderPending() && !thumb->busyIndicator()) {
            auto* busy = new QGraphicsPixmapItem(spinningPixmap(), thumb);
            busy->setScale(0.5);
            busy->setFlag(QGraphicsItem::ItemIgnoresTransformations);
            thumb->setBusyIndicator(busy);
        }
    }
    // While its render is out a tile keeps the picture it has, unless it is marked as needing the
    // plain one. Names-only tiles ask for no render and take the plain image whenever they get
    // here.
    if (thumb->hasImage() && !thumb->needsPlainImage() && !names)
        return;
    QImage shown = plain;
    shown.setDevicePixelRatio(devicePixelRatio());
    thumb->setImage(shown);
    thumb->setNeedsPlainImage(false);
}

bool SettingsScene::deliverRender(const QString& key, quint64 generation, const QImage& image)
{
    SettingThumbnail* thumb = settings_.value(key);
    if (!thumb || thumb->generation() != generation)
        return false;
    setThumbnailResult(thumb, image);
    return true;
}

void SettingsScene::setThumbnailResult(SettingThumbnail* thumb, QImage image)
{
    thumb->setRenderPending(false);
    thumb->setRequestId(QVariant());
    thumb->setBusyIndicator(nullptr);
    // A failed render ends the waiting but leaves the tile's picture and its needsRender state as
    // they are.
    if (image.isNull())
        return;
    const QSize target = thumbnailPixelSize();
    if (image.size() != target && image.width() <= target.width() && image.height() <= target.height()) {
        // A render a little smaller than the tile sits centred on the
        // panel's background.
        const QColor styled = StyleManager::instance() ? StyleManager::instance()->color(QStringLiteral("COLOR8"))
                                                       : QColor();
        QImage framed(target, QImage::Format_RGBA8888);
        framed.fill(styled.isValid() ? styled : QColor(0x33, 0x33, 0x33));
        QPainter painter(&framed);
        // With a ratio of 2 drawImage would draw the picture at half its pixel size. The frame
        // counts in plain pixels, so the ratio is taken off here and set on the finished image
        // below.
        image.setDevicePixelRatio(1);
        // Whole offsets, with an odd pixel left over on the right or bottom: a 117 wide render in
        // a 120 wide tile starts at 59 - 58 = 1, leaving 1 column free on the left and 2 on the
        // right.
        painter.drawImage(QPoint((target.width() - 1) / 2 - (image.width() - 1) / 2,
                                 (target.height() - 1) / 2 - (image.height() - 1) / 2),
                          image);
        painter.end();
        image = framed;
    }
    // A render larger than the tile belongs to an older size.
    if (image.size() != target)
        return;
    image.setDevicePixelRatio(devicePixelRatio());
    thumb->setImage(image);
    // Cleared only once an image of the exact size is in place, so that updateThumbnail then
    // passes the tile over.
    thumb->setNeedsRender(false);
}

void SettingsScene::requestFinished(const QVariant& result, const QVariant& identifier, const QVariant&)
{
    if (identifier == QVariant(kPlainImageId)) {
        const QImage image = imageOf(result);
        if (image.isNull()) {
            setCurrentItem(nullptr);
            return;
        }
        plainImage_ = QPixmap::fromImage(image);
        plainImage_.setDevicePixelRatio(devicePixelRatio());
        refreshAllThumbnails();
        return;
    }
    // An identifier that is no list gives an empty one and is ignored. deliverRender's answer is
    // not needed here, as a stale render is simply dropped.
    const QVariantList parts = identifier.toList();
    if (parts.size() != 2)
        return;
    deliverRender(parts.at(0).toString(), parts.at(1).toULongLong(), imageOf(result));
}
