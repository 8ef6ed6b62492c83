/*
 * Draws the transform over the preview picture and turns mouse drags and keys into changes of it.
 * The panel owns the parameters: input handlers edit them in place through a reference and then
 * have the panel apply them to the selection. In the other direction transformParametersChanged
 * derives displayParameters, the transform without its crop, from which a background job warps the
 * picture that paint draws beneath fade, frame and guides. A drag runs from press through moves to
 * release and is computed from the state copied at the press. setToolActive brackets all of this:
 * it connects the scene on opening, and on closing it gives up the job and the pictures.
 */
#include "TransformPreviewControl.h"

#include "BackgroundComputation.h"
#include "ContextGrabber.h"
#include "EditParameterKeys.h"
#include "CompositionGuides.h"
#include "CoordinatePolygon.h"
#include "MainScene.h"
#include "NativeSettings.h"
#include "ToolCursors.h"
#include "TransformParameterControl.h"
#include "TransformZone.h"
#include "TransformedPixmapJob.h"
#include "Transformer.h"

#include <QApplication>
#include <QCursor>
#include <QGraphicsScene>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSettings>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

// Above this many pixels the overlay warps a proxy of about a megapixel
// while the transform changes.
constexpr qint64 kLargestUnproxied = 1100000;
constexpr double kProxyPixels = 1000000.0;

// Pairs each zone with the cursor shown over it. The blank cursor of ZonePan is never shown:
// updateHoverCursor takes it as the sign to unset the item's own cursor.
QHash<int, QCursor> makeZoneCursors()
{
    QHash<int, QCursor> c;
    c.insert(ZoneNone, QCursor(Qt::ArrowCursor));
    c.insert(ZoneInside, QCursor(Qt::OpenHandCursor));
    c.insert(ZoneTopLeft, QCursor(Qt::SizeFDiagCursor));
    c.insert(ZoneBottomRight, QCursor(Qt::SizeFDiagCursor));
    c.insert(ZoneTop, QCursor(Qt::SizeVerCursor));
    c.insert(ZoneBottom, QCursor(Qt::SizeVerCursor));
    c.insert(ZoneTopRight, QCursor(Qt::SizeBDiagCursor));
    c.insert(ZoneBottomLeft, QCursor(Qt::SizeBDiagCursor));
    c.insert(ZoneRight, QCursor(Qt::SizeHorCursor));
    c.insert(ZoneLeft, QCursor(Qt::SizeHorCursor));
    // North-west first, clockwise; the image as it is points south.
    const QPixmap rotate = ToolCursors::image(QStringLiteral("rotate_mac"));
    // The loop relies on the eight rotation zones having consecutive values from
    // ZoneRotateNorthWest on. The sixth entry is south and therefore 0; each neighbour clockwise
    // adds 45 degrees.
    const double turns[8] = {135, 180, 225, 270, 315, 0, 45, 90};
    for (int i = 0; i < 8; ++i)
        c.insert(ZoneRotateNorthWest + i, ToolCursors::turned(rotate, turns[i]));
    const QPixmap level = ToolCursors::image(QStringLiteral("level-cursor"));
    // The hot spot (10, 5) belongs to this picture, so a replaced picture needs its own. If the
    // picture can't be loaded, a cross stands in.
    c.insert(ZoneLevel, level.isNull() ? QCursor(Qt::CrossCursor) : QCursor(level, 10, 5));
    c.insert(ZoneDrawCrop, QCursor(Qt::CrossCursor));
    c.insert(ZonePan, QCursor(Qt::BlankCursor));
    return c;
}

// Nudges of the crop offset (half image sizes) and of the rotation (degrees).
constexpr double kOffsetStep = 0.01;
// Shift selects the large steps. As offsets count in half image sizes, 0.01 on an image 4000
// pixels wide is 20 pixels and 0.1 is 200.
constexpr double kLargeOffsetStep = 0.1;
constexpr double kAngleStep = 0.1;
constexpr double kLargeAngleStep = 1.0;

} // namespace

// The overlay starts hidden and without any link to a scene; setToolActive makes those connections
// once it has been placed in one.
TransformPreviewControl::TransformPreviewControl(TransformParameterControl* owner, bool withCrop)
    : panel(owner), cropEnabled(withCrop)
{
    arrowsGrabber = new ContextGrabber(nullptr, QStringLiteral("Arrows"), this);
    connect(arrowsGrabber, &ContextGrabber::actionRequested, this, &TransformPreviewControl::nudge);
    fullResolutionTimer = new QTimer(this);
    fullResolutionTimer->setSingleShot(true);
    // Each change of the displayed transform starts the timer afresh. While it runs the proxy is
    // warped, and after one second without a change the timeout warps the full image.
    fullResolutionTimer->setInterval(1000);
    connect(fullResolutionTimer, &QTimer::timeout, this, &TransformPreviewControl::updateTransformedPixmap);
    // The name doubles as the settings group, so it must be set before readSettings runs at the
    // end.
    setObjectName(QStringLiteral("TransformPreviewControl"));
    setFlag(ItemIsFocusable);
    setAcceptHoverEvents(true);
    zoneCursors = makeZoneCursors();
    QGraphicsItem::setCursor(zoneCursors.value(ZoneNone));
    QGraphicsItem::setVisible(false);
    setZValue(10);
    if (QSettings().value(QStringLiteral("Debug/CropAndTransform"), false).toBool())
        setShowCoordinateFrame(true);
    readSettings();
}

TransformPreviewControl::~TransformPreviewControl()
{
    writeSettings();
    // Its finished function must never run after the overlay went.
    releasePixmapJob();
}

QVector<int> TransformPreviewControl::GetParameterKeys() const
{
    return {EditKey::Transform};
}

void TransformPreviewControl::SetValueWithKey(int, QVariant)
{
    // The panel hands the overlay its transform; stored values never do.
}

