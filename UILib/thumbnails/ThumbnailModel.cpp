#include "ThumbnailModel.h"

#include "Analytics.h"
#include "ColorLabelPicker.h"
#include "CopyPaster.h"
#include "HiDpiPixmap.h"
#include "MediaItemsModel.h"
#include "OrientationRules.h"
#include "ThumbnailControlState.h"
#include "ThumbnailRenderer.h"
#include "UnreadableFiles.h"

#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QTransform>

namespace {

constexpr int MediaItemRole = 257;
constexpr int OrientationRole = 273;
constexpr int RatingRole = 278;
constexpr int ColorLabelRole = 279;
constexpr int FlagRole = 280;
constexpr int MediaTypeRole = 292;
// Thumbnails not in view are asked for small: at most this many device pixels a side.
constexpr int SpeculativeCap = 200;

const ImageMediaItemPtr& emptyItem()
{
    static const ImageMediaItemPtr empty = std::make_shared<ImageMediaItem>(QUuid(), 0, 1, QSize(-1, -1));
    return empty;
}

const QPixmap& corruptPixmap()
{
    static const QPixmap corrupt = loadHiDpiPixmap(QStringLiteral("res:corrupt.png"));
    return corrupt;
}

// The pixmap as the cell shows it in an image area: itself when it already
// fits one side and does not pass the other, else scaled to fit.
QPixmap fittedTo(const QPixmap& pixmap, const QRect& area)
{
    const double ratio = pixmap.devicePixelRatio();
    const QSize target(qRound(area.width() * ratio), qRound(area.height() * ratio));
    const QSize own = pixmap.size();
    const bool fits = (own.width() == target.width() && own.height() <= target.height())
                      || (own.height() == target.height() && own.width() <= target.width());
    if (fits || target.isEmpty())
        return pixmap;
    QPixmap scaled = pixmap.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    return scaled;
}

// A camera's or a phone's picture rather than a web-sized one.
constexpr qint64 LargeImagePixels = 4000000;

bool isLarge(const ImageMediaItem& item)
{
    return qint64(item.pixelWidth()) * item.pixelHeight() >= LargeImagePixels;
}

// The Exif orientation that turns the item's file upright as it is shown.
int uprightBy(const ImageMediaItem& item)
{
    const int orientation = item.orientation();
    return orientation >= 1 && orientation <= 8 ? orientation : 1;
}

bool fuzzyEqual(double a, double b)
{
    return qAbs(a - b) * 1e12 <= qMin(qAbs(a), qAbs(b));
}

}  // namespace

ThumbnailModel::ThumbnailModel(const QPersistentModelIndex& index, QObject* parent)
    : QObject(parent), m_itemsModel(const_cast<QAbstractItemModel*>(index.model())), m_index(index)
{
    m_itemId = currentImageItem()->id();
}

ThumbnailModel::ThumbnailModel(QAbstractItemModel* itemsModel, const QPersistentModelIndex& index,
                               ThumbnailRenderer* renderer, ThumbnailControlState* controlState, QObject* parent)
    : QObject(parent), m_itemsModel(itemsModel), m_index(index), m_renderer(renderer), m_controlState(controlState)
{
    m_itemId = currentImageItem()->id();
}

ThumbnailModel::~ThumbnailModel()
{
    cancelRender();
    cancelEmbeddedPreview();
}

ImageMediaItemPtr ThumbnailModel::currentImageItem() const
{
    if (!m_index.isValid())
        return emptyItem();
    const auto item = m_index.data(MediaItemRole).value<MediaItemPtr>();
    auto image = std::dynamic_pointer_cast<ImageMediaItem>(item);
    if (!image || image->id().isNull())
        return emptyItem();
    return image;
}

bool ThumbnailModel::isRenderable(const ImageMediaItemPtr& item) const
{
    return !item->id().isNull() && item->isRenderable();
}

