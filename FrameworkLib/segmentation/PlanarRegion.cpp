/*
 * Handles a straight band with soft edges, built on the radial region's fields and its conversions
 * between pixels, diagonals and the region's turned frame. In that frame the centre line is the x
 * axis and the edges lie at (1 + feather) times the width from it, on both sides or on the
 * negative y side alone. hitTest turns a point into a handle code; once that code is stored in
 * dragHandle, drag reads it and works out the new state from the state at the press. Drawing
 * builds the band in the local frame and maps it to the image last.
 */
#include "PlanarRegion.h"

#include <QJsonValue>
#include <QTransform>

#include <cmath>

namespace {
constexpr float kPi = 3.141592654f;

// The corners are in the local frame; the caller still has to turn and move them with frame.
QPolygonF bandBetween(double halfLength, double top, double bottom)
{
    return QPolygonF(QRectF(QPointF(-halfLength, top), QPointF(halfLength, bottom)));
}
} // namespace

PlanarRegion::PlanarRegion()
{
    reset();
}

PlanarRegion::~PlanarRegion() = default;

QString PlanarRegion::toString() const
{
    return QLatin1Char('"') + textItems(kind).join(QLatin1Char(' ')) + QLatin1Char('"');
}

// Leaves kind alone, so a half planar region stays one. Reading text relies on this, as
// parseFields resets after kind has been set.
void PlanarRegion::reset()
{
    RadialRegion::reset();
    radiusX = bandHalfLength;
    radiusY = 0.1f;
    angle = 0.0f;
    feather = 1.0f;
}

void PlanarRegion::validate()
{
    RadialRegion::validate();
    if (kind != PlanarKind && kind != HalfPlanarKind)
        kind = PlanarKind;
    // Overrides whatever half-length was read, so that a stored band cannot end inside an image.
    radiusX = bandHalfLength;
}

void PlanarRegion::fromJsonValue(const QJsonValue &value)
{
    if (!value.isString())
        return;
    const QStringList items = value.toString().split(QLatin1Char(' '), Qt::KeepEmptyParts);
    // Eight items are the kind, the erasing flag and the six numbers. Shorter text, or a kind that
    // is not planar, leaves the region unchanged.
    if (items.size() < 8)
        return;
    const int stored = items.first().toInt();
    if (stored != PlanarKind && stored != HalfPlanarKind)
        return;
    kind = stored;
    readItems(items);
}

// Returns 1 for the centre marker of an inactive region; for the active one 4 is an edge, 5 the
// centre, 3 the centre line, 2 the band and 0 nothing. The tests run in that order, so an edge
// wins where the zones overlap.
int PlanarRegion::hitTest(const QPointF &pos, bool active, const IntRect &image, float scale) const
{
    if (isShowOriginalActive())
        return 0;
    const QPointF local = toLocal(pos, image);
    const float tol = pickTolerance(scale);
    const float distance = std::hypot(float(local.x()), float(local.y()));
    if (!active)
        return distance < tol ? 1 : 0;
    // Signed distance from the centre line. With a diagonal of 1000, width 0.1 and feather 1, w is
    // 200; at a tolerance of 20, m = -190 answers 4. At m = 190 a planar region answers 4 as well,
    // a half planar one 0.
    const float m = float(local.y());
    const float w = diagonal(image) * width() * (1.0f + feather);
    if (tol > std::abs(-m - w))
        return 4;
    if (kind == PlanarKind && tol > std::abs(m - w))
        return 4;
    if (tol > distance)
        return 5;
    if (tol > std::abs(m))
        return 3;
    if (kind == PlanarKind)
        return w > std::abs(m) ? 2 : 0;
    return m < 0 && w > std::abs(m) ? 2 : 0;
}

