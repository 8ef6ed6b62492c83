/*
 * Lets the user pick a colour from the preview image with an eyedropper and a magnifier that
 * follows the pointer. A rendering of the current image is requested after a short delay, or at
 * once when a pick starts, and requestFinished stores it as data for reading and as a picture for
 * the magnifier. During a pick an event filter on the whole application turns mouse moves into
 * updatePosition, which refreshes the sample, and a left click or Escape into endPicking.
 * pickedBuffer, pickedHue and pickedLCh read the sample last taken. A change of image, layer or
 * content goes through dropRendering, which cancels requests and makes late answers harmless.
 */
#include "PixelPickHandler.h"

#include "ColorSpaceConversion.h"
#include "DisplayParams.h"
#include "ImageIO2.h"
#include "ImageMediaItem.h"
#include "MainWidget.h"
#include "MediaCache.h"
#include "MediaCacheRequest.h"
#include "MediaItemsModel.h"
#include "PixelPicker.h"
#include "RenderManager.h"
#include "RequestServer.h"

#include <HiDpiPixmap.h>

#include <QApplication>
#include <QDebug>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include <cmath>

namespace {

constexpr int kHalf = PixelPicker::kSampleSize / 2;  // 5
// Keeps the magnifier to the lower right of the pointer, so it does not cover the spot being
// picked.
constexpr QPoint kMagnifierOffset(16, 16);
// The largest rendering the eyedropper asks for, in device pixels.
constexpr QSize kPickSize(2048, 1440);

// Weights of the centre 5 x 5; they sum to 273.
constexpr int kWeights[5][5] = {
    {1, 4, 7, 4, 1}, {4, 16, 26, 16, 4}, {7, 26, 41, 26, 7}, {4, 16, 26, 16, 4}, {1, 4, 7, 4, 1}};
constexpr double kWeightSum = 273;

// Maps degrees to the range from 0 to 1. std::atan2 gives -180 to 180, so -90 becomes 270 and then
// 0.75.
double toUnitHue(double degrees)
{
    while (degrees < 0)
        degrees += 360;
    return degrees / 360;
}

}  // namespace

PixelPickHandler::PixelPickHandler(RequestServer* server, QItemSelectionModel* selection, MainWidget* preview,
                                   QObject* parent)
    : QObject(parent), m_server(server), m_selection(selection), m_preview(preview)
{
    // Has no parent because it floats at screen positions, so the destructor must delete it.
    m_magnifier = new PixelPicker;
    const QPixmap dropper = loadHiDpiPixmap(QStringLiteral("res:eyedropper_white_16_normal.png"));
    // The hot spot is in the lower left of the picture, at x 0 and y 15. If the picture cannot be
    // loaded, a cross is used so that picking still has a precise pointer.
    m_cursors.insert(Eyedropper, dropper.isNull() ? QCursor(Qt::CrossCursor) : QCursor(dropper, 0, 15));
    m_cursors.insert(Cross, QCursor(Qt::CrossCursor));
    if (server)
        attachServer(server);
    m_renderDelay = new QTimer(this);
    m_renderDelay->setSingleShot(true);
    m_renderDelay->setInterval(kRenderDelay);
    connect(m_renderDelay, &QTimer::timeout, this, &PixelPickHandler::onRenderDelayTimeout);
    if (selection) {
        connect(selection, &QItemSelectionModel::currentChanged, this, &PixelPickHandler::onCurrentChanged);
        if (selection->model())
            connect(selection->model(), &QAbstractItemModel::modelAboutToBeReset, this,
                    &PixelPickHandler::onModelAboutToBeReset);
    }
}

PixelPickHandler::~PixelPickHandler()
{
    m_renderDelay->stop();
    // A pick still running must be ended first: this restores the application's cursor, removes
    // the event filter and hides the magnifier, which has to exist until then. Listeners get
    // finished(false) from here.
    if (m_picking)
        cancelPicking();
    delete m_magnifier;
}