bool ThumbnailModel::previewFits(const ImageMediaItemPtr& item, int orientation) const
{
    // Unread, the file's own orientation is all there is; read, the preview
    // stands for the item only while nothing of an edit or a turn is lost.
    if (awaitsFill(item))
        return orientation == 0;
    return isRenderable(item) && isLarge(*item) && m_rendered.isNull() && !item->params().hasEdits()
           && orientation == uprightBy(*item);
}

bool ThumbnailModel::awaitsFill(const ImageMediaItemPtr& item)
{
    // A usable file whose size and edit are not read yet; an item known to
    // be unusable shows why at once.
    return !item->id().isNull() && !item->isFilled() && item->isUsable() && !item->isRenderable();
}

void ThumbnailModel::setIndex(const QPersistentModelIndex& index)
{
    if (!index.isValid() || m_index.isValid())
        return;
    m_index = index;
    const ImageMediaItemPtr item = currentImageItem();
    if (item->id().isNull()) {
        m_index = QPersistentModelIndex();
        return;
    }
    m_itemId = item->id();
    auto* items = qobject_cast<MediaItemsModel*>(m_itemsModel.data());
    if (items && items->selectionModel())
        m_selected = items->selectionModel()->isSelected(m_index);
}

void ThumbnailModel::reset()
{
    if (m_revealed)
        return;
    cancelRender();
    stopWaitingForDetail();
    dropEmbeddedPreview();
    m_index = QPersistentModelIndex();
    m_itemId = QUuid();
    m_rendered = QPixmap();
    m_fromThumbnailData = false;
    m_display = QPixmap();
    m_showingPlaceholder = false;
    m_displayStale = false;
    m_selected = false;
}

void ThumbnailModel::setDisplayProfile(ColorManager::ColorProfilePtr profile, double devicePixelRatio)
{
    m_displayProfile = std::move(profile);
    m_devicePixelRatio = devicePixelRatio;
}

void ThumbnailModel::setSize(const QSizeF& size)
{
    if (fuzzyEqual(size.width(), m_size.width()) && fuzzyEqual(size.height(), m_size.height()))
        return;
    m_size = size;
    if (!m_revealed) {
        if (!m_rendered.isNull())
            m_displayStale = true;
        return;
    }
    if (!m_rendered.isNull() || m_showingPreview || !isRenderable(currentImageItem()))
        updateDisplayPixmap();
    requestRender(true);
}

void ThumbnailModel::setRevealed(bool revealed, bool keepCached)
{
    if (revealed == m_revealed)
        return;
    m_revealed = revealed;
    if (!revealed) {
        // Hidden thumbnails hold no pixmaps; the renderer's cache keeps them.
        cancelRender();
        stopWaitingForDetail();
        dropEmbeddedPreview();
        m_rendered = QPixmap();
        m_fromThumbnailData = false;
        m_display = QPixmap();
        m_showingPlaceholder = false;
        m_displayStale = false;
        return;
    }
    if (m_displayStale) {
        updateDisplayPixmap();
        m_displayStale = false;
    }
    if (m_rendered.isNull()) {
        if (!m_renderer || !m_renderer->findCached(m_itemId, m_rendered, m_fromThumbnailData)) {
            requestRender(true);
            return;
        }
        updateDisplayPixmap();
        const QSizeF shown = m_display.size();
        if (!keepCached || shown.width() > m_rendered.width() || shown.height() > m_rendered.height()) {
            requestRender(true);
            return;
        }
    }
    if (!keepCached) {
        requestRender(true);
        return;
    }
    if (m_fromThumbnailData)
        requestDetailWhenPermitted();
}

QRect ThumbnailModel::imageArea() const
{
    const QRectF cell(QPointF(0, 0), m_size);
    const QRectF area = m_controlState ? m_controlState->imageArea(cell) : cell.adjusted(4, 4, -4, -4);
    return area.toAlignedRect().adjusted(1, 1, -1, -1);
}