// Restores the guide choices. Nothing read here can put a number outside the range its setting
// allows.
void TransformPreviewControl::readSettings()
{
    QSettings settings;
    settings.beginGroup(objectName());
    // A missing key keeps the current value. A stored value that is no number or lies outside low
    // to high gives the fallback and is not clamped: a grid size of 150 becomes 50, not 100.
    const auto within = [&](const char* key, int current, int low, int high, int fallback) {
        bool ok = false;
        const int v = settings.value(QLatin1String(key), current).toInt(&ok);
        return ok && v >= low && v <= high ? v : fallback;
    };
    cropGuide = within("cropRectangle", cropGuide, 0, 6, 1);
    alignmentOption = within("alignmentOption", alignmentOption, 0, 2, 1);
    gridSize = within("gridSize", gridSize, 20, 100, 50);
    stretch = settings.value(QStringLiteral("stretch"), stretch).toBool();
    mirror = settings.value(QStringLiteral("mirror"), mirror).toBool();
    flip = settings.value(QStringLiteral("flip"), flip).toBool();
}

// Group and keys must match those in readSettings, or a choice is lost at the next start.
void TransformPreviewControl::writeSettings() const
{
    NativeSettings settings;
    settings.beginGroup(objectName());
    settings.setValue(QStringLiteral("cropRectangle"), cropGuide);
    settings.setValue(QStringLiteral("alignmentOption"), alignmentOption);
    settings.setValue(QStringLiteral("gridSize"), gridSize);
    settings.setValue(QStringLiteral("stretch"), stretch);
    settings.setValue(QStringLiteral("mirror"), mirror);
    settings.setValue(QStringLiteral("flip"), flip);
}

// Warps the current source picture in the background and leaves the result to pixmapDelivered. It
// is called on each change and again by the timer, so it has to cope with a warp that is still
// going on.
void TransformPreviewControl::updateTransformedPixmap()
{
    if (!fullImage) {
        transformedPixmap = QPixmap();
        pixmapParameters.copyFrom(TransformParameters::defaults());
        fullResolution = false;
        return;
    }
    // One warp at a time; the requests meanwhile make one more.
    if (computeId != -1) {
        recomputePending = true;
        return;
    }
    // During a run of changes the timer is active and the proxy, if there is one, is used. A small
    // image has no proxy and is warped whole each time.
    const BFImageBufferPtr source = fullResolutionTimer->isActive() && proxyImage ? proxyImage : fullImage;
    const QSize sourceSize(source->Width(), source->Height());
    const int o = std::max(1, panel->orientation());
    // The job is kept between warps as long as sizes and orientation stay the same. A new picture
    // of equal size is caught by imageChanged alone. Deleting is possible here because the check
    // above has ruled out a running computation.
    if (!pixmapJob || pixmapJob->sourceSize != sourceSize || pixmapJob->orientation != o ||
        pixmapJob->imageSize != panel->imageSize() || imageChanged) {
        delete pixmapJob;
        pixmapJob = new TransformedPixmapJob(sourceSize, o, panel->imageSize());
        imageChanged = false;
    }
    // The job gets its own copy, so displayParameters may go on changing while it computes.
    pixmapJob->parameters.copyFrom(displayParameters);
    pixmapJob->source = source;
    // The callbacks hold this pointer and not the member, which releasePixmapJob may clear before
    // they run.
    TransformedPixmapJob* job = pixmapJob;
    computeId = BackgroundComputation::start(
        QStringLiteral("TransformPreviewControl::updateTransformedPixmap"), [job](int) { job->compute(); },
        [this, job](int) { pixmapDelivered(job); },
        [job] {
            // A job that was not cancelled still belongs to the overlay, which uses it again for
            // the next warp.
            if (job->cancelled)
                delete job;
        },
        0);
}

void TransformPreviewControl::pixmapDelivered(TransformedPixmapJob* job)
{
    // Cleared first, since a value other than -1 makes updateTransformedPixmap only note the
    // request and return.
    computeId = -1;
    // A warp that failed (it said why) leaves the picture shown.
    if (!job->image.isNull()) {
        // Handed over, not shared: the job's next warp makes a new one.
        transformedPixmap = QPixmap::fromImage(std::move(job->image));
        job->image = QImage();
        // Records which transform the shown picture has. paint needs it for the outline, because
        // displayParameters may already have moved on.
        pixmapParameters.copyFrom(job->parameters);
        // Compares the buffers themselves: a warp of the proxy, or of a full image replaced
        // meanwhile, does not count as full resolution.
        fullResolution = job->source == fullImage;
    }
    // However many requests came in during the warp, one more is made, with the parameters as they
    // are by then. It goes through the event loop, so it starts after this callback has returned.
    if (recomputePending) {
        recomputePending = false;
        QTimer::singleShot(0, this, &TransformPreviewControl::updateTransformedPixmap);
    }
    repaint();
}

// Gives up the job in one of two ways. An idle job is deleted at once; one in use is marked
// cancelled and deleted by its own clean-up function, so the overlay must forget the pointer and
// not delete it.
void TransformPreviewControl::releasePixmapJob()
{
    if (computeId == -1) {
        delete pixmapJob;
        pixmapJob = nullptr;
        return;
    }
    // Marked before the cancel: a computation still queued runs its clean-up
    // inside it, and must find the job its own to delete.
    pixmapJob->cancelled = true;
    BackgroundComputation::cancel(computeId);
    computeId = -1;
    recomputePending = false;
    pixmapJob = nullptr;
}

