#include "TransformPreviewControl.h"

#include "BackgroundComputation.h"
#include "CompositionGuides.h"
#include "CoordinatePolygon.h"
#include "MainScene.h"
#include "TransformParameterControl.h"
#include "TransformZone.h"

#include <QApplication>
#include <QCursor>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

// The proxy the overlay warps while the tool is open: big enough to judge a
// straightening, small enough to warp within a frame.
constexpr int kProxySide = 640;
// During a drag a smaller one keeps every move within a frame; the full
// proxy follows at the release.
constexpr int kDragProxySide = 360;

Qt::CursorShape cursorFor(int zone)
{
    switch (zone) {
    case ZoneInside:
        return Qt::OpenHandCursor;
    case ZoneTopLeft:
    case ZoneBottomRight:
        return Qt::SizeFDiagCursor;
    case ZoneTopRight:
    case ZoneBottomLeft:
        return Qt::SizeBDiagCursor;
    case ZoneTop:
    case ZoneBottom:
        return Qt::SizeVerCursor;
    case ZoneLeft:
    case ZoneRight:
        return Qt::SizeHorCursor;
    case ZoneLevel:
    case ZoneDrawCrop:
        return Qt::CrossCursor;
    case ZonePan:
        return Qt::OpenHandCursor;
    case ZoneNone:
        return Qt::ArrowCursor;
    default:
        return Qt::PointingHandCursor;
    }
}

} // namespace

TransformPreviewControl::TransformPreviewControl(TransformParameterControl* owner, bool withCrop)
    : panel(owner), cropEnabled(withCrop)
{
    setFlag(ItemIsFocusable);
    setAcceptHoverEvents(true);
    setVisible(false);
    setZValue(10);
    fullTimer = new QTimer(this);
    fullTimer->setSingleShot(true);
    fullTimer->setInterval(1000);
    connect(fullTimer, &QTimer::timeout, this, &TransformPreviewControl::startFullWarp);
}

TransformPreviewControl::~TransformPreviewControl()
{
    // Its finished function must never run after the overlay went.
    BackgroundComputation::cancel(fullJob);
}

void TransformPreviewControl::startFullWarp()
{
    BackgroundComputation::cancel(fullJob);
    fullJob = 0;
    if (!toolActive || fullImage.isNull() || fullImage.size() == source.size())
        return;
    // Plain values across threads: the parameters travel as their text.
    const QString wanted = displayParameters.toJsonString();
    const int o = std::max(1, panel->orientation());
    const QSize size = panel->imageSize().isEmpty() ? fullImage.size() : panel->imageSize();
    const QImage picture = fullImage;
    auto result = std::make_shared<QImage>();
    QPointer<TransformPreviewControl> self(this);
    fullJob = BackgroundComputation::start(
        QStringLiteral("TransformPreviewControl::updateTransformedPixmap"),
        [wanted, o, size, picture, result](int) {
            TransformParameters params;
            params.fromJsonString(wanted);
            Transformer().transformImage(params, o, size, picture, *result);
        },
        [self, wanted, result](int id) {
            if (!self || id != self->fullJob)
                return;
            self->fullJob = 0;
            // A result for parameters that changed meanwhile is dropped.
            if (result->isNull() || wanted != self->displayParameters.toJsonString())
                return;
            self->warped = *result;
            self->fullResolution = true;
            self->update();
        },
        {});
}

bool TransformPreviewControl::setToolActive(bool active)
{
    if (active && !qobject_cast<MainScene*>(scene())) {
        qWarning("The crop and transform overlay only works inside the editing window's preview scene");
        return false;
    }
    toolActive = active;
    setVisible(active);
    if (!active) {
        fullTimer->stop();
        BackgroundComputation::cancel(fullJob);
        fullJob = 0;
    }
    if (active) {
        transformParametersChanged();
        setFocus();
    }
    return true;
}

void TransformPreviewControl::setImageRect(const QRectF& sceneRect)
{
    prepareGeometryChange();
    shownRect = sceneRect;
    setPos(sceneRect.topLeft());
    update();
}