// A kind without a cursor gets the arrow, which is then kept in the map under that kind.
QCursor PixelPickHandler::cursorFor(int kind)
{
    if (!m_cursors.contains(kind))
        m_cursors.insert(kind, QCursor(Qt::ArrowCursor));
    return m_cursors.value(kind);
}

// ---- The rendering

void PixelPickHandler::setRenderManager(RenderManager* manager)
{
    m_renderManager = manager;
}

// Asks the server for a rendering of the current image, one at a time: nothing happens while a
// request is pending, rendering is disabled or the current item is not an image with an id.
void PixelPickHandler::requestRenderOriginal()
{
    if (!m_server || !m_pending.isEmpty() || !m_selection)
        return;
    if (m_renderManager && !m_renderManager->isEnabled())
        return;
    const QModelIndex current = m_selection->currentIndex();
    if (!current.isValid())
        return;
    const MediaItemPtr item = current.data(MediaItemsModel::MediaItemRole).value<MediaItemPtr>();
    auto image = std::dynamic_pointer_cast<ImageMediaItem>(item);
    if (!image || image->itemType() != MediaItem::ImageItem || image->id().isNull())
        return;
    m_dataReady = false;
    const int id = ++m_requestCounter;
    MediaCacheRequest request;
    request.kind = MediaCacheRequest::PixelPickingRequest;
    IntRect whole(0, 0, image->pixelWidth(), image->pixelHeight());
    IntRect area;
    double scale = 1;
    const double ratio = m_preview ? m_preview->devicePixelRatio() : 1.0;
    // The image is fitted into 2048 x 1440, or into 4096 x 2880 when the device pixel ratio is
    // above 1, so a ratio of 1.5 already gets the larger box. Without a preview the ratio counts
    // as 1.
    MediaCache::scaleRectToFit(whole, ratio > 1 ? kPickSize * 2 : kPickSize, area, scale, false);
    request.sourceArea = area;
    request.targetArea = area;
    request.targetSize = QSize(area.Width(), area.Height());
    request.displayProfile = m_preview ? m_preview->colorProfile() : ColorManager::ColorProfilePtr();
    request.options.insert(2, true);
    request.applyCurrentEdit = true;
    request.maxChannelValue = 255;
    // The id is recorded before the request is submitted, so an answer would be recognised however
    // soon it came. A refusal takes it out again below, or no later request could start.
    m_pending.insert(id);
    m_magnifier->setBusy(true);
    auto copy = std::static_pointer_cast<ImageMediaItem>(MediaItem::detachedCopy(image));
    // The cache refuses items it cannot render (missing or unreadable files).
    if (!m_server->submitRequest(copy, DisplayParams(), request, this, QVariant(id), nullptr)) {
        qInfo() << "PixelPickHandler: the media cache refused the rendering of" << image->fileName();
        m_pending.remove(id);
        m_magnifier->setBusy(false);
    }
}

void PixelPickHandler::requestFinished(const QVariant& result, const QVariant& identifier, const QVariant&)
{
    const int id = identifier.toInt();
    // Ids no longer in the set belong to requests dropped in the meantime; their answers are
    // ignored, so an old image cannot replace the current one.
    if (!m_pending.remove(id))
        return;
    m_magnifier->setBusy(false);
    const QVariantList list = result.toList();
    if (list.size() != 2)
        return;
    const auto rendering = list.at(0).value<BFImageBufferPtr>();
    const auto display = list.at(1).value<BFImageBufferPtr>();
    if (!rendering || !display)
        return;
    const std::shared_ptr<QImage> image = ImageIO2::toQImage(display);
    if (!image || image->isNull())
        return;
    // Set after both buffers and the picture have proved usable. If one is missing, the flag stays
    // false and updatePosition keeps the magnifier hidden.
    m_dataReady = true;
    m_rendering = rendering;
    const auto& aux = rendering->organization.auxData;
    m_colorRender.deserialize(std::vector<char>(aux.begin(), aux.end()));
    m_displayImage = image->convertToFormat(QImage::Format_ARGB32);
    refreshMagnifier();
    // The pointer may already rest on the image while the rendering arrives, so the new colour is
    // announced without waiting for a mouse move.
    if (m_magnifierShown && m_pending.isEmpty())
        emit selectionChanged(true);
}