// Opens or closes the overlay. Opening fails, with false, outside a MainScene; asking for the
// state it already has changes nothing and returns true.
bool TransformPreviewControl::setToolActive(bool active)
{
    if (active && !qobject_cast<MainScene*>(scene())) {
        qWarning("The crop and transform overlay only works inside the editing window's preview scene");
        return false;
    }
    if (active == toolActive)
        return true;
    toolActive = active;
    if (active) {
        // Connects only when no scene is held, so the slots are not connected twice. Closing
        // clears the pointer together with the connections.
        if (!mainScene) {
            mainScene = qobject_cast<MainScene*>(scene());
            connect(mainScene, &MainScene::scaleChanged, this, &TransformPreviewControl::updateTransformedImageRect);
            connect(mainScene, &MainScene::originalSizeChanged, this,
                    &TransformPreviewControl::updateTransformedImageRect);
            connect(mainScene, &MainScene::geometryUpdated, this,
                    &TransformPreviewControl::updateTransformedImageRect);
            connect(mainScene, &QGraphicsScene::sceneRectChanged, this,
                    &TransformPreviewControl::updateTransformedImageRect);
            // Has to follow the assignment of mainScene, without which pointerPosition can't ask
            // for the real pointer and returns the last drag position.
            updateHoverCursor(pointerPosition());
        }
        QGraphicsItem::setFocus(Qt::OtherFocusReason);
        arrowsGrabber->grab();
        transformParametersChanged();
        QGraphicsItem::setVisible(true);
        // Paired with animationDone on closing. The early return for an unchanged state keeps the
        // two calls balanced.
        mainScene->animationStarts();
        return true;
    }
    if (mainScene)
        mainScene->animationDone();
    QGraphicsItem::setVisible(false);
    QGraphicsItem::clearFocus();
    arrowsGrabber->release();
    // Done before the pictures are dropped, so that no finished warp can bring back a pixmap after
    // the tool has closed.
    releasePixmapJob();
    if (mainScene) {
        // Removes every connection from the scene to the overlay, so a connection added above
        // needs no line of its own here.
        disconnect(mainScene, nullptr, this, nullptr);
        mainScene = nullptr;
        // A later opening starts from the picture the panel hands over then.
        fullImage.reset();
        proxyImage.reset();
        imageChanged = false;
        pixmapParameters.copyFrom(TransformParameters::defaults());
        transformedPixmap = QPixmap();
        fullResolution = false;
        fullResolutionTimer->stop();
    }
    // The next opening compares the panel's transform with these defaults and so notices any edit
    // as a change.
    displayParameters.copyFrom(TransformParameters::defaults());
    hovered = false;
    return true;
}

void TransformPreviewControl::updateTransformedImageRect()
{
    // The extent is the scene seen from the image's corner: it moves with
    // every zoom and pan.
    prepareGeometryChange();
    repaint();
}