void TransformPreviewControl::setImage(const QImage& image)
{
    fullImage = image;
    source = image.width() > kProxySide || image.height() > kProxySide
        ? image.scaled(kProxySide, kProxySide, Qt::KeepAspectRatio, Qt::SmoothTransformation)
        : image;
    dragSource = source.width() > kDragProxySide || source.height() > kDragProxySide
        ? source.scaled(kDragProxySide, kDragProxySide, Qt::KeepAspectRatio, Qt::FastTransformation)
        : source;
    rewarp();
    update();
}

void TransformPreviewControl::rewarp()
{
    if (source.isNull()) {
        warped = QImage();
        return;
    }
    const QSize size = panel->imageSize().isEmpty() ? source.size() : panel->imageSize();
    QImage out;
    fullResolution = false;
    BackgroundComputation::cancel(fullJob);
    fullJob = 0;
    fullTimer->start();
    warpedWhileSliding = panel->isSlideInProgress();
    panel->transformer().transformImage(displayParameters, std::max(1, panel->orientation()), size,
                                        warpedWhileSliding ? dragSource : source, out);
    warped = out;
}

void TransformPreviewControl::transformParametersChanged()
{
    const int o = std::max(1, panel->orientation());
    TransformParameters next;
    next.copyFrom(panel->parameters());
    next.setOffset(o, QPointF());
    next.setAdjustedSize(o, QSize(-1, -1));
    next.setPreviewOnly(false);
    next.clearReferenceParameters();
    if (next != displayParameters || warped.isNull() || (warpedWhileSliding && !panel->isSlideInProgress())) {
        displayParameters.copyFrom(next);
        rewarp();
    }
    update();
}

QRectF TransformPreviewControl::cropRect() const
{
    const QSize size = panel->imageSize().isEmpty() ? shownRect.size().toSize() : panel->imageSize();
    return TransformGeometry::cropRectOn(panel->parameters(), std::max(1, panel->orientation()), size, imageRect());
}

QPolygonF TransformPreviewControl::quadInPreview() const
{
    QPolygonF quad = panel->parameters().quadPerspective(std::max(1, panel->orientation()));
    if (quad.isEmpty())
        quad = TransformParameters::defaultQuad();
    for (QPointF& p : quad)
        p = CoordinatePolygon::fromNormalized(imageRect(), p);
    return quad;
}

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

void TransformPreviewControl::setQuadEditing(bool editing)
{
    if (editing == quadEditing)
        return;
    quadEditing = editing;
    update();
}

void TransformPreviewControl::setCropRectangleGuide(int guide)
{
    cropGuide = guide;
    update();
}

void TransformPreviewControl::setAlignmentOption(int option)
{
    alignmentOption = option;
    update();
}

void TransformPreviewControl::setGridSize(int size)
{
    if (size >= 20 && size <= 100)
        gridSize = size;
    update();
}

void TransformPreviewControl::setAlignmentGuideActive(bool active)
{
    if (active == alignmentGuide)
        return;
    alignmentGuide = active;
    update();
}

QRectF TransformPreviewControl::boundingRect() const
{
    // The whole scene: the fade and the rotation zones reach past the image.
    const QRectF image = imageRect();
    QRectF r = image.adjusted(-image.width(), -image.height(), image.width(), image.height());
    if (scene())
        r = r.united(scene()->sceneRect().translated(-pos()));
    return r;
}