void PixelPickHandler::dropRendering(bool restartDelay)
{
    if (m_server) {
        for (int id : qAsConst(m_pending))
            m_server->cancelRequest(this, QVariant(id));
    }
    // Emptying the set is what makes requestFinished ignore an answer that still arrives after the
    // cancelling above.
    m_pending.clear();
    m_dataReady = false;
    m_magnifier->setBusy(false);
    m_renderDelay->stop();
    m_displayImage = QImage();
    // The delay starts afresh each time, so stepping quickly through several images leads to one
    // request, after the last of them.
    if (restartDelay)
        m_renderDelay->start();
}

void PixelPickHandler::onCurrentChanged(const QModelIndex& current, const QModelIndex&)
{
    dropRendering(current.isValid());
}

void PixelPickHandler::onModelAboutToBeReset()
{
    dropRendering(false);
}

void PixelPickHandler::onItemInvalidated(QUuid itemID)
{
    if (!m_selection)
        return;
    const MediaItemPtr item = m_selection->currentIndex().data(MediaItemsModel::MediaItemRole).value<MediaItemPtr>();
    // Items other than the current one do not affect the rendering. With no current index the item
    // is null and nothing is dropped.
    if (item && item->id() == itemID)
        dropRendering(true);
}

void PixelPickHandler::onCurrentLayerChanged(int currentLayer, int previousLayer)
{
    if (currentLayer >= 0 && previousLayer >= 0)
        dropRendering(true);
}

void PixelPickHandler::onRenderDelayTimeout()
{
    // While a file operation runs, the request is put off by another full delay, and this repeats
    // until it has ended. The check is optional and skipped when no function is set.
    if (m_fileOperationInProgress && m_fileOperationInProgress()) {
        m_renderDelay->start();
        return;
    }
    requestRenderOriginal();
}

// ---- Picking

void PixelPickHandler::startPicking(int kind)
{
    // KeepCursor leaves the last cursor in place, which is how a paused pick resumes with the same
    // pointer.
    if (kind != KeepCursor)
        m_cursor = cursorFor(kind);
    if (QWidget* window = m_preview ? m_preview->window() : nullptr)
        window->activateWindow();
    // Qt keeps override cursors on a stack. The flag makes sure that one is pushed per pick, even
    // if picking is started twice, and that endPicking takes off exactly that one.
    if (!m_overrideCursorSet) {
        QApplication::setOverrideCursor(m_cursor);
        m_overrideCursorSet = true;
    }
    qApp->installEventFilter(this);
    m_picking = true;
    // The user is now waiting for the picture, so the rest of the delay is skipped. A request
    // already on its way is moved forward instead, below.
    if (m_renderDelay->isActive()) {
        m_renderDelay->stop();
        requestRenderOriginal();
    }
    if (!m_pending.isEmpty() && m_server)
        m_server->prioritizeRequest(this, QVariant(*m_pending.constBegin()));
}

// Puts cursor, filter and magnifier back before emitting finished, so a listener finds the pick
// fully ended and may start another from its slot.
void PixelPickHandler::endPicking(bool accepted)
{
    if (m_magnifierShown) {
        m_magnifier->hide();
        m_magnifierShown = false;
    }
    if (m_overrideCursorSet) {
        QApplication::restoreOverrideCursor();
        m_overrideCursorSet = false;
    }
    qApp->removeEventFilter(this);
    m_picking = false;
    emit finished(accepted);
}

void PixelPickHandler::cancelPicking()
{
    endPicking(false);
}

void PixelPickHandler::setPickingPaused(bool pickingPaused)
{
    if (pickingPaused == m_paused || (!m_picking && pickingPaused))
        return;
    // Pausing ends the pick like a cancel, so listeners get finished(false); m_paused then records
    // that it may resume.
    if (pickingPaused) {
        cancelPicking();
        m_paused = true;
        return;
    }
    m_paused = false;
    startPicking(KeepCursor);
    // Resuming causes no mouse move, so the magnifier is placed from the pointer's present
    // position.
    updatePosition(QCursor::pos());
}

