/*
 * Draws the crop frame over the preview and lets the mouse move or resize it. The crop is held as
 * fractions of the image, left and top with width and height, while hit tests and painting convert
 * it to scene units and divide screen distances by the view's zoom. A press stores the starting
 * crop, moves recompute the crop from that start with its proportions kept, and the release
 * reports the changed edges. Values set from outside go straight into the crop without being
 * reported back.
 */
#include "InPreviewCropRectangle.h"

#include <QCursor>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QPainter>
#include <QSettings>

#include <algorithm>
#include <cmath>

#include "CentredCropBox.h"
#include "CropAspect.h"
#include "CropCursors.h"
#include "ParameterKeys.h"

namespace amplon {

namespace {

QPen Cosmetic(QColor const& colour, int width)
{
    QPen pen(colour, width);
    // A cosmetic pen keeps its width in screen pixels at any zoom.
    pen.setCosmetic(true);
    return pen;
}

QString GridSettingKey()
{
    return QStringLiteral("FilterDialog/Amplon/Show Grid Mode");
}

// Range for a left or top edge: from the image's border at 0 to the limit set by the opposite
// edge.
double LowClamp(double v, double upper)
{
    return v < 0.0 ? 0.0 : std::min(upper, v);
}

// Range for a right or bottom edge: from the limit set by the opposite edge to the image's border
// at 1.
double HighClamp(double v, double lower)
{
    return v < lower ? lower : std::min(1.0, v);
}

bool IsCorner(CropHandle h)
{
    return h == CropHandle::TopLeft || h == CropHandle::TopRight || h == CropHandle::BottomLeft ||
           h == CropHandle::BottomRight;
}

} // namespace

InPreviewCropRectangle::InPreviewCropRectangle()
    : keys{keys::CropLeft, keys::CropTop, keys::CropRight, keys::CropBottom},
      outlinePen(Cosmetic(QColor(0, 0, 0, 255), 2)),
      framePen(Cosmetic(QColor(150, 150, 150, 255), 1)),
      frameHoverPen(Cosmetic(QColor(255, 255, 255, 255), 1)),
      gridLightPen(Cosmetic(QColor(255, 255, 255, 48), 1)),
      gridShadowPen(Cosmetic(QColor(0, 0, 0, 48), 3)),
      handlePen(Cosmetic(QColor(150, 150, 150, 255), 3)),
      handleHoverPen(Cosmetic(QColor(255, 255, 255, 255), 3))
{
    setAcceptHoverEvents(true);
    // Without this flag the setFocus call on a press would have no effect.
    setFlag(QGraphicsItem::ItemIsFocusable);
    grid = QSettings().value(GridSettingKey(), 1).toInt();
}

float InPreviewCropRectangle::zoom() const
{
    float z = 0.0f;
    if (scene() && !scene()->views().isEmpty())
        z = float(scene()->views().first()->transform().m11());
    // Callers divide by the zoom, so it stays above zero even with no scene or view.
    return std::max(z, 1e-4f);
}

QRectF InPreviewCropRectangle::sceneArea() const
{
    return imageArea;
}

void InPreviewCropRectangle::setImageArea(QRectF const& area)
{
    // Qt must be told before the bounding rectangle changes, or the scene's index keeps the old
    // one.
    prepareGeometryChange();
    imageArea = area;
    update();
}

QRectF InPreviewCropRectangle::boundingRect() const
{
    QRectF const s = sceneArea();
    // No image, nothing drawn: a scene that measures its items is not
    // widened by the handles' margin.
    if (s.isEmpty())
        return QRectF();
    // Room of 50 screen pixels for handles and pens outside the image, in scene units: 100 at zoom
    // 0.5.
    int const d = int(50.0f / zoom());
    return QRectF(-d, -d, std::floor(s.width()) + 2 * d, std::floor(s.height()) + 2 * d);
}

// Tests the nearest corner first, then the edges, then the inside. A point near a corner is also
// near two edges, so another order would make corners hard to grab.
CropHandle InPreviewCropRectangle::HitTest(QPointF const& point) const
{
    QRectF const s = sceneArea();
    float const px = float(point.x()), py = float(point.y());
    // The reach is 20 screen pixels at any zoom, which is 80 scene units at zoom 0.25.
    float const t = 20.0f / zoom();
    double const L = crop.left * s.width(), T = crop.top * s.height();
    double const R = L + crop.width * s.width(), B = T + crop.height * s.height();
    struct Corner
    {
        double x, y;
        CropHandle handle;
    };
    Corner const corners[] = {{L, T, CropHandle::TopLeft},
                              {R, T, CropHandle::TopRight},
                              {L, B, CropHandle::BottomLeft},
                              {R, B, CropHandle::BottomRight}};
    float best = 1e10f;
    CropHandle candidate = CropHandle::None;
    for (Corner const& c : corners)
    {
        float const dx = px - float(c.x), dy = py - float(c.y);
        float const d = dx * dx + dy * dy;
        if (d < best)
        {
            best = d;
            candidate = c.handle;
        }
    }
    // The distances are squared to spare the root, so the reach is squared too.
    if (candidate != CropHandle::None && best < t * t)
        return candidate;
    // An edge counts only between its ends, not along its extension.
    bool const withinY = T <= py && py <= B, withinX = L <= px && px <= R;
    if (withinY && std::fabs(px - L) < t)
        return CropHandle::Left;
    if (withinY && std::fabs(px - R) < t)
        return CropHandle::Right;
    if (withinX && std::fabs(py - T) < t)
        return CropHandle::Top;
    if (withinX && std::fabs(py - B) < t)
        return CropHandle::Bottom;
    return withinX && withinY ? CropHandle::Inside : CropHandle::None;
}

void InPreviewCropRectangle::SetValueWithKey(int key, QVariant value)
{
    double const v = std::clamp(value.toDouble(), 0.0, 1.0);
    if (key == keys::CropLeft)
    {
        // The width is corrected while the old left is still there, so the right edge stays: left
        // 0.2 and width 0.5 with a new left of 0.3 give width 0.4, right still 0.7.
        crop.width -= v - crop.left;
        crop.left = v;
    }
    else if (key == keys::CropTop)
    {
        crop.height -= v - crop.top;
        crop.top = v;
    }
    else if (key == keys::CropRight)
        crop.width = v - crop.left;
    else if (key == keys::CropBottom)
        crop.height = v - crop.top;
    // An undo, a loaded setting or a paste moves the frame without a drag.
    update();
}

void InPreviewCropRectangle::UpdateCursor(CropHandle handle)
{
    setCursor(CropCursors::For(handle));
    switch (handle)
    {
    case CropHandle::None:
        setToolTip(QString());
        break;
    case CropHandle::Inside:
        setToolTip(tr("Click to move the crop area. Double-click to toggle grid display."));
        break;
    default:
        setToolTip(tr("Click to adjust the size of the crop area"));
        break;
    }
}

void InPreviewCropRectangle::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    CropHandle const h = HitTest(event->pos());
    if (h == hoveredHandle || handLent)
        return;
    hoveredHandle = h;
    UpdateCursor(h);
    update();
}