void TransformPreviewControl::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!toolActive)
        return;
    const QRectF image = imageRect();
    const QRectF crop = cropRect();
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    if (!warped.isNull())
        painter->drawImage(image, warped);

    // What the crop leaves out, faded to 30 %.
    QPainterPath outside;
    outside.addRect(boundingRect());
    QPainterPath inside;
    inside.addRect(crop);
    painter->fillPath(outside.subtracted(inside), QColor(0, 0, 0, 178));

    QPen frame(QColor(255, 255, 255, 230), 1);
    frame.setCosmetic(true);
    painter->setPen(frame);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(crop);

    // The composition guide, or the alignment option while adjusting.
    const QRectF e = crop.adjusted(-0.5, -0.5, 0.5, 0.5);
    const int guide = !alignmentGuide ? cropGuide
        : alignmentOption == 1 ? int(CompositionGuides::AlignmentGrid)
        : alignmentOption == 2 ? cropGuide : int(CompositionGuides::None);
    QVector<QLineF> lines;
    QPainterPath arcs;
    switch (guide) {
    case CompositionGuides::Thirds:
        lines = CompositionGuides::thirds(e);
        break;
    case CompositionGuides::AlignmentGrid:
        lines = CompositionGuides::alignmentGrid(boundingRect(), gridSize);
        painter->setClipRect(e);
        break;
    case CompositionGuides::GoldenRatio:
        lines = CompositionGuides::goldenRatio(e);
        break;
    case CompositionGuides::GoldenSpiral: {
        const CompositionGuides::Spiral spiral = CompositionGuides::goldenSpiral(e, false, false, false);
        lines = spiral.dividers;
        if (spiral.hasOuterRect) {
            const QRectF r = spiral.outerRect;
            lines << QLineF(r.topLeft(), r.topRight()) << QLineF(r.topRight(), r.bottomRight())
                  << QLineF(r.bottomRight(), r.bottomLeft()) << QLineF(r.bottomLeft(), r.topLeft());
        }
        arcs = spiral.arcs;
        break;
    }
    case CompositionGuides::GoldenTriangle:
        lines = CompositionGuides::goldenTriangle(e, false);
        break;
    case CompositionGuides::Diagonal:
        lines = CompositionGuides::diagonal(e);
        break;
    default:
        break;
    }
    QPen halo(QColor(192, 192, 192, 128), 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    QPen line(QColor(64, 64, 64, 128), 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    halo.setCosmetic(true);
    line.setCosmetic(true);
    painter->setBrush(Qt::NoBrush);
    for (const QPen& pen : {halo, line}) {
        painter->setPen(pen);
        painter->drawLines(lines);
        if (!arcs.isEmpty())
            painter->drawPath(arcs);
    }
    painter->setClipping(false);

    if (cropEnabled && !quadEditing) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(255, 255, 255, 235));
        const QPointF handles[8] = {crop.topLeft(), QPointF(crop.center().x(), crop.top()), crop.topRight(),
                                    QPointF(crop.right(), crop.center().y()), crop.bottomRight(),
                                    QPointF(crop.center().x(), crop.bottom()), crop.bottomLeft(),
                                    QPointF(crop.left(), crop.center().y())};
        for (const QPointF& h : handles)
            painter->drawRect(QRectF(h - QPointF(4, 4), QSizeF(8, 8)));
    }
    if (quadEditing) {
        QPen quadPen(QColor(255, 200, 0), 1.5);
        quadPen.setCosmetic(true);
        painter->setPen(quadPen);
        painter->setBrush(Qt::NoBrush);
        const QPolygonF quad = quadInPreview();
        painter->drawPolyline(quad);
        for (int i = 0; i + 1 < quad.size(); ++i)
            painter->drawEllipse(quad[i], 5, 5);
    }
    if (activeZone == ZoneLevel || activeZone == ZoneDrawCrop) {
        QPen tool(QColor(255, 255, 0), 1, Qt::DashLine);
        tool.setCosmetic(true);
        painter->setPen(tool);
        painter->setBrush(Qt::NoBrush);
        if (activeZone == ZoneLevel)
            painter->drawLine(pressPosition, currentPosition);
        else
            painter->drawRect(TransformParameters::rectFromPoints(pressPosition, currentPosition));
    }
    painter->restore();
}

void TransformPreviewControl::notifyIfChanged(const TransformParameters& before)
{
    if (panel->parameters() != before)
        panel->applyToSelection();
    else
        update();
}

void TransformPreviewControl::constrainPanelParameters()
{
    const int o = std::max(1, panel->orientation());
    const QSize size = panel->imageSize();
    if (size.isEmpty())
        return;
    TransformParameters whole;
    whole.copyFrom(panel->parameters());
    whole.setOffset(o, QPointF());
    whole.setAdjustedSize(o, QSize(-1, -1));
    panel->parameters().applyConstraint(o, size, panel->transformer().transformedOutline(whole, o, size));
}