bool PixelPickHandler::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_picking)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            // Must be read before endPicking, which clears m_magnifierShown; afterwards the result
            // would be false every time.
            const bool accepted = m_magnifierShown && isComplete();
            m_paused = false;
            endPicking(accepted);
        }
        // Presses of the other buttons are swallowed as well, so the widgets underneath do not
        // react during a pick.
        return true;
    }
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return true;
    case QEvent::MouseMove: {
        // The window and then each widget on the pointer's way see one move;
        // one update is enough.
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint global(qRound(mouse->screenPos().x()), qRound(mouse->screenPos().y()));
        if (mouse->timestamp() != m_lastMoveTime || global != m_lastMovePos) {
            m_lastMoveTime = mouse->timestamp();
            m_lastMovePos = global;
            updatePosition(global);
        }
        return false;
    }
    case QEvent::ShortcutOverride:
        // Escape is the pick's while it runs, not a window command's.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            // Accepting this event makes Qt deliver Escape as an ordinary key press, which the
            // next case uses to cancel; otherwise a shortcut on the same key would take it.
            event->accept();
            return true;
        }
        return false;
    case QEvent::KeyPress:
        // Escape gives the pointer back, as in every other pick on the desktop.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            cancelPicking();
            return true;
        }
        return false;
    // With another application in front, clicks and keys no longer arrive here, so the pick would
    // otherwise stay open with its cursor set.
    case QEvent::ApplicationDeactivate:
        cancelPicking();
        return false;
    default:
        return false;
    }
}

void PixelPickHandler::updatePosition(const QPoint& global)
{
    const QPointF pos = m_preview ? m_preview->normalizedImagePosAt(global) : QPointF(-1, -1);
    // The position (-1, -1) stands for a point off the image. The magnifier also needs a rendering
    // that is ready or at least requested.
    if (pos != QPointF(-1, -1) && (!m_pending.isEmpty() || m_dataReady)) {
        m_position = pos;
        if (!m_magnifierShown) {
            // Set before the refresh, which does nothing while the flag is false. The sample is
            // filled before the window is shown, so old pixels do not flash up.
            m_magnifierShown = true;
            refreshMagnifier();
            m_magnifier->show();
        } else {
            refreshMagnifier();
        }
        m_magnifier->move(global + kMagnifierOffset);
        if (isComplete())
            emit selectionChanged(true);
        return;
    }
    if (m_magnifierShown) {
        m_magnifier->hide();
        m_magnifierShown = false;
        if (isComplete())
            emit selectionChanged(false);
    }
}

void PixelPickHandler::refreshMagnifier()
{
    if (!m_magnifierShown)
        return;
    QImage sample = m_magnifier->image().copy();
    // The position runs from 0 to 1 across the image. With a width of 2000 and a position of 0.5
    // the sample starts at 1000 - 5 = 995, so its column 5 holds pixel 1000, the one under the
    // pointer.
    const int x0 = int(m_displayImage.width() * m_position.x() - kHalf);
    const int y0 = int(m_displayImage.height() * m_position.y() - kHalf);
    for (int j = 0; j < sample.height(); ++j) {
        for (int i = 0; i < sample.width(); ++i) {
            const QPoint source(x0 + i, y0 + j);
            // Near an edge part of the sample lies outside the picture; those pixels become fully
            // transparent.
            sample.setPixel(i, j, m_displayImage.valid(source) ? m_displayImage.pixel(source) : 0u);
        }
    }
    m_magnifier->setImage(sample);
    if (!m_rendering)
        return;
    const IntRect& area = m_rendering->area;
    // The same square in the rendering's own coordinates, which begin at its area: with a left
    // edge of 10 and x0 of 995 it starts at 1005.
    const IntRect wanted(area.left + x0, area.top + y0, area.left + x0 + PixelPicker::kSampleSize,
                         area.top + y0 + PixelPicker::kSampleSize);
    const IntRect clipped = wanted.Intersection(area);
    // At the edges the copy is smaller than the sample, and it is null when nothing overlaps.
    // Replacing it ends the life of the buffer that pickedBuffer returned earlier.
    m_pickedArea = clipped.IsEmpty() ? nullptr : std::make_unique<BFImageBuffer>(*m_rendering, clipped);
}