void InPreviewCropRectangle::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    pressedHandle = HitTest(event->pos());
    if (pressedHandle != CropHandle::None && event->button() == Qt::LeftButton && !handLent)
    {
        // The view took the keys with the press; within it, the crop has them.
        QGraphicsItem::setFocus(Qt::MouseFocusReason);
        dragging = true;
        pressPos = event->pos();
        // Moves are measured from this copy and not from the previous event, so clamping and
        // rounding do not add up during a drag.
        pressRect = crop;
        return;
    }
    QGraphicsItem::clearFocus();
    // An ignored press goes on to whatever lies beneath, and this item gets no moves for it.
    event->ignore();
    dragging = false;
}

void InPreviewCropRectangle::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (!dragging)
        return;
    QRectF const s = sceneArea();
    double const pw = std::max(1.0, std::floor(s.width())), ph = std::max(1.0, std::floor(s.height()));
    double const z = zoom();
    // The mouse travel as a fraction of the image, the unit the crop is kept in.
    QPointF const d((event->pos().x() - pressPos.x()) / pw, (event->pos().y() - pressPos.y()) / ph);
    // The smallest side is a tenth of the image or 10 screen pixels, whichever is larger. For an
    // image 1000 wide that is 0.1 at zoom 1 and 0.2 at zoom 0.05.
    double const mw = std::max(0.1, (10.0 / z) / pw), mh = std::max(0.1, (10.0 / z) / ph);
    double left = crop.left, top = crop.top, right = crop.left + crop.width, bottom = crop.top + crop.height;
    // A crop already below the minimum is not forced to grow: left 0.4 and right 0.45 give a limit
    // of 0.45, not 0.5. The lines below do the same for the other edges.
    double const minRight = std::min(left + mw, right), minBottom = std::min(top + mh, bottom);
    double const maxLeft = std::max(right - mw, left), maxTop = std::max(bottom - mh, top);
    double const L0 = pressRect.left, T0 = pressRect.top, W0 = pressRect.width, H0 = pressRect.height;
    double const R0 = L0 + W0, B0 = T0 + H0;
    switch (pressedHandle)
    {
    case CropHandle::Inside:
    {
        // Pushes the frame back inside without resizing it: a start of -0.1 becomes 0, and 0.8
        // with size 0.5 becomes 0.5.
        auto pushed = [](double p, double size) { return p + std::max(0.0, -p) - std::max(0.0, p + size - 1.0); };
        crop.left = pushed(L0 + d.x(), W0);
        crop.top = pushed(T0 + d.y(), H0);
        crop.width = W0;
        crop.height = H0;
        prepareGeometryChange();
        update();
        // The size is unchanged, so the proportion steps below are not needed.
        return;
    }
    case CropHandle::TopLeft:
        left = LowClamp(L0 + d.x(), maxLeft);
        top = LowClamp(T0 + d.y(), maxTop);
        break;
    case CropHandle::TopRight:
        right = HighClamp(R0 + d.x(), minRight);
        top = LowClamp(T0 + d.y(), maxTop);
        break;
    case CropHandle::BottomLeft:
        left = LowClamp(L0 + d.x(), maxLeft);
        bottom = HighClamp(B0 + d.y(), minBottom);
        break;
    case CropHandle::BottomRight:
        right = HighClamp(R0 + d.x(), minRight);
        bottom = HighClamp(B0 + d.y(), minBottom);
        break;
    case CropHandle::Left:
        left = LowClamp(L0 + d.x(), maxLeft);
        break;
    case CropHandle::Top:
        top = LowClamp(T0 + d.y(), maxTop);
        break;
    case CropHandle::Right:
        right = HighClamp(R0 + d.x(), minRight);
        break;
    case CropHandle::Bottom:
        bottom = HighClamp(B0 + d.y(), minBottom);
        break;
    case CropHandle::None:
        return;
    }
    if (IsCorner(pressedHandle))
    {
        // The dragged corner runs along the press's diagonal.
        Vector2<double> from, to, dragged;
        switch (pressedHandle)
        {
        // Each line starts at the pressed corner and runs to the opposite one, which stays fixed.
        case CropHandle::TopLeft:
            from = {L0, T0}, to = {R0, B0}, dragged = {left, top};
            break;
        case CropHandle::TopRight:
            from = {R0, T0}, to = {L0, B0}, dragged = {right, top};
            break;
        case CropHandle::BottomLeft:
            from = {L0, B0}, to = {R0, T0}, dragged = {left, bottom};
            break;
        default:
            from = {R0, B0}, to = {L0, T0}, dragged = {right, bottom};
            break;
        }
        Line2<double> const line(from, to);
        double upper = 0, lower = 0;
        CropAspect::UnitSquareInterval(line, upper, lower);
        // The mouse position is projected onto the diagonal. With a pressed crop from 0.2 to 0.6
        // both ways, a top left dragged to (0.3, 0.2) lands on (0.25, 0.25), and the crop stays
        // square in fractions.
        double sAlong = line.ProjectedDistanceFromOrigin(dragged);
        // Held to the part of the diagonal inside the image, so neither coordinate leaves 0 to 1.
        sAlong = sAlong < lower ? lower : std::min(upper, sAlong);
        Vector2<double> const p = line.PointAlongLine(sAlong);
        if (pressedHandle == CropHandle::TopLeft || pressedHandle == CropHandle::BottomLeft)
            left = p.x;
        else
            right = p.x;
        if (pressedHandle == CropHandle::TopLeft || pressedHandle == CropHandle::TopRight)
            top = p.y;
        else
            bottom = p.y;
    }
    else
    {
        // The edge scales about the middle of the opposite edge.
        QVector<QPointF> saved, moved;
        // With the same pressed crop, pulling the right edge to 0.8 uses the anchor (0.2, 0.4).
        // The corners slide out to (0.8, 0.1) and (0.8, 0.7), so the height grows with the width
        // to 0.6.
        QPointF anchor;
        switch (pressedHandle)
        {
        case CropHandle::Left:
            saved = {QPointF(L0, T0), QPointF(L0, B0)}, moved = {QPointF(left, top), QPointF(left, bottom)};
            anchor = QPointF(R0, T0 + H0 / 2);
            break;
        case CropHandle::Right:
            saved = {QPointF(R0, T0), QPointF(R0, B0)}, moved = {QPointF(right, top), QPointF(right, bottom)};
            anchor = QPointF(L0, T0 + H0 / 2);
            break;
        case CropHandle::Top:
            saved = {QPointF(L0, T0), QPointF(R0, T0)}, moved = {QPointF(left, top), QPointF(right, top)};
            anchor = QPointF(L0 + W0 / 2, B0);
            break;
        default:
            saved = {QPointF(L0, B0), QPointF(R0, B0)}, moved = {QPointF(left, bottom), QPointF(right, bottom)};
            anchor = QPointF(L0 + W0 / 2, T0);
            break;
        }
        CropAspect::ConstrainEdgeToAspect(anchor, saved, moved);
        // The first point is the top or left end of the dragged edge, the second its bottom or
        // right end. Both share the dragged coordinate, so it is read from one of them; the
        // opposite edge is not touched.
        QPointF const n0 = moved[0], n1 = moved[1];
        switch (pressedHandle)
        {
        case CropHandle::Left:
            top = n0.y(), left = n1.x(), bottom = n1.y();
            break;
        case CropHandle::Right:
            top = n0.y(), right = n1.x(), bottom = n1.y();
            break;
        case CropHandle::Top:
            left = n0.x(), top = n1.y(), right = n1.x();
            break;
        default:
            left = n0.x(), right = n1.x(), bottom = n1.y();
            break;
        }
    }
    // Only the frame on screen follows the mouse; the new values are reported on release.
    crop = Fractions{left, top, right - left, bottom - top};
    prepareGeometryChange();
    update();
}