QRectF ThumbnailModel::imageRect() const
{
    const QRectF area = imageArea();
    QSizeF size;
    if (!m_display.isNull()) {
        size = QSizeF(m_display.size()) / m_display.devicePixelRatio();
    } else {
        const ImageMediaItemPtr item = currentImageItem();
        size = isRenderable(item) ? QSizeF(item->croppedSize()) : QSizeF(64, 64);
        // Down to the area, never up: its width first, then its height.
        if (size.width() > area.width() && size.width() > 0)
            size = QSizeF(area.width(), size.height() * area.width() / size.width());
        if (size.height() > area.height() && size.height() > 0)
            size = QSizeF(size.width() * area.height() / size.height(), area.height());
    }
    QRectF rect(QPointF(0, 0), size);
    rect.moveCenter(area.center());
    return rect;
}

void ThumbnailModel::updateDisplayPixmap()
{
    const QRect area = imageArea();
    const ImageMediaItemPtr item = currentImageItem();
    m_showingPreview = false;
    if (awaitsFill(item) || (isRenderable(item) && m_rendered.isNull() && !m_preview.isNull())) {
        // Before the item is read, or before its first render: the file's
        // own preview while it shows the item as it is, else nothing.
        const bool fits = !m_preview.isNull() && previewFits(item, m_previewOrientation);
        m_display = fits ? fittedTo(m_preview, area) : QPixmap();
        m_showingPreview = fits;
        m_showingPlaceholder = false;
    } else if (isRenderable(item) && !m_rendered.isNull()) {
        m_display = fittedTo(m_rendered, area);
        m_showingPlaceholder = false;
    } else {
        // A failed render shows the corrupt picture; an item that cannot be
        // rendered shows the picture of its reason (unsupported camera, file
        // or document, corrupt or missing file).
        QPixmap placeholder = isRenderable(item) ? QPixmap() : item->validityBadge();
        if (placeholder.isNull())
            placeholder = corruptPixmap();
        const double ratio = placeholder.devicePixelRatio();
        const QSize logical(qRound(placeholder.width() / ratio), qRound(placeholder.height() / ratio));
        if (!placeholder.isNull() && !area.isEmpty()
            && (logical.width() > area.width() || logical.height() > area.height())) {
            placeholder = placeholder.scaled(area.size() * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            placeholder.setDevicePixelRatio(ratio);
        }
        m_display = placeholder;
        m_showingPlaceholder = true;
    }
    emit imageChanged();
}

QPixmap ThumbnailModel::cornerBadge() const
{
    const ImageMediaItemPtr item = currentImageItem();
    if (m_showingPlaceholder || !isRenderable(item) || item->validityMessage().isEmpty())
        return QPixmap();
    return item->validityBadge();
}

QString ThumbnailModel::renderProblem() const
{
    const ImageMediaItemPtr item = currentImageItem();
    if (!m_showingPlaceholder || !isRenderable(item))
        return QString();
    const QString reason = UnreadableFiles::reasonFor(item->mediaFile().path().toString());
    return reason.isEmpty() ? tr("The image could not be read")
                            : tr("The image could not be read: %1").arg(reason);
}

void ThumbnailModel::requestRender(bool allowThumbnailData)
{
    if (!m_renderer)
        return;
    // A preview of the unread file, or one made before a turn or an edit,
    // no longer shows the item; not even while a render is on its way.
    const ImageMediaItemPtr item = currentImageItem();
    const bool unread = awaitsFill(item);
    if (!unread && !previewFits(item, m_previewOrientation))
        dropEmbeddedPreview();
    const QRect area = imageArea();
    const bool hasArea = area.width() >= 1 && area.height() >= 1;
    // The file's preview comes much sooner than a render: an unread file's
    // render waits for its read, and a large image's first render is slow,
    // also when it was asked for before the cell came into view. A small
    // image renders about as soon, and a render that failed keeps its picture.
    if (hasArea && unread)
        requestEmbeddedPreview(area, 0);
    else if (hasArea && isRenderable(item) && isLarge(*item) && m_rendered.isNull() && !m_showingPlaceholder
             && !item->params().hasEdits())
        requestEmbeddedPreview(area, uprightBy(*item));
    if (m_renderId != -1 && m_requestAwaitedRead && !unread) {
        m_requestAwaitedRead = false;
        // Still held for the read the items model never reported: asked
        // again with the item as read. Sent on the report, it renders the
        // read item already.
        if (m_renderer->isWaitingForItem(m_renderId))
            cancelRender();
        else if (area.size() == m_requestedArea)
            return;
    }
    if (m_renderId != -1) {
        // A paused request is sent again on resume; otherwise fold this one
        // into a render after the answer.
        if (!m_renderer->isPaused())
            m_rerenderPending = true;
        return;
    }
    if (!hasArea)
        return;
    // An unread item may still turn out unusable; the renderer holds its
    // request until it is read.
    if (!unread && !isRenderable(item)) {
        m_rendered = QPixmap();
        m_fromThumbnailData = false;
        updateDisplayPixmap();
        return;
    }
    QSize size = area.size();
    bool cachedFromData = false;
    if (!m_revealed && m_rendered.isNull() && !m_renderer->isCached(m_itemId, cachedFromData)) {
        const int cap = m_devicePixelRatio > 1 ? int(SpeculativeCap / m_devicePixelRatio) : SpeculativeCap;
        if (size.width() > cap || size.height() > cap)
            size = QSize(cap, cap);
    }
    m_displayModeAtRequest = displayModeOf(item);
    m_renderId = m_renderer->requestThumbnail(*item, size, m_displayProfile, allowThumbnailData, !m_revealed,
                                              m_devicePixelRatio);
    if (m_renderId == -1) {
        m_displayModeAtRequest = 0;
        return;
    }
    m_requestAwaitedRead = unread;
    m_requestedArea = area.size();
    connect(m_renderer, &ThumbnailRenderer::thumbnailRendered, this, &ThumbnailModel::onThumbnailRendered,
            Qt::UniqueConnection);
}

void ThumbnailModel::refresh()
{
    if (!m_rendered.isNull())
        updateDisplayPixmap();
    requestRender(true);
}

void ThumbnailModel::cancelRender()
{
    if (m_renderId == -1)
        return;
    if (m_renderer) {
        disconnect(m_renderer, &ThumbnailRenderer::thumbnailRendered, this, &ThumbnailModel::onThumbnailRendered);
        m_renderer->cancelThumbnail(m_renderId);
    }
    m_displayModeAtRequest = 0;
    m_renderId = -1;
    m_requestAwaitedRead = false;
}

void ThumbnailModel::onThumbnailRendered(int renderId, bool fromThumbnailData, QPixmap thumbnail, bool)
{
    if (renderId != m_renderId)
        return;
    disconnect(m_renderer, &ThumbnailRenderer::thumbnailRendered, this, &ThumbnailModel::onThumbnailRendered);
    m_displayModeAtRequest = 0;
    m_renderId = -1;
    m_requestAwaitedRead = false;
    // The render, or the picture of its failure, replaces any preview.
    dropEmbeddedPreview();
    m_rendered = thumbnail;
    m_fromThumbnailData = fromThumbnailData;
    updateDisplayPixmap();
    if (m_rerenderPending) {
        m_rerenderPending = false;
        requestRender(true);
    } else if (m_revealed && m_fromThumbnailData) {
        requestDetailWhenPermitted();
    }
}

void ThumbnailModel::requestEmbeddedPreview(const QRect& area, int orientation)
{
    if (!m_revealed)
        return;
    const QSize target(qRound(area.width() * m_devicePixelRatio), qRound(area.height() * m_devicePixelRatio));
    // Asked already: on its way, held, or the file has none of that size.
    if (orientation == m_previewOrientation && (m_previewId != -1 || target == m_previewAskedFor))
        return;
    cancelEmbeddedPreview();
    m_previewAskedFor = target;
    m_previewOrientation = orientation;
    m_previewId = m_renderer->requestEmbeddedPreview(*currentImageItem(), target, orientation);
    connect(m_renderer, &ThumbnailRenderer::embeddedPreviewRead, this, &ThumbnailModel::onEmbeddedPreviewRead,
            Qt::UniqueConnection);
}

void ThumbnailModel::cancelEmbeddedPreview()
{
    if (m_previewId == -1)
        return;
    if (m_renderer) {
        disconnect(m_renderer, &ThumbnailRenderer::embeddedPreviewRead, this, &ThumbnailModel::onEmbeddedPreviewRead);
        m_renderer->cancelEmbeddedPreview(m_previewId);
    }
    m_previewId = -1;
}

void ThumbnailModel::dropEmbeddedPreview()
{
    cancelEmbeddedPreview();
    m_preview = QPixmap();
    m_previewAskedFor = QSize();
    m_previewOrientation = -1;
    if (!m_showingPreview)
        return;
    m_showingPreview = false;
    m_display = QPixmap();
    emit imageChanged();
}

void ThumbnailModel::onEmbeddedPreviewRead(int readId, QImage preview)
{
    if (readId != m_previewId)
        return;
    disconnect(m_renderer, &ThumbnailRenderer::embeddedPreviewRead, this, &ThumbnailModel::onEmbeddedPreviewRead);
    m_previewId = -1;
    // Read, turned, edited or rendered in the meantime: it would show the
    // item as it no longer is.
    if (preview.isNull() || !m_revealed || !previewFits(currentImageItem(), m_previewOrientation))
        return;
    m_preview = QPixmap::fromImage(preview);
    m_preview.setDevicePixelRatio(m_devicePixelRatio);
    updateDisplayPixmap();
}

void ThumbnailModel::requestDetailWhenPermitted()
{
    if (!m_renderer)
        return;
    if (m_renderer->isDetailedThumbnailsPermitted()) {
        requestRender(false);
        return;
    }
    if (m_waitingForDetail)
        return;
    m_waitingForDetail = true;
    connect(m_renderer, &ThumbnailRenderer::detailedThumbnailsPermittedChanged, this,
            &ThumbnailModel::detailedThumbnailPermissionGranted);
    connect(m_renderer, &ThumbnailRenderer::detailedThumbnailPermittedFor, this,
            &ThumbnailModel::detailedThumbnailPermissionGrantedFor);
}

void ThumbnailModel::stopWaitingForDetail()
{
    if (!m_waitingForDetail)
        return;
    m_waitingForDetail = false;
    disconnect(m_renderer, &ThumbnailRenderer::detailedThumbnailsPermittedChanged, this,
               &ThumbnailModel::detailedThumbnailPermissionGranted);
    disconnect(m_renderer, &ThumbnailRenderer::detailedThumbnailPermittedFor, this,
               &ThumbnailModel::detailedThumbnailPermissionGrantedFor);
}

void ThumbnailModel::detailedThumbnailPermissionGranted()
{
    stopWaitingForDetail();
    requestRender(false);
}

void ThumbnailModel::detailedThumbnailPermissionGrantedFor(QUuid ID)
{
    if (ID != m_itemId)
        return;
    stopWaitingForDetail();
    requestRender(false);
}

void ThumbnailModel::setCurrent(bool current)
{
    if (current == m_current)
        return;
    m_current = current;
    emit currentChanged(current);
}

void ThumbnailModel::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    emit selectedChanged(selected);
}