void PlanarRegion::drag(const QPointF &pos, int modifiers, const QPointF &pressPos, const SingleRegion &startState,
    const IntRect &image)
{
    const auto *start = dynamic_cast<const RadialRegion *>(&startState);
    if (!start || dragHandle < 2 || dragHandle > 5)
        return;
    const bool shift = (modifiers & Qt::ShiftModifier) != 0;
    if (dragHandle == 2 || dragHandle == 5) {
        // Measured from the start state rather than the last position, so the steps of one drag do
        // not add up errors.
        m_center = start->center() + moveOf(pos, pressPos, diagonalDouble(image), shift);
        return;
    }
    const QPointF cur = normalized(pos, image);
    const QPointF press = normalized(pressPos, image);
    if (dragHandle == 3) {
        // Adds the angle swept since the press, so the band does not jump to the cursor when the
        // drag begins.
        float a = start->angle + float(regionAngleOf(cur)) - float(regionAngleOf(press));
        if (shift)
            a = roundedAngle(a);
        angle = a;
        return;
    }
    const QPointF normal = QTransform().rotateRadians(angle).map(QPointF(0, 1));
    const float nx = float(normal.x());
    const float ny = float(normal.y());
    // Compares the cursor's distance from the centre line with that of the press, both along the
    // band's normal. Pressed 200 pixels away and dragged to 300, the ratio is 1.5 and a width of
    // 0.1 becomes 0.15.
    const float ratio = (float(cur.x()) * nx + float(cur.y()) * ny) / (float(press.x()) * nx + float(press.y()) * ny);
    // A press on the centre line gives no ratio to follow.
    if (!std::isfinite(ratio))
        return;
    radiusY = std::max(0.001f, std::abs(start->radiusY * ratio));
    // A half band has its edge on one side, so crossing the centre line turns it by half a circle.
    // Comparing with the start angle makes the turn happen once and undoes it when the cursor
    // comes back.
    if (kind == HalfPlanarKind) {
        const bool flipped = std::abs(angle - start->angle) > 1e-7f;
        if (ratio < 0 && !flipped)
            angle += kPi;
        else if (ratio >= 0 && flipped)
            angle -= kPi;
    }
}

// The paths and handles must come in empty, because the mapping also moves whatever they already
// hold. The inner path is the centre line, left out for a feather above 1.
void PlanarRegion::buildPaths(QPainterPath &inner, QPainterPath &outer, QPolygonF &handles, QPointF &centerOut,
    const IntRect &image, float sizeFactor) const
{
    centerOut = centerInImage(image);
    const float d = diagonal(image);
    const double lh = double(halfLength() * d * sizeFactor);
    const double w = double(d * width() * sizeFactor);
    const QTransform t = frame(image);
    if (1.0f - feather >= 0) {
        inner.moveTo(lh, 0);
        inner.lineTo(-lh, 0);
        inner = t.map(inner);
    }
    const double h = (1.0 + double(feather)) * w;
    if (kind == PlanarKind) {
        outer.moveTo(lh, h);
        outer.lineTo(-lh, h);
    }
    outer.moveTo(lh, -h);
    outer.lineTo(-lh, -h);
    outer = t.map(outer);
    handles << QPointF(0, 0);
    handles = t.map(handles);
}

void PlanarRegion::addShape(bool active, const IntRect &image, QPainterPath &path, bool withHandles,
    bool centerHandleVisible) const
{
    const QPointF c = centerInImage(image);
    if (!active) {
        // An inactive region offers just a square of 100 pixels about its centre.
        path.addRect(QRectF(c.x() - 50, c.y() - 50, 100, 100));
        return;
    }
    const float d = diagonal(image);
    const double lh = double(halfLength() * d);
    const double h = double(d * width() * (1.0f + feather));
    QList<QPolygonF> bands;
    if (kind == PlanarKind) {
        // With the centre marker visible, strips reaching 50 pixels either side of the edges and
        // the centre line replace the full band.
        if (withHandles && centerHandleVisible)
            bands << bandBetween(lh, -h - 50, -h + 50) << bandBetween(lh, -50, 50) << bandBetween(lh, h - 50, h + 50);
        else
            bands << bandBetween(lh, -h, h);
    } else if (withHandles && centerHandleVisible) {
        bands << bandBetween(lh, -h - 50, -h + 50) << bandBetween(lh, -50, 50);
    } else if (withHandles) {
        bands << bandBetween(lh, -h - 50, 50);
    } else {
        // The half band's effect covers the whole side it faces.
        bands << bandBetween(lh, -h, double((1.0f + feather) * d * (width() + 1.0f)));
    }
    const QTransform t = frame(image);
    for (const QPolygonF &band : qAsConst(bands)) {
        path.addPolygon(t.map(band));
        path.closeSubpath();
    }
}