void InPreviewCropRectangle::emitEdges(std::initializer_list<int> edgeKeys)
{
    for (int key : edgeKeys)
    {
        // Right and bottom are not stored and are summed from the start and the size.
        double v = crop.left;
        if (key == keys::CropTop)
            v = crop.top;
        else if (key == keys::CropRight)
            v = crop.left + crop.width;
        else if (key == keys::CropBottom)
            v = crop.top + crop.height;
        emit ValueChanged(key, v);
    }
}

void InPreviewCropRectangle::mouseReleaseEvent(QGraphicsSceneMouseEvent*)
{
    // The second release of a double-click arrives with no drag open.
    if (!dragging)
        return;
    dragging = false;
    auto moved = [](float ax, float ay, float bx, float by) {
        float const dx = ax - bx, dy = ay - by;
        // Squared distance in fractions: a corner must move more than 0.001 to count. A shift of
        // 0.002 gives 0.000004 and does, one of 0.0005 does not, so a plain click adds no undo
        // step.
        return dx * dx + dy * dy > 1e-6f;
    };
    // The top left and bottom right corners together cover all four edges.
    bool const changed =
        moved(float(crop.left), float(crop.top), float(pressRect.left), float(pressRect.top)) ||
        moved(float(crop.left + crop.width), float(crop.top + crop.height), float(pressRect.left + pressRect.width),
              float(pressRect.top + pressRect.height));
    if (changed)
    {
        int const l = keys::CropLeft, t = keys::CropTop, r = keys::CropRight, b = keys::CropBottom;
        switch (pressedHandle)
        {
        case CropHandle::Inside:
            emitEdges({l, t, r, b});
            break;
        case CropHandle::TopLeft:
            // A dragged corner leaves the two opposite edges in place, so only its own two are
            // reported.
            emitEdges({l, t});
            break;
        case CropHandle::TopRight:
            emitEdges({r, t});
            break;
        case CropHandle::BottomLeft:
            emitEdges({l, b});
            break;
        case CropHandle::BottomRight:
            emitEdges({r, b});
            break;
        default:
            // An edge drag also moves the two neighbouring edges to keep the proportions.
            emitEdges({l, t, r, b});
            break;
        }
        if (pressedHandle != CropHandle::Inside)
            emit CropRectangleSizeChanged();
        // Comes after the values, once for the whole drag.
        emit AddUndoStep();
    }
    pressedHandle = CropHandle::None;
}

