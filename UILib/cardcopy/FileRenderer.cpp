/*
 * Tracks each render by id from request to answer. render enters the id in pending_ before it asks
 * the server, and requestFinished, the posted placeholder and the posted failure each take the
 * entry out before they emit; whichever comes first wins, and an id without an entry is ignored.
 * cancelRender relies on the same rule: once the entry is gone, a late answer has no effect.
 */
#include "FileRenderer.h"

#include "BFImageBufferMetaType.h"
#include "DisplayParams.h"
#include "ImageIO2.h"
#include "ImageMediaItem.h"
#include "MediaCacheRequest.h"
#include "RequestServer.h"

#include <QImage>
#include <QSettings>
#include <QTimer>

namespace {

// One default display setting per process; every render takes a private
// copy so that the queued job never shares it.
DisplayParams detachedDefaultDisplayParams()
{
    static const DisplayParams defaults;
    DisplayParams copy(defaults);
    copy.detach();
    return copy;
}

} // namespace

FileRenderer::FileRenderer(RequestServer* server, QObject* parent)
    : QObject(parent)
    , server_(server)
{
    setObjectName(QStringLiteral("FileRenderer"));
    if (server_)
        attachServer(server_);
    QSettings settings;
    settings.beginGroup(QStringLiteral("Debug"));
    enabled_ = settings.value(QStringLiteral("FileRendererEnabled"), enabled_).toBool();
}

FileRenderer::~FileRenderer()
{
    // Works on a copy of the ids because cancelRender removes entries from pending_.
    const QList<int> ids = pending_.keys();
    for (int id : ids)
        cancelRender(id);
}

int FileRenderer::render(const MediaItemPtr& item, const QSize& size, ColorManager::ColorProfilePtr displayProfile,
                         qreal devicePixelRatio)
{
    const int id = nextRenderId_++;
    // Entered before the submit, so that an answer finds its entry however soon it comes.
    pending_.insert(id, PendingRender{devicePixelRatio, size});
    if (!enabled_) {
        postPlaceholder(id);
        return id;
    }
    MediaCacheRequest request;
    setupRequest(request, size, std::move(displayProfile), devicePixelRatio);
    const auto image = std::dynamic_pointer_cast<ImageMediaItem>(MediaItem::detachedCopy(item));
    // Only images can be rendered; anything else fails like a refusal.
    const bool submitted = server_ && image
        && server_->submitRequest(image, detachedDefaultDisplayParams(), request, this, QVariant(id), nullptr);
    if (!submitted)
        postFailure(id);
    return id;
}

void FileRenderer::setupRequest(MediaCacheRequest& request, const QSize& size,
                                ColorManager::ColorProfilePtr displayProfile, qreal devicePixelRatio)
{
    request.kind = MediaCacheRequest::BatchThumbnail;
    request.applyCurrentEdit = false;
    request.wholeImage = true;
    request.allowThumbnailData = true;
    request.maxChannelValue = 255;
    // Device pixels, with fractions cut off: 101 x 50 at a ratio of 1.5 asks for 151 x 75.
    request.targetSize = QSize(int(size.width() * devicePixelRatio), int(size.height() * devicePixelRatio));
    request.targetArea = IntRect(0, 0, request.targetSize.width(), request.targetSize.height());
    request.devicePixelRatio = devicePixelRatio;
    request.displayProfile = std::move(displayProfile);
}

void FileRenderer::cancelRender(int renderId)
{
    if (!pending_.contains(renderId))
        return;
    if (server_ && isAttachedTo(server_))
        server_->cancelRequest(this, QVariant(renderId));
    pending_.remove(renderId);
}

void FileRenderer::requestFinished(const QVariant& result, const QVariant& identifier, const QVariant&)
{
    bool ok = false;
    const int id = identifier.toInt(&ok);
    if (!ok || !pending_.contains(id))
        return;
    const PendingRender entry = pending_.take(id);
    QImage image;
    // canConvert also holds for other types Qt can turn into a QImage; the type test keeps those
    // out of this branch.
    if (result.canConvert<QImage>() && result.userType() == QMetaType::QImage) {
        image = result.value<QImage>();
    } else if (result.canConvert<BFImageBufferPtr>()) {
        if (const BFImageBufferPtr buffer = result.value<BFImageBufferPtr>())
            if (const std::shared_ptr<QImage> converted = ImageIO2::toQImage(buffer))
                image = *converted;
    }
    // Covers an empty answer, an unknown type and a failed conversion alike.
    if (image.isNull()) {
        emit renderFailed(id, entry.requestedSize);
        return;
    }
    // Makes Qt lay the image out in logical size: 400 x 200 pixels at a ratio of 2 draw as 200 x
    // 100.
    image.setDevicePixelRatio(entry.devicePixelRatio);
    emit renderSucceeded(id, QPixmap::fromImage(image), entry.requestedSize);
}

// Delayed until control is back in the event loop, so that the caller has the id before the
// signal; the entry is looked up again because the render may be cancelled in between.
void FileRenderer::postPlaceholder(int renderId)
{
    QTimer::singleShot(0, Qt::PreciseTimer, this, [this, renderId] {
        if (!pending_.contains(renderId))
            return;
        const PendingRender entry = pending_.take(renderId);
        QPixmap pixmap(entry.requestedSize);
        pixmap.fill(Qt::black);
        emit renderSucceeded(renderId, pixmap, entry.requestedSize);
    });
}

// A refused render is answered with the same delay as a placeholder, so callers need no special
// case for it.
void FileRenderer::postFailure(int renderId)
{
    QTimer::singleShot(0, Qt::PreciseTimer, this, [this, renderId] {
        if (!pending_.contains(renderId))
            return;
        const PendingRender entry = pending_.take(renderId);
        emit renderFailed(renderId, entry.requestedSize);
    });
}