const BFImageBuffer* PixelPickHandler::pickedBuffer() const
{
    // During a pick nothing is returned while the pointer is off the image. After the pick the
    // magnifier is hidden too, but the last area remains available to whoever handles finished.
    // The handler keeps ownership of the buffer.
    if (m_picking && !m_magnifierShown)
        return nullptr;
    return m_pickedArea.get();
}

// ---- Readings

double PixelPickHandler::pickedHue() const
{
    if (!m_dataReady || m_magnifier->isBusy())
        return -1.0;
    const QImage centre = m_magnifier->centreSample();
    if (centre.size() != QSize(5, 5))
        return -1.0;
    // Hues lie on a circle, so they are averaged as directions: 350 and 10 degrees with equal
    // weight give 0, where a plain mean would give 180.
    double sumCos = 0, sumSin = 0, weights = 0;
    for (int j = 0; j < 5; ++j) {
        for (int i = 0; i < 5; ++i) {
            const double hue = QColor::fromRgba(centre.pixel(i, j)).hueF();
            // QColor reports -1 for the hue of a colour without one; such pixels are left out
            // instead of pulling the mean.
            if (hue < 0)
                continue;
            const double a = hue * 360 * 0.017453292;
            sumCos += kWeights[j][i] * std::cos(a);
            sumSin += kWeights[j][i] * std::sin(a);
            weights += kWeights[j][i];
        }
    }
    // A grey sample has no hue: the panels must not read it as red.
    if (weights == 0)
        return -1.0;
    // The sums need no division by the weights, because std::atan2 depends on their ratio alone.
    return toUnitHue(std::atan2(sumSin, sumCos) * 57.29577951);
}

void PixelPickHandler::pickedLCh(double& lightness, double& chroma, double& hue) const
{
    // Callers see -1 in all three values if no finished sample is available.
    lightness = chroma = hue = -1.0;
    if (!m_dataReady || m_magnifier->isBusy())
        return;
    const QImage centre = m_magnifier->centreSample();
    if (centre.size() != QSize(5, 5))
        return;
    const ColorSpaceConversion& conversion = ColorSpaceConversion::instance();
    double sumL = 0, sumC = 0;
    float sumCos = 0, sumSin = 0;
    bool saturated = false;
    for (int j = 0; j < 5; ++j) {
        for (int i = 0; i < 5; ++i) {
            const QColor colour = QColor::fromRgba(centre.pixel(i, j));
            const float rgb[3] = {float(colour.redF()), float(colour.greenF()), float(colour.blueF())};
            float l = 0, c = 0, h = 0;
            conversion.ProPhotoToLCH(rgb, l, c, h);
            const int w = kWeights[j][i];
            sumL += w * double(l);
            sumC += w * double(c);
            // The hue of a nearly grey pixel is mostly noise, so it counts towards lightness and
            // chroma but not towards the hue.
            if (colour.saturationF() > 0.01) {
                sumCos += float(w) * std::cos(h);
                sumSin += float(w) * std::sin(h);
                saturated = true;
            }
        }
    }
    // All 25 pixels contribute here, so the full weight sum applies: a sample with lightness 50
    // throughout adds up to 13650, and 13650 / 273 is 50 again.
    lightness = sumL / kWeightSum;
    chroma = sumC / kWeightSum;
    // Without one sufficiently coloured pixel the hue stays at -1, while lightness and chroma are
    // still valid.
    if (saturated)
        hue = toUnitHue(std::atan2(double(sumSin), double(sumCos)) * 57.29577951);
}