int ThumbnailModel::flag() const
{
    return m_index.data(FlagRole).toInt();
}

int ThumbnailModel::rating() const
{
    return m_index.data(RatingRole).toInt();
}

int ThumbnailModel::colorLabel() const
{
    return ColorLabelPicker::colorLabelFromString(m_index.data(ColorLabelRole).toString());
}

bool ThumbnailModel::isMarked() const
{
    return m_copyPaster && m_copyPaster->isMarked(m_itemId);
}

bool ThumbnailModel::isCut() const
{
    return m_copyPaster && m_copyPaster->isCut();
}

int ThumbnailModel::mediaType() const
{
    return m_index.data(MediaTypeRole).toInt();
}

int ThumbnailModel::orientation() const
{
    return m_index.data(OrientationRole).toInt();
}

// Only the browser's model knows display parameters; any other shows none.
int ThumbnailModel::displayModeOf(const ImageMediaItemPtr& item) const
{
    const auto* items = qobject_cast<const MediaItemsModel*>(m_itemsModel.data());
    if (!items)
        return 0;
    return MediaItemsModel::displayParamValue(items->displayParamsFor(item), MediaItemsModel::DisplayModeRole)
        .toInt();
}

// Turns and flips act on the picture as shown, so each follows the EXIF
// geometry of the orientation it starts from.
int ThumbnailModel::rotatedLeft(int orientation)
{
    return orientationTurnedLeft(orientation);
}