// Takes a new preview picture, makes its proxy when it is large and starts a warp. With quick set,
// an unedited picture is also shown at once; the warp replaces it when it arrives. A null image
// empties the overlay.
void TransformPreviewControl::setImage(const QImage& image, bool quick)
{
    const int w = image.width(), h = image.height();
    if (image.isNull()) {
        fullImage.reset();
        proxyImage.reset();
    } else {
        fullImage = Transformer::bufferFromImage(image);
        // Widened before multiplying: 50000 by 50000 is 2.5 billion, more than a 32-bit int holds.
        const qint64 n = qint64(w) * h;
        if (n <= kLargestUnproxied)
            proxyImage.reset();
        else {
            // The square root spreads the reduction over both sides. 4000 by 3000 is 12 million
            // pixels, so s is about 0.289 and the wanted size 1155 by 866, close to a million.
            const double s = std::sqrt(kProxyPixels / double(n));
            const QSize wanted(qRound(w * s), qRound(h * s));
            const QSize size = displayParameters.transformedSize(std::max(1, panel->orientation()),
                                                                 panel->imageSize(), wanted);
            proxyImage =
                Transformer::bufferFromImage(image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        }
    }
    // Set before the update, which otherwise might keep a job made for the previous picture of the
    // same size.
    imageChanged = true;
    updateTransformedPixmap();
    updateTransformedImageRect();
    if (!quick || image.isNull())
        return;
    // Nothing edited yet: the picture as it is, without waiting for a warp.
    TransformParameters unedited;
    // The panel's parameters carry the preview mark while the tool is open, so the defaults need
    // it too or the comparison would never match.
    unedited.copyFrom(TransformParameters::defaults());
    unedited.setPreviewOnly(true);
    if (!(panel->parameters() == unedited))
        return;
    // Built like a warped canvas, three times the image each way. An image of 1000 by 800 lies at
    // (1000, 800) in a canvas of 3000 by 2400, and paint can draw both kinds alike.
    QPixmap canvas(3 * w, 3 * h);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.drawImage(QPoint(w, h), image);
    painter.end();
    transformedPixmap = canvas;
    pixmapParameters.copyFrom(panel->parameters());
    fullResolution = true;
}

// Brings the picture in line with the panel's parameters. A new warp is started only if the part
// that shapes the picture differs; moving or resizing the crop just repaints.
void TransformPreviewControl::transformParametersChanged()
{
    // The panel's orientation is 0 until an image gives it one. It counts as 1 here and in the
    // other methods, as the parameters are looked up by orientation.
    const int o = std::max(1, panel->orientation());
    TransformParameters next;
    // The quad is marked on the image as it is; the crop is shown by the
    // frame and the fade, never cut from the picture.
    if (!quadEditing) {
        next.copyFrom(panel->parameters());
        next.setOffset(o, QPointF());
        next.setAdjustedSize(o, QSize(-1, -1));
    }
    // Held at fixed values, so that a change in one of these alone leaves next equal to
    // displayParameters and starts no warp.
    next.setPreviewOnly(false);
    next.setConstrained(true);
    next.setAspectRatio(o, QSize(-1, -1));
    next.clearReferenceParameters();
    if (next != displayParameters) {
        displayParameters.copyFrom(next);
        // Started before the update, which looks at the running timer to choose the proxy.
        fullResolutionTimer->start();
        updateTransformedPixmap();
        updateTransformedImageRect();
    }
    // Needed even without a new warp, since the crop frame is drawn from the panel's parameters
    // and may have moved.
    repaint();
}

QRectF TransformPreviewControl::cropRect() const
{
    // Without a known image size the displayed size serves, so that the frame still has
    // proportions to work with.
    const QSize size = panel->imageSize().isEmpty() ? imageRect().size().toSize() : panel->imageSize();
    return TransformGeometry::cropRectOn(panel->parameters(), std::max(1, panel->orientation()), size, imageRect());
}

// The rectangle dragged out so far with the draw crop tool, in overlay coordinates and held to the
// chosen ratio. It may have no area, so callers test width and height before using it.
QRectF TransformPreviewControl::drawnCropRect() const
{
    const int o = std::max(1, panel->orientation());
    const QSize size = panel->imageSize().isEmpty() ? imageRect().size().toSize() : panel->imageSize();
    return TransformGeometry::drawnCropRect(pressPosition, currentPosition, panel->parameters().aspectRatio(o), size,
                                            imageRect());
}

// Converts the stored corners to overlay coordinates. If no quad is stored the default one is
// converted instead, without being written to the panel.
QPolygonF TransformPreviewControl::quadInPreview() const
{
    QPolygonF quad = panel->parameters().quadPerspective(std::max(1, panel->orientation()));
    if (quad.isEmpty())
        quad = TransformParameters::defaultQuad();
    for (QPointF& p : quad)
        p = CoordinatePolygon::fromNormalized(imageRect(), p);
    return quad;
}

// Collects the current state for the hit test. The level and draw crop tools count as armed when
// their buttons are checked, so a click on the button and a held key lead to the same zone.
int TransformPreviewControl::zoneAt(const QPointF& point) const
{
    ZoneContext c;
    c.panning = panning;
    c.levelArmed = panel->levelButton()->isChecked();
    c.drawCropArmed = panel->drawCropButton()->isChecked();
    c.quadEditing = quadEditing;
    c.cropEnabled = cropEnabled;
    c.imageRect = imageRect();
    c.cropFrame = cropRect();
    if (quadEditing)
        c.quad = quadInPreview();
    return TransformGeometry::zoneAt(c, point);
}

// Switching exchanges the warped picture for the image as it is, or back, which usually means a
// new warp. An overlay not yet placed under a parent skips that.
void TransformPreviewControl::setQuadEditing(bool editing)
{
    if (editing == quadEditing)
        return;
    quadEditing = editing;
    if (parentItem())
        transformParametersChanged();
    repaint();
}

void TransformPreviewControl::setCropRectangleGuide(int guide)
{
    if (guide == cropGuide)
        return;
    cropGuide = guide;
    repaint();
}

// The option counts only while the alignment guide is active: 1 draws the grid, 2 keeps the
// composition guide, and 0 draws none.
void TransformPreviewControl::setAlignmentOption(int option)
{
    if (option == alignmentOption)
        return;
    alignmentOption = option;
    repaint();
}

// A size outside 20 to 100, the range readSettings accepts, is ignored and not clamped.
void TransformPreviewControl::setGridSize(int size)
{
    if (size == gridSize || size < 20 || size > 100)
        return;
    gridSize = size;
    repaint();
}

// Switches paint from the composition guide to the one the alignment option selects. Rotation
// drags and a held Alt key turn it on; every finished drag turns it off.
void TransformPreviewControl::setAlignmentGuideActive(bool active)
{
    if (active == alignmentGuide)
        return;
    alignmentGuide = active;
    repaint();
}

// Of the three shape options, stretch and flip affect the golden spiral alone, while mirror also
// turns the golden triangle.
void TransformPreviewControl::setStretch(bool on)
{
    if (on == stretch)
        return;
    stretch = on;
    repaint();
}

void TransformPreviewControl::setMirror(bool on)
{
    if (on == mirror)
        return;
    mirror = on;
    repaint();
}

void TransformPreviewControl::setFlip(bool on)
{
    if (on == flip)
        return;
    flip = on;
    repaint();
}

// The fade and the covered canvas must blend with what lies around the picture, so the colour is
// looked up where the background is painted: the scene first, then the first view with a brush,
// else black.
QColor TransformPreviewControl::backgroundColor() const
{
    const QGraphicsScene* s = scene();
    if (!s)
        return QColor(Qt::black);
    if (s->backgroundBrush().style() != Qt::NoBrush)
        return s->backgroundBrush().color();
    // The preview paints its background in its view.
    for (const QGraphicsView* view : s->views())
        if (view->backgroundBrush().style() != Qt::NoBrush)
            return view->backgroundBrush().color();
    return QColor(Qt::black);
}

// Paints from the bottom up: background, warped picture, cover outside the picture, fade around
// the crop, the base class's drawing, and last the frame and guides. An armed tool or quad editing
// ends it early with its own lines.
void TransformPreviewControl::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    if (!toolActive)
        return;
    const QRectF image = imageRect();
    const QRectF crop = cropRect();
    const QRectF all = boundingRect();
    const QColor background = backgroundColor();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->fillRect(all, background);
    // The canvas spans three times the image each way, the image in its middle.
    if (!transformedPixmap.isNull())
        painter->drawPixmap(image.adjusted(-image.width(), -image.height(), image.width(), image.height()),
                            transformedPixmap, QRectF(transformedPixmap.rect()));

    // What the crop leaves out fades towards the background; where neither
    // the crop nor the picture lies only the background shows.
    const bool drawingCrop = panel->drawCropButton()->isChecked() && !pressPosition.isNull() &&
        !currentPosition.isNull();
    // A drag without any area leaves the existing crop as the hole, so the fade does not swallow
    // the picture at the start of a drag.
    const QRectF drawn = drawingCrop ? drawnCropRect() : QRectF();
    const QRectF hole = drawn.width() > 0 && drawn.height() > 0 ? drawn : crop;
    // Within the canvas only: beyond it the background is already there.
    if (!transformedPixmap.isNull()) {
        const QSize shownSize(TransformGeometry::rnd(image.width()), TransformGeometry::rnd(image.height()));
        QPainterPath uncovered;
        uncovered.addRect(image.adjusted(-image.width(), -image.height(), image.width(), image.height()));
        QPainterPath pictured;
        // The outline of the picture drawn, which may lag the panel.
        pictured.addPolygon(panel->transformer().transformedOutline(pixmapParameters, std::max(1, panel->orientation()),
                                                                     shownSize));
        pictured.closeSubpath();
        QPainterPath kept;
        kept.addRect(hole);
        // Covers the canvas outside both picture and hole. Inside the hole the canvas stays as the
        // warp left it, so an area of the crop without picture can be seen for what it is.
        painter->fillPath(uncovered.subtracted(pictured).subtracted(kept), background);
    }
    // The fade: four bands around the hole, no path arithmetic.
    QColor fade = background;
    // At 0.7 the cropped parts keep 30 percent of their own brightness and can still be judged.
    fade.setAlphaF(0.7);
    // Antialiased bands would each be partly transparent along shared edges at fractional
    // positions and leave visible seams.
    painter->setRenderHint(QPainter::Antialiasing, false);
    // Clipped to the painted area, otherwise a hole reaching beyond it would give bands of
    // negative size. An empty result means the crop is out of sight and everything fades.
    const QRectF band = hole.intersected(all);
    if (band.isEmpty())
        painter->fillRect(all, fade);
    else {
        // Top and bottom bands take the full width, the side bands only the hole's height, so no
        // spot is faded twice. With an area of 300 by 300 and a hole from 100 to 200 each way: two
        // bands of 300 by 100 and two of 100 by 100.
        painter->fillRect(QRectF(all.left(), all.top(), all.width(), band.top() - all.top()), fade);
        painter->fillRect(QRectF(all.left(), band.bottom(), all.width(), all.bottom() - band.bottom()), fade);
        painter->fillRect(QRectF(all.left(), band.top(), band.left() - all.left(), band.height()), fade);
        painter->fillRect(QRectF(band.right(), band.top(), all.right() - band.right(), band.height()), fade);
    }
    painter->restore();

    CoordinatePreviewControl::paint(painter, option, widget);
    // The diagnostic: where the transform puts the whole picture.
    if (showsCoordinateFrame()) {
        const QSize shownSize(TransformGeometry::rnd(image.width()), TransformGeometry::rnd(image.height()));
        // Uses the wanted transform, not that of the picture shown, so during a warp the red
        // outline may run ahead of the picture.
        const QPolygonF outline =
            panel->transformer().transformedOutline(displayParameters, std::max(1, panel->orientation()), shownSize);
        if (!outline.isEmpty()) {
            painter->save();
            painter->setPen(QPen(Qt::red, 0));
            painter->setBrush(Qt::NoBrush);
            painter->drawPolygon(outline, Qt::OddEvenFill);
            painter->restore();
        }
    }

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Each line is drawn twice, a wide light halo beneath a narrow dark line, so that it stands
    // out on both bright and dark pictures.
    QPen halo(QColor(192, 192, 192, 128), 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    QPen line(QColor(64, 64, 64, 128), 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    QPen thickHalo(QColor(192, 192, 192, 128), 4, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    QPen thickLine(QColor(64, 64, 64, 128), 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    // Cosmetic pens keep their width on screen however far the preview is zoomed.
    for (QPen* pen : {&halo, &line, &thickHalo, &thickLine})
        pen->setCosmetic(true);
    painter->setBrush(Qt::NoBrush);
    // Half a unit outwards, so that at a scale of one the thin line runs along the outside of the
    // crop: an edge at 10 is drawn centred on 9.5.
    const QRectF e = crop.adjusted(-0.5, -0.5, 0.5, 0.5);

    // The straighten line, drawn alone while the level tool is armed.
    const bool drawing = !pressPosition.isNull() && !currentPosition.isNull();
    // Returns true whenever the level tool is armed and the pointer is over the overlay, even
    // before a drag. Callers then stop, which keeps guides and quad out of the way.
    const auto levelLine = [&] {
        if (!panel->levelButton()->isChecked() || !hovered)
            return false;
        if (drawing)
            for (const QPen& pen : {thickHalo, thickLine}) {
                painter->setPen(pen);
                painter->drawLine(pressPosition, currentPosition);
            }
        return true;
    };

    if (quadEditing) {
        if (levelLine()) {
            painter->restore();
            return;
        }
        const QPolygonF quad = quadInPreview();
        // A tenth of the image's diagonal. On a picture shown at 800 by 600 the diagonal is 1000,
        // and each edge runs on 100 beyond its corners, which makes it easier to lay along a line
        // in the picture.
        const double ext = QLineF(image.topLeft(), image.bottomRight()).length() / 10;
        for (const QPen& pen : {halo, line}) {
            painter->setPen(pen);
            // The quad is closed, its first point repeated as the fifth, so four steps give all
            // edges and circle each corner once.
            for (int i = 0; i + 1 < quad.size() && i < 4; ++i) {
                QLineF edge(quad[i], quad[i + 1]);
                // An edge whose corners coincide has no direction; dividing by its length would
                // give invalid coordinates.
                if (edge.length() > 0) {
                    const QPointF u = (edge.p2() - edge.p1()) / edge.length() * ext;
                    edge = QLineF(edge.p1() - u, edge.p2() + u);
                }
                painter->drawEllipse(QRectF(quad[i] - QPointF(9, 9), QSizeF(18, 18)));
                painter->drawLine(edge);
            }
        }
        painter->restore();
        return;
    }

    // While a new crop is being drawn the old frame is left out, so that only one rectangle is
    // seen.
    if (!drawingCrop)
        for (const QPen& pen : {halo, line}) {
            painter->setPen(pen);
            painter->drawRect(e);
        }
    if (levelLine()) {
        painter->restore();
        return;
    }
    if (panel->drawCropButton()->isChecked() && hovered) {
        if (drawing)
            for (const QPen& pen : {halo, line}) {
                painter->setPen(pen);
                // A purely horizontal or vertical drag has no rectangle yet, so the line from the
                // press to the pointer is shown.
                if (drawn.width() > 0 && drawn.height() > 0)
                    painter->drawRect(drawn);
                else
                    painter->drawLine(pressPosition, currentPosition);
            }
        painter->restore();
        return;
    }

    // The composition guide, or the alignment option while adjusting.
    const int guide = !alignmentGuide ? cropGuide
        : alignmentOption == 1 ? int(CompositionGuides::AlignmentGrid)
        : alignmentOption == 2 ? cropGuide : int(CompositionGuides::None);
    QVector<QLineF> lines;
    // The spiral, the triangle and the diagonal draw each element whole
    // (halo, then line) before the next; the others draw all halos first.
    QVector<QPainterPath> elements;
    const auto pathOf = [](const QLineF& l) {
        QPainterPath path(l.p1());
        path.lineTo(l.p2());
        return path;
    };
    switch (guide) {
    case CompositionGuides::Thirds:
        lines = CompositionGuides::thirds(e);
        break;
    case CompositionGuides::AlignmentGrid:
        // Anchored to the scene, so that the grid stays still while the
        // crop moves under it.
        lines = CompositionGuides::alignmentGrid(all, gridSize);
        // The grid covers the whole painted area, so it is cut to the crop frame here; the
        // clipping is lifted after drawing.
        painter->setClipRect(e);
        break;
    case CompositionGuides::GoldenRatio:
        lines = CompositionGuides::goldenRatio(e);
        break;
    case CompositionGuides::GoldenSpiral: {
        const CompositionGuides::Spiral spiral = CompositionGuides::goldenSpiral(e, stretch, mirror, flip);
        if (spiral.hasOuterRect) {
            QPainterPath outer;
            outer.addRect(spiral.outerRect);
            elements << outer;
        }
        // A divider and its arc are added in turn, which draws the spiral piece by piece. If there
        // are fewer arcs than dividers, value gives an empty path.
        for (int i = 0; i < spiral.dividers.size(); ++i)
            elements << pathOf(spiral.dividers[i]) << spiral.arcs.value(i);
        break;
    }
    case CompositionGuides::GoldenTriangle:
        for (const QLineF& l : CompositionGuides::goldenTriangle(e, mirror))
            elements << pathOf(l);
        break;
    case CompositionGuides::Diagonal:
        for (const QLineF& l : CompositionGuides::diagonal(e))
            elements << pathOf(l);
        break;
    default:
        break;
    }
    // With all halos beneath all lines, no halo cuts through a dark line where two of them cross.
    for (const QPen& pen : {halo, line}) {
        painter->setPen(pen);
        painter->drawLines(lines);
    }
    for (const QPainterPath& element : qAsConst(elements))
        for (const QPen& pen : {halo, line}) {
            painter->setPen(pen);
            painter->drawPath(element);
        }
    painter->setClipping(false);
    painter->restore();
}

// Moves the crop by one step, or rotates with Alt held; Shift makes the step larger. Both the
// arrows grabber and keyPressEvent call it. A step that changes nothing is not applied to the
// selection.
void TransformPreviewControl::nudge(int key, Qt::KeyboardModifiers modifiers)
{
    if (!toolActive)
        return;
    const int o = std::max(1, panel->orientation());
    TransformParameters& p = panel->parameters();
    const bool large = modifiers & Qt::ShiftModifier;
    // Left and Up turn by a negative step, the other arrows by a positive one. At the limit of 60
    // degrees the clamped value equals the current one and the key has no effect.
    if (modifiers & Qt::AltModifier) {
        const double step = large ? kLargeAngleStep : kAngleStep;
        const double now = p.rotation(o);
        const double next =
            std::clamp(now + (key == Qt::Key_Left || key == Qt::Key_Up ? -step : step), -60.0, 60.0);
        if (next == now)
            return;
        p.setRotation(o, next);
        // A constrained crop stays on image pixels, as with the slider.
        if (p.isConstrained())
            constrainPanelParameters();
        panel->applyToSelection();
        return;
    }
    const double step = large ? kLargeOffsetStep : kOffsetStep;
    const QPointF now = p.offset(o);
    QPointF next = now;
    switch (key) {
    // The offset runs against the crop's movement, as in a mouse drag: moving right lowers x,
    // moving down lowers y.
    case Qt::Key_Left: next.rx() += step; break;
    case Qt::Key_Right: next.rx() -= step; break;
    case Qt::Key_Up: next.ry() += step; break;
    case Qt::Key_Down: next.ry() -= step; break;
    default: return;
    }
    // Two half sizes are one whole image, so the crop's centre can move at most one image width or
    // height from the middle.
    next = QPointF(std::clamp(next.x(), -2.0, 2.0), std::clamp(next.y(), -2.0, 2.0));
    // The constraint may change next to a position that fits. When it finds none the step is
    // dropped and the crop stays where it is.
    if (p.isConstrained() && !panel->imageSize().isEmpty() &&
        !TransformGeometry::constrainCropOffset(displayParameters, p, panel->transformer(), o, panel->imageSize(),
                                                next))
        return;
    if (next == now)
        return;
    p.setOffset(o, next);
    panel->applyToSelection();
}

// Ends each edit made in place. The caller must have copied the parameters into before prior to
// editing, because parameters() returns a reference and the old values are gone afterwards.
void TransformPreviewControl::notifyIfChanged(const TransformParameters& before)
{
    if (panel->parameters() != before)
        panel->applyToSelection();
    else
        repaint();
}

// Fits the crop to the transformed picture after a rotation or a newly drawn crop. Without an
// image size there are no pixels to fit to and nothing happens.
void TransformPreviewControl::constrainPanelParameters()
{
    const int o = std::max(1, panel->orientation());
    const QSize size = panel->imageSize();
    if (size.isEmpty())
        return;
    TransformParameters whole;
    // The outline has to be that of the whole picture, so offset and crop size are removed from a
    // copy first; the panel's own values are what gets constrained.
    whole.copyFrom(panel->parameters());
    whole.setOffset(o, QPointF());
    whole.setAdjustedSize(o, QSize(-1, -1));
    panel->parameters().applyConstraint(o, size, panel->transformer().transformedOutline(whole, o, size));
}

// Starts a drag: arms a tool if a modifier asks for it, finds the zone under the pointer and
// stores the starting state. Move and release act on that zone, even when the pointer has left it.
void TransformPreviewControl::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Ignored events pass on to what lies beneath, which lets the view pan while Space is held.
    if (event->button() != Qt::LeftButton || panning) {
        event->ignore();
        return;
    }
    event->accept();
    // The base class's double click handler calls this method. Accepting the event makes the
    // second release arrive here too, but no drag begins.
    if (doubleClickPending)
        return;
    dragging = true;
    emit slideInProgressChanged(true);
    pressPosition = currentPosition = event->pos();
    // The buttons must be set before zoneAt, which reads them: Control turns the press into a
    // level drag, Shift into the drawing of a crop.
    if (event->modifiers() & Qt::ControlModifier) {
        panel->levelButton()->setChecked(true);
    } else if ((event->modifiers() & Qt::ShiftModifier) && !quadEditing && !panel->drawCropButton()->isChecked()) {
        panel->drawCropButton()->setChecked(true);
    }
    activeZone = zoneAt(pressPosition);
    if (!quadEditing) {
        // Comes before the copy below, so that the drag starts from the crop as the constraint
        // leaves it.
        if (panel->parameters().isConstrained())
            panel->constrainToImage();
        if (isRotationZone(activeZone))
            setAlignmentGuideActive(true);
    }
    // Every move is computed from this copy and the full distance since the press. Adding up
    // single moves would collect rounding errors, and a drag past a limit could not return the
    // same way.
    pressParameters.copyFrom(panel->parameters());
    hold.clear();
    // An override cursor set here is taken off by the release under the same conditions; the two
    // must be changed together or the application keeps the wrong cursor.
    if (isHandleZone(activeZone)) {
        if (quadEditing)
            QApplication::setOverrideCursor(Qt::BlankCursor);
        else
            cropDrag.begin(panel->parameters(), panel->transformer(), std::max(1, panel->orientation()),
                           panel->imageSize(), imageRect(), cropRect(), activeZone);
    } else if (activeZone == ZoneInside) {
        QApplication::setOverrideCursor(Qt::ClosedHandCursor);
    }
}

// Recomputes the edit for the pointer's present position, by the zone the press found. Level and
// draw crop only repaint here; their result is worked out at the release.
void TransformPreviewControl::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    TransformParameters before;
    before.copyFrom(panel->parameters());
    TransformParameters& p = panel->parameters();
    const int o = std::max(1, panel->orientation());
    currentPosition = event->pos();
    const QRectF ir = imageRect();
    // The distances below are divided by this rectangle's sides.
    if (ir.isEmpty())
        return;
    // The drag in half image sizes, the unit of offsets and quad corners: 200 across a picture
    // shown 800 wide gives 0.5.
    const QPointF d((currentPosition.x() - pressPosition.x()) * 2 / ir.width(),
                    (currentPosition.y() - pressPosition.y()) * 2 / ir.height());
    if (activeZone == ZoneInside && quadEditing) {
        QPolygonF quad = pressParameters.quadPerspective(o);
        quad.translate(d);
        p.setQuadPerspective(o, quad);
        p.setRotation(o, 0);
        notifyIfChanged(before);
    } else if (activeZone == ZoneInside) {
        QPointF offset = pressParameters.offset(o) - d;
        // If no permitted position is found the crop goes back to where the drag began, not to
        // where the last move left it.
        if (p.isConstrained() && !panel->imageSize().isEmpty() &&
            !TransformGeometry::constrainCropOffset(displayParameters, p, panel->transformer(), o, panel->imageSize(),
                                                    offset))
            offset = pressParameters.offset(o);
        offset.setX(std::clamp(offset.x(), -2.0, 2.0));
        offset.setY(std::clamp(offset.y(), -2.0, 2.0));
        p.setOffset(o, offset);
        notifyIfChanged(before);
    } else if (isHandleZone(activeZone) && quadEditing) {
        QPolygonF quad = pressParameters.quadPerspective(o);
        // The repeated closing point is dropped while corners move and added again below. Left in
        // place it would keep the old position of the first corner and the quad would no longer
        // close.
        if (quad.size() == 5)
            quad.removeLast();
        if (quad.size() != 4)
            return;
        QPointF pointer = currentPosition;
        // Corner and edge zones alternate from ZoneTopLeft on, so an even distance is a corner.
        // Edge k moves corners k and k + 1: ZoneTop + 2 gives k = 1 and moves corners 1 and 2, and
        // the last edge moves 3 and, through the remainder, 0.
        const bool corner = (activeZone - ZoneTopLeft) % 2 == 0;
        const int k = corner ? (activeZone - ZoneTopLeft) / 2 : (activeZone - ZoneTop) / 2;
        // Changes pointer where the corner may not go, so the distance has to be taken from
        // pointer afterwards and not from currentPosition.
        if (corner)
            TransformGeometry::clampQuadCorner(quad, k, ir, pointer);
        const QPointF delta((pointer.x() - pressPosition.x()) * 2 / ir.width(),
                            (pointer.y() - pressPosition.y()) * 2 / ir.height());
        quad[k] += delta;
        if (!corner)
            quad[(k + 1) % 4] += delta;
        quad.append(quad.first());
        p.setQuadPerspective(o, quad);
        p.setRotation(o, 0);
        notifyIfChanged(before);
    } else if (isHandleZone(activeZone)) {
        // The resize also starts from the state at the press, with the distance since then, so it
        // works on a copy of that state and not on the panel's current values.
        TransformParameters q;
        q.copyFrom(pressParameters);
        cropDrag.resize(q, pressPosition, currentPosition, event->modifiers() & Qt::AltModifier);
        p.copyFrom(q);
        notifyIfChanged(before);
    } else if (isRotationZone(activeZone)) {
        const QPointF c = ir.center();
        // angleTo counts counterclockwise from 0 to 360. A clockwise drag of 10 degrees gives 350,
        // becomes -10 and, being subtracted, adds 10 to the rotation.
        double a = QLineF(c, pressPosition).angleTo(QLineF(c, currentPosition));
        if (a > 180)
            a -= 360;
        const double r = std::clamp(pressParameters.rotation(o) - a, -60.0, 60.0);
        p.setRotation(o, hold.follow(r, before.rotation(o)));
        if (p.isConstrained()) {
            // The crop size at the press is put back before constraining. Otherwise each move
            // would start from the size the last one had reduced, and turning back would not
            // restore the crop.
            p.setAdjustedSize(o, pressParameters.adjustedSize(o));
            constrainPanelParameters();
        }
        notifyIfChanged(before);
    } else if (activeZone == ZoneLevel || activeZone == ZoneDrawCrop) {
        repaint();
    }
}

// Ends the drag: carries out a level line or a drawn crop, then clears the drag state for all
// zones. Moves, resizes and rotations were already applied by the last move event.
void TransformPreviewControl::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (doubleClickPending) {
        doubleClickPending = false;
        // Runs from the event loop, after this handler has returned, because the panel's answer to
        // Enter may affect the overlay itself.
        QTimer::singleShot(0, this, [this] { panel->onEnter(); });
        return;
    }
    TransformParameters before;
    before.copyFrom(panel->parameters());
    TransformParameters& p = panel->parameters();
    const int o = std::max(1, panel->orientation());
    currentPosition = event->pos();
    const QRectF ir = imageRect();
    if (activeZone == ZoneInside || (isHandleZone(activeZone) && quadEditing)) {
        QApplication::restoreOverrideCursor();
    } else if (isHandleZone(activeZone)) {
        cropDrag.reset();
    } else if (activeZone == ZoneLevel) {
        const QLineF line(pressPosition, currentPosition);
        // A line of 10 units or less is too short for a reliable angle and is taken as a click;
        // the tool is disarmed all the same.
        if (line.length() > 10) {
            p.setRotation(o, std::clamp(pressParameters.rotation(o) + TransformGeometry::levelCorrection(line.angle()),
                                        -60.0, 60.0));
            if (p.isConstrained()) {
                p.setAdjustedSize(o, pressParameters.adjustedSize(o));
                constrainPanelParameters();
            }
            notifyIfChanged(before);
        }
        panel->levelButton()->setChecked(false);
    } else if (activeZone == ZoneDrawCrop) {
        const QRectF r = drawnCropRect();
        const QSize size = panel->imageSize();
        if (r.width() > 0 && r.height() > 0 && !size.isEmpty() && !ir.isEmpty()) {
            // From overlay units to image pixels: 400 across a picture shown 800 wide is half of
            // it, so 2000 pixels of an image 4000 wide.
            QSize crop(TransformGeometry::rnd(r.width() * size.width() / ir.width()),
                       TransformGeometry::rnd(r.height() * size.height() / ir.height()));
            QSize ratio = p.aspectRatio(o);
            // A negative side means no fixed ratio and the drawn shape stays. A side of 0 stands
            // for the image's own proportions.
            if (ratio.width() >= 0 && ratio.height() >= 0) {
                if (ratio.width() == 0 || ratio.height() == 0)
                    ratio = size;
                const int ro = TransformParameters::aspectOrientation(ratio);
                const int co = TransformParameters::aspectOrientation(crop);
                // The ratio turns to suit the drawn shape. With 3 by 2 and a crop of 600 by 900 it
                // becomes 2 by 3, and the height is 3 * 600 / 2 = 900. This also removes rounding
                // differences between the two sides.
                if (ro && co && ro != co)
                    ratio.transpose();
                crop.setHeight(TransformGeometry::rnd(double(ratio.height()) * crop.width() / ratio.width()));
            }
            // A crop with a side outside 100 to 20000 pixels is dropped and the previous crop
            // stays.
            if (crop.width() >= 100 && crop.width() <= 20000 && crop.height() >= 100 && crop.height() <= 20000) {
                p.setAdjustedSize(o, crop);
                // The offset points from the crop's centre to the image's. On a picture 800 wide a
                // crop centred at 600 gives (400 - 600) * 2 / 800 = -0.5.
                const QPointF off = ir.center() - r.center();
                p.setOffset(o, QPointF(off.x() * 2 / ir.width(), off.y() * 2 / ir.height()));
                if (p.isConstrained())
                    constrainPanelParameters();
                notifyIfChanged(before);
            }
        }
        panel->drawCropButton()->setChecked(false);
    }
    setAlignmentGuideActive(false);
    // Null points tell paint that no drag is going on.
    currentPosition = pressPosition = QPointF();
    activeZone = 0;
    pressParameters.copyFrom(TransformParameters::defaults());
    hold.clear();
    repaint();
    dragging = false;
    // Sent last, so that the final change is still applied within the slide.
    emit slideInProgressChanged(false);
}

void TransformPreviewControl::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    // Set before the base call, which leads straight to mousePressEvent and is recognised there by
    // this flag. The action itself waits for the release.
    doubleClickPending = true;
    QGraphicsItem::mouseDoubleClickEvent(event);
}