void InPreviewCropRectangle::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    if (HitTest(event->pos()) == CropHandle::None)
        return;
    // Switches between 0 and 1; the choice is stored and read again by the next crop item.
    grid = grid > 0 ? 0 : grid + 1;
    QSettings().setValue(GridSettingKey(), grid);
}

void InPreviewCropRectangle::FitCropToOutputSize(int width, int height, Vector2<int> const& imageSize,
                                                 Vector2<double> const& centre)
{
    // A size below 1 has no proportions to fit, and the crop stays.
    if (width < 1 || height < 1)
        return;
    CropBox const box = CentredCropBox(imageSize, Vector2<int>(width, height), centre);
    crop = Fractions{box.left, box.top, box.width, box.height};
    // All four edges are reported, but no undo step is requested here.
    emitEdges({keys::CropLeft, keys::CropTop, keys::CropRight, keys::CropBottom});
}

void InPreviewCropRectangle::paint(QPainter* painter, QStyleOptionGraphicsItem const*, QWidget*)
{
    QRectF const S = sceneArea();
    if (!scene() || S.x() <= -1 || S.y() <= -1 || S.isEmpty())
        return;
    float const z = zoom();
    double const sw = S.width(), sh = S.height();
    double const L = crop.left * sw, T = crop.top * sh;
    // One scene unit wider than the crop on each side, but cut to the image.
    QRectF const F = QRectF(L - 1, T - 1, crop.width * sw + 2, crop.height * sh + 2).intersected(S);

    painter->save();
    // Cancels the view's zoom, so the shading is laid out in whole screen pixels and its bands
    // meet without seams.
    painter->scale(1.0 / z, 1.0 / z);
    QRect const a = QRectF(S.x() * z, S.y() * z, S.width() * z, S.height() * z).toAlignedRect();
    QRect const b = QRectF(F.x() * z, F.y() * z, F.width() * z, F.height() * z).toAlignedRect();
    QBrush const shade(QColor(0, 0, 0, 128));
    auto fill = [&](int x0, int y0, int x1, int y1) {
        // A band is empty where the crop touches the image's border: with equal tops the first
        // band would end one pixel above its start.
        if (x1 >= x0 && y1 >= y0)
            painter->fillRect(QRect(QPoint(x0, y0), QPoint(x1, y1)), shade);
    };
    // The bands above and below take the full width and those at the sides only the crop's height,
    // so the translucent shade does not darken the corners twice.
    fill(a.left(), a.top(), a.right() + 1, b.top() - 1);
    fill(a.left(), b.bottom() + 1, a.right() + 1, a.bottom() + 1);
    fill(a.left(), b.top(), b.left(), b.bottom());
    fill(b.right(), b.top(), a.right() + 1, b.bottom());
    painter->restore();

    painter->setRenderHint(QPainter::Antialiasing, true);
    if (grid != 0)
    {
        // Lines at the thirds, the wide dark one first so that the thin light one stays visible on
        // bright and dark pictures.
        for (double f : {1.0 / 3.0, 2.0 / 3.0})
            for (QPen const* pen : {&gridShadowPen, &gridLightPen})
            {
                painter->setPen(*pen);
                painter->drawLine(QPointF(F.left(), F.y() + F.height() * f), QPointF(F.right(), F.y() + F.height() * f));
            }
        for (double f : {1.0 / 3.0, 2.0 / 3.0})
            for (QPen const* pen : {&gridShadowPen, &gridLightPen})
            {
                painter->setPen(*pen);
                painter->drawLine(QPointF(F.x() + F.width() * f, F.top()), QPointF(F.x() + F.width() * f, F.bottom()));
            }
    }
    bool const hot = hoveredHandle != CropHandle::None;
    painter->setBrush(Qt::NoBrush);
    // The black outline is wider than the frame drawn over it and shows as a dark rim.
    painter->setPen(outlinePen);
    painter->drawRect(F);
    painter->setPen(hot ? frameHoverPen : framePen);
    painter->drawRect(F);
    painter->setPen(hot ? handleHoverPen : handlePen);
    // Handle marks are 10 screen pixels long, but at most half a side so that marks from two
    // corners do not overlap. At zoom 0.5 that is 20 scene units, or 15 on a frame 30 wide.
    double const len = std::min({10.0 / z, F.width() / 2, F.height() / 2});
    // One screen pixel, by which the marks sit outside the frame.
    double const o = 1.0 / z;
    auto corner = [&](QPointF p, double sx, double sy) {
        painter->drawLine(p, p + QPointF(sx * len, 0));
        painter->drawLine(p, p + QPointF(0, sy * len));
    };
    // The signs turn both strokes from the corner towards the frame's other corners.
    corner(QPointF(F.left() - o, F.top() - o), 1, 1);
    corner(QPointF(F.right() + o, F.top() - o), -1, 1);
    corner(QPointF(F.left() - o, F.bottom() + o), 1, -1);
    corner(QPointF(F.right() + o, F.bottom() + o), -1, -1);
    double const my = F.center().y(), mx = F.center().x();
    // The marks at the middle of each edge have the same length, centred on it.
    painter->drawLine(QPointF(F.left() - o, my - len / 2), QPointF(F.left() - o, my + len / 2));
    painter->drawLine(QPointF(F.right() + o, my - len / 2), QPointF(F.right() + o, my + len / 2));
    painter->drawLine(QPointF(mx - len / 2, F.top() - o), QPointF(mx + len / 2, F.top() - o));
    painter->drawLine(QPointF(mx - len / 2, F.bottom() + o), QPointF(mx + len / 2, F.bottom() + o));
}

} // namespace amplon