int ThumbnailModel::rotatedRight(int orientation)
{
    return orientationTurnedRight(orientation);
}

int ThumbnailModel::flippedHorizontally(int orientation)
{
    return orientationMirroredLeftRight(orientation);
}

int ThumbnailModel::flippedVertically(int orientation)
{
    return orientationMirroredTopBottom(orientation);
}

void ThumbnailModel::flipRelation(int from, int to, bool& horizontal, bool& vertical)
{
    horizontal = false;
    vertical = false;
    if (from < 1 || from > 8)
        return;
    horizontal = to == flippedHorizontally(from);
    vertical = to == flippedVertically(from);
}

namespace {

std::function<bool()>& turnsRefused()
{
    static std::function<bool()> answer;
    return answer;
}

} // namespace

void ThumbnailModel::setTurnsRefused(std::function<bool()> answer)
{
    turnsRefused() = std::move(answer);
}

bool ThumbnailModel::turnRendered(int newOrientation, const QTransform& transform)
{
    if (!m_itemsModel || (turnsRefused() && turnsRefused()()))
        return false;
    // The item turns even before its thumbnail has come: a turn asked for
    // at once is not lost. The render that comes shows it.
    m_itemsModel->setData(m_index, newOrientation, OrientationRole);
    // A preview is not turned: the render that comes shows the turn.
    dropEmbeddedPreview();
    if (m_rendered.isNull())
        return true;
    // Shown turned at once; the new render follows.
    const double ratio = m_rendered.devicePixelRatio();
    m_rendered = m_rendered.transformed(transform, Qt::SmoothTransformation);
    m_rendered.setDevicePixelRatio(ratio);
    updateDisplayPixmap();
    return true;
}

void ThumbnailModel::onRotateLeft()
{
    if (turnRendered(rotatedLeft(orientation()), QTransform().rotate(-90)))
        Analytics::track(QStringLiteral("Transform"), QStringLiteral("Rotate Left"));
}

void ThumbnailModel::onRotateRight()
{
    if (turnRendered(rotatedRight(orientation()), QTransform().rotate(90)))
        Analytics::track(QStringLiteral("Transform"), QStringLiteral("Rotate Right"));
}

void ThumbnailModel::onFlipHorizontally()
{
    if (turnRendered(flippedHorizontally(orientation()), QTransform::fromScale(-1, 1)))
        Analytics::track(QStringLiteral("Transform"), QStringLiteral("Flip Horizontally"));
}

void ThumbnailModel::onFlipVertically()
{
    if (turnRendered(flippedVertically(orientation()), QTransform::fromScale(1, -1)))
        Analytics::track(QStringLiteral("Transform"), QStringLiteral("Flip Vertically"));
}