void TransformPreviewControl::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    if (!mainScene)
        return;
    hovered = true;
    // The tool's keys reach the overlay through the view's focus.
    for (QGraphicsView* view : mainScene->views())
        if (view->isVisible()) {
            view->setFocus(Qt::OtherFocusReason);
            break;
        }
    QGraphicsItem::setFocus(Qt::OtherFocusReason);
    updateHoverCursor(event->pos());
}

// Repaints because an armed level or draw crop tool hides the guides only while the pointer is
// over the overlay.
void TransformPreviewControl::hoverLeaveEvent(QGraphicsSceneHoverEvent*)
{
    if (!mainScene)
        return;
    hovered = false;
    repaint();
}

void TransformPreviewControl::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    hovered = mainScene != nullptr;
    updateHoverCursor(event->pos());
}

void TransformPreviewControl::updateHoverCursor(const QPointF& point)
{
    const int zone = zoneAt(point);
    // Hover events come with each small movement, so the cursor is touched only when the zone
    // changes.
    if (zone == hoverZone)
        return;
    hoverZone = zone;
    if (!zoneCursors.contains(zone))
        zoneCursors.insert(zone, QCursor());
    const QCursor cursor = zoneCursors.value(zone);
    // Panning shows the view's own hand.
    if (cursor.shape() == Qt::BlankCursor)
        QGraphicsItem::unsetCursor();
    else
        QGraphicsItem::setCursor(cursor);
}