void TransformPreviewControl::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || panning) {
        event->ignore();
        return;
    }
    event->accept();
    if (doubleClickPending)
        return;
    emit slideInProgressChanged(true);
    pressPosition = currentPosition = event->pos();
    if (event->modifiers() & Qt::ControlModifier) {
        panel->levelButton()->setChecked(true);
    } else if ((event->modifiers() & Qt::ShiftModifier) && !quadEditing && !panel->drawCropButton()->isChecked()) {
        panel->drawCropButton()->setChecked(true);
    }
    activeZone = zoneAt(pressPosition);
    if (!quadEditing) {
        if (panel->parameters().isConstrained())
            panel->constrainToImage();
        if (isRotationZone(activeZone))
            setAlignmentGuideActive(true);
    }
    pressParameters.copyFrom(panel->parameters());
    hold.clear();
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

void TransformPreviewControl::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    TransformParameters before;
    before.copyFrom(panel->parameters());
    TransformParameters& p = panel->parameters();
    const int o = std::max(1, panel->orientation());
    currentPosition = event->pos();
    const QRectF ir = imageRect();
    if (ir.isEmpty())
        return;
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
        if (quad.size() == 5)
            quad.removeLast();
        if (quad.size() != 4)
            return;
        QPointF pointer = currentPosition;
        const bool corner = (activeZone - ZoneTopLeft) % 2 == 0;
        const int k = corner ? (activeZone - ZoneTopLeft) / 2 : (activeZone - ZoneTop) / 2;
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
        TransformParameters q;
        q.copyFrom(pressParameters);
        cropDrag.resize(q, pressPosition, currentPosition, event->modifiers() & Qt::AltModifier);
        p.copyFrom(q);
        notifyIfChanged(before);
    } else if (isRotationZone(activeZone)) {
        const QPointF c = ir.center();
        double a = QLineF(c, pressPosition).angleTo(QLineF(c, currentPosition));
        if (a > 180)
            a -= 360;
        const double r = std::clamp(pressParameters.rotation(o) - a, -60.0, 60.0);
        p.setRotation(o, hold.follow(r, before.rotation(o)));
        if (p.isConstrained()) {
            p.setAdjustedSize(o, pressParameters.adjustedSize(o));
            constrainPanelParameters();
        }
        notifyIfChanged(before);
    } else if (activeZone == ZoneLevel || activeZone == ZoneDrawCrop) {
        update();
    }
}

void TransformPreviewControl::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (doubleClickPending) {
        doubleClickPending = false;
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
        const QRectF r = TransformParameters::rectFromPoints(pressPosition, currentPosition);
        const QSize size = panel->imageSize();
        if (r.width() > 0 && r.height() > 0 && !size.isEmpty() && !ir.isEmpty()) {
            QSize crop(TransformGeometry::rnd(r.width() * size.width() / ir.width()),
                       TransformGeometry::rnd(r.height() * size.height() / ir.height()));
            QSize ratio = p.aspectRatio(o);
            if (ratio.width() >= 0 && ratio.height() >= 0) {
                if (ratio.width() == 0 || ratio.height() == 0)
                    ratio = size;
                const int ro = TransformParameters::aspectOrientation(ratio);
                const int co = TransformParameters::aspectOrientation(crop);
                if (ro && co && ro != co)
                    ratio.transpose();
                crop.setHeight(TransformGeometry::rnd(double(ratio.height()) * crop.width() / ratio.width()));
            }
            if (crop.width() >= 100 && crop.width() <= 20000 && crop.height() >= 100 && crop.height() <= 20000) {
                p.setAdjustedSize(o, crop);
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
    currentPosition = pressPosition = QPointF();
    activeZone = 0;
    pressParameters.copyFrom(TransformParameters::defaults());
    hold.clear();
    update();
    emit slideInProgressChanged(false);
}

void TransformPreviewControl::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    doubleClickPending = true;
    QGraphicsObject::mouseDoubleClickEvent(event);
}

void TransformPreviewControl::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    updateHoverCursor(event->pos());
}

void TransformPreviewControl::updateHoverCursor(const QPointF& point)
{
    setCursor(cursorFor(zoneAt(point)));
}

void TransformPreviewControl::keyPressEvent(QKeyEvent* event)
{
    if (!heldKey(event, true))
        QGraphicsObject::keyPressEvent(event);
}

void TransformPreviewControl::keyReleaseEvent(QKeyEvent* event)
{
    if (!heldKey(event, false))
        QGraphicsObject::keyReleaseEvent(event);
}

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
        panning = down;
        updateHoverCursor(currentPosition);
        return false;
    case Qt::Key_Shift:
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