QPointF TransformPreviewControl::pointerPosition() const
{
    // Keys carry no position: the pointer may rest anywhere over the image.
    if (!mainScene)
        return currentPosition;
    // The item's origin is not the scene's, so the offset turns the scene position into the item
    // coordinates zoneAt expects.
    return mainScene->mapGlobalToScene(QCursor::pos()) + sceneOriginOffset();
}

// Arrows nudge the crop except during quad editing, when they go on to the base class. What
// heldKey does not claim goes there as well.
void TransformPreviewControl::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (!quadEditing) {
            nudge(event->key(), event->modifiers());
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    if (!heldKey(event, true))
        QGraphicsItem::keyPressEvent(event);
}

void TransformPreviewControl::keyReleaseEvent(QKeyEvent* event)
{
    if (!heldKey(event, false))
        QGraphicsItem::keyReleaseEvent(event);
}

// Arms a mode while its key is down and disarms it on release. The result says whether the event
// ends here; Space and Alt return false although they act, so that the base class sees them too.
bool TransformPreviewControl::heldKey(QKeyEvent* event, bool down)
{
    if (quadEditing)
        return false;
    // Held keys repeat on X11 as release and press pairs: only the first
    // press and the last release count.
    if (event->isAutoRepeat())
        return true;
    switch (event->key()) {
    case Qt::Key_Space:
        // While set, mouse presses are ignored by the overlay. The cursor is updated at once, as
        // no mouse movement comes with a key.
        panning = down;
        updateHoverCursor(pointerPosition());
        return false;
    case Qt::Key_Shift:
        // Without an adjustable crop Shift does nothing, but it still counts as handled.
        if (cropEnabled)
            panel->drawCropButton()->setChecked(down);
        return true;
    case Qt::Key_Control:
        panel->levelButton()->setChecked(down);
        return true;
    case Qt::Key_Alt:
        setAlignmentGuideActive(down);
        return false;
    default:
        return false;
    }
}
