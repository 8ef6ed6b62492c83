/*
 * Works out what the pointer is over in the transform overlay and how far a drag may take the
 * crop, the perspective quad or the rotation. RotationHold alone keeps state between calls; the
 * rest computes from its arguments. cropRectOn sets the sign convention for offsets, which
 * constrainCropOffset follows when it converts to a crop centre and back. Both it and
 * clampToPolygon rely on nearestOnOutline, which needs closed polygons.
 */
#include "TransformGeometry.h"

#include "CoordinatePolygon.h"
#include "TransformParameters.h"
#include "TransformZone.h"
#include "Transformer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

double RotationHold::follow(double r, double before)
{
    // While held, the answer stays at value until r leaves the span between value and limit, on
    // either side. From 44 to 46 the hold starts at 45 with limit 50: 48 still gives 45, while 51
    // or 44 ends it and is returned as is.
    if (held) {
        if (r >= std::min(value, limit) && r <= std::max(value, limit))
            return value;
        clear();
        return r;
    }
    const double b = std::fabs(before);
    const double a = std::fabs(r);
    // A move that jumps past the 5 degree span, say from 44 to 52, is not caught. A before of
    // exactly 45 matches neither case, so a rotation resting on the stop can leave it at once.
    if ((b < 45 && a >= 45 && a < 50) || (b > 45 && a > 40 && a <= 45)) {
        held = true;
        value = r < 0 ? -45 : 45;
        // The limit lies in the direction of travel: -44 to -46 gives value -45 and limit -50, the
        // way back from -46 to -44 gives limit -40.
        limit = r > before ? value + 5 : value - 5;
        return value;
    }
    return r;
}

bool TransformGeometry::fuzzyEqual(double a, double b)
{
    // The relative test below would demand exact equality against 0, since the smaller magnitude
    // is then 0.
    if (a == 0 || b == 0)
        return std::fabs(a - b) <= 1e-12;
    return std::fabs(a - b) * 1e12 <= std::min(std::fabs(a), std::fabs(b));
}

bool TransformGeometry::fuzzyEqual(const QPointF& a, const QPointF& b)
{
    return fuzzyEqual(a.x(), b.x()) && fuzzyEqual(a.y(), b.y());
}

int TransformGeometry::rnd(double v)
{
    // The sign is taken off before the floor, so -2.5 becomes -3 just as 2.5 becomes 3.
    return int(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

double TransformGeometry::distanceToSegment(const QPointF& p, const QLineF& segment, QPointF* foot, bool* within)
{
    const QPointF d = segment.p2() - segment.p1();
    const double length2 = d.x() * d.x() + d.y() * d.y();
    double t = 0;
    // t is the foot's place along the segment, 0 at p1 and 1 at p2. For (12, 4) and a segment from
    // (0, 0) to (10, 0) it is 1.2: the foot is (12, 0), the distance 4, and within is false. A
    // segment of no length keeps t at 0, which measures to p1.
    if (length2 > 0)
        t = ((p.x() - segment.x1()) * d.x() + (p.y() - segment.y1()) * d.y()) / length2;
    const QPointF f = segment.p1() + d * t;
    if (foot)
        *foot = f;
    if (within)
        *within = length2 > 0 && t >= 0 && t <= 1;
    return QLineF(p, f).length();
}

int TransformGeometry::zoneAt(const ZoneContext& c, const QPointF& point)
{
    // The order of the tests is the precedence of the modes: panning hides all others, and an
    // armed tool claims every position.
    if (c.panning)
        return ZonePan;
    if (c.levelArmed)
        return ZoneLevel;
    if (c.drawCropArmed)
        return ZoneDrawCrop;
    if (c.quadEditing) {
        const QPolygonF& q = c.quad;
        if (q.size() != 5 || !fuzzyEqual(q.first(), q.last()))
            return ZoneNone;
        // Corners come before edges, so a corner wins where both match. Index i gives corner zones
        // 2, 4, 6, 8 and edge zones 3, 5, 7, 9, which ties the quad's point order to the
        // TransformZone values.
        for (int i = 0; i < 4; ++i)
            if (QRectF(q[i] - QPointF(11, 11), QSizeF(23, 23)).contains(point))
                return ZoneTopLeft + 2 * i;
        for (int i = 0; i < 4; ++i)
            if (TransformParameters::bandAroundLine(QLineF(q[i], q[i + 1]), 22).containsPoint(point, Qt::OddEvenFill))
                return ZoneTop + 2 * i;
        return q.containsPoint(point, Qt::OddEvenFill) ? ZoneInside : ZoneNone;
    }
    const QRectF& f = c.cropFrame;
    const double x = f.x(), y = f.y(), w = f.width(), h = f.height();
    if (QRectF(x + 11, y + 11, w - 22, h - 22).contains(point))
        return ZoneInside;
    // With cropping off the handles are skipped, and a point outside the inner rectangle goes on
    // to the rotation sectors.
    if (c.cropEnabled && QRectF(x - 11, y - 11, w + 22, h + 22).contains(point)) {
        if (QRectF(x - 11, y - 11, 23, 23).contains(point))
            return ZoneTopLeft;
        if (QRectF(x + w - 11, y - 11, 23, 23).contains(point))
            return ZoneTopRight;
        if (QRectF(x + w - 11, y + h - 11, 23, 23).contains(point))
            return ZoneBottomRight;
        if (QRectF(x - 11, y + h - 11, 23, 23).contains(point))
            return ZoneBottomLeft;
        if (QRectF(x - 11, y - 11, w + 22, 22).contains(point))
            return ZoneTop;
        if (QRectF(x - 11, y - 11, 22, h + 22).contains(point))
            return ZoneLeft;
        if (QRectF(x + w - 11, y - 11, 22, h + 22).contains(point))
            return ZoneRight;
        // Reached by elimination: the point is in the outer rectangle, but in neither the inner
        // one nor any other handle.
        return ZoneBottom;
    }
    // QLineF angles run counterclockwise from east, and each sector is 45 degrees wide around its
    // direction: 30 is past 22.5 but below 67.5, so north-east. From 337.5 up no sector matches,
    // and the last return closes the circle at east.
    const double a = QLineF(c.imageRect.center(), point).angle();
    static const int sectors[] = {ZoneRotateEast, ZoneRotateNorthEast, ZoneRotateNorth, ZoneRotateNorthWest,
                                  ZoneRotateWest, ZoneRotateSouthWest, ZoneRotateSouth, ZoneRotateSouthEast};
    for (int i = 0; i < 8; ++i)
        if (a < 22.5 + 45 * i)
            return sectors[i];
    return ZoneRotateEast;
}

QRectF TransformGeometry::cropRectOn(const TransformParameters& params, int o, const QSize& imageSize,
                                     const QRectF& rect)
{
    QRectF r = rect;
    const QSize a = params.adjustedSize(o);
    if (a.width() >= 0 && a.height() >= 0 && imageSize.width() > 0 && imageSize.height() > 0) {
        // Half the size difference, carried over to rect's scale. An adjusted width of 500 for an
        // image of 1000 on a rect 200 wide gives -50, so each side moves in by 50 and the crop is
        // 100 wide.
        const double gx = (a.width() - imageSize.width()) / double(imageSize.width()) * rect.width() / 2;
        const double gy = (a.height() - imageSize.height()) / double(imageSize.height()) * rect.height() / 2;
        r.adjust(-gx, -gy, gx, gy);
    }
    const QPointF off = params.offset(o);
    return r.translated(-off.x() * rect.width() / 2, -off.y() * rect.height() / 2);
}

namespace {

// The nearest point of the polygon's outline: edge feet first, then a
// strictly nearer vertex. False when nothing qualifies.
bool nearestOnOutline(const QPolygonF& polygon, const QPointF& point, QPointF& best)
{
    bool found = false;
    double bestDistance = 0;
    for (int i = 0; i + 1 < polygon.size(); ++i) {
        QPointF foot;
        bool within = false;
        const double d = TransformGeometry::distanceToSegment(point, QLineF(polygon[i], polygon[i + 1]), &foot, &within);
        // A foot beyond the segment's ends is not on the outline; the vertex pass below covers
        // points for which an edge has no foot.
        if (within && (!found || d < bestDistance)) {
            found = true;
            bestDistance = d;
            best = foot;
        }
    }
    for (const QPointF& p : polygon) {
        const double d = QLineF(point, p).length();
        if (!found || d < bestDistance) {
            found = true;
            bestDistance = d;
            best = p;
        }
    }
    return found;
}

QPolygonF rectPolygon(const QRectF& r)
{
    return QPolygonF({r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft(), r.topLeft()});
}

} // namespace

void TransformGeometry::clampToPolygon(const QPolygonF& polygon, QPointF& point)
{
    if (polygon.containsPoint(point, Qt::OddEvenFill))
        return;
    QPointF best;
    if (nearestOnOutline(polygon, point, best))
        point = best;
}

void TransformGeometry::clampQuadCorner(const QPolygonF& quad, int k, const QRectF& ir, QPointF& point)
{
    // The quad here is open, with 4 points, unlike the closed 5 that zoneAt expects.
    if (quad.size() != 4 || k < 0 || k > 3)
        return;
    QPointF q[4];
    for (int i = 0; i < 4; ++i)
        q[i] = CoordinatePolygon::fromNormalized(ir, quad[i]);
    const double x = ir.x(), y = ir.y(), w = ir.width(), h = ir.height();
    QPolygonF region;
    switch (k) {
    case 0:
        // The edge from q[1] to q[3] is the line the corner may not cross; the other edges follow
        // the image's border and the neighbours' positions. With the image at 0..100 and
        // neighbours at (90, 10) and (10, 90), a drag to (80, 80) ends at (50, 50).
        region = QPolygonF({QPointF(x, y), QPointF(q[1].x(), y), q[1], q[3], QPointF(x, q[3].y())});
        break;
    case 1:
        region = QPolygonF({QPointF(x + w, y), QPointF(q[0].x(), y), q[0], q[2], QPointF(x + w, q[2].y())});
        break;
    case 2:
        region = QPolygonF({QPointF(x + w, y + h), QPointF(q[3].x(), y + h), q[3], q[1], QPointF(x + w, q[1].y())});
        break;
    default:
        region = QPolygonF({QPointF(x, y + h), QPointF(x, q[0].y()), q[0], q[2], QPointF(q[2].x(), y + h)});
        break;
    }
    // Closed, because nearestOnOutline looks only at edges between consecutive points.
    region.append(region.first());
    clampToPolygon(region, point);
}

bool TransformGeometry::constrainCropOffset(const TransformParameters& display, const TransformParameters& current,
                                            const Transformer& transformer, int o, const QSize& size,
                                            QPointF& offset)
{
    const double W = size.width(), H = size.height();
    if (W <= 0 || H <= 0)
        return false;
    const QRectF whole(0, 0, W, H);
    const QRectF crop = cropRectOn(current, o, size, whole);
    const QPointF corners[4] = {crop.topLeft(), crop.topRight(), crop.bottomRight(), crop.bottomLeft()};
    QPolygonF region;
    // The region holds the allowed crop centres: a corner stays in the outline when the centre
    // lies in the outline shifted by centre minus corner, so the shifted copies are intersected.
    // While nothing is left, the source rectangle grows by one pixel on each side.
    for (int k = 0; k < 10 && region.isEmpty(); ++k) {
        const QPolygonF outline = transformer.mapPolygon(display, o, size, rectPolygon(QRectF(-k, -k, W + 2 * k, H + 2 * k)));
        region = outline;
        for (const QPointF& corner : corners)
            region = region.intersected(outline.translated(crop.center() - corner));
    }
    if (region.isEmpty())
        return false;
    // The crop moves against its offset, as in cropRectOn, hence the negation here and again when
    // the result is stored.
    const QPointF wanted = CoordinatePolygon::fromNormalized(whole, -offset);
    if (region.containsPoint(wanted, Qt::OddEvenFill))
        return true;
    QPointF best;
    if (!nearestOnOutline(region, wanted, best))
        return false;
    offset = -CoordinatePolygon::toNormalized(whole, best);
    return true;
}

double TransformGeometry::levelCorrection(double a)
{
    // Subtracts the nearest multiple of 90, so the direction of drawing does not matter: 10 and
    // 190 both give 10, and 350 gives -10. For angles from 0 up to 360 the result runs from -45 to
    // just under 45.
    if (a < 45)
        return a;
    if (a < 135)
        return a - 90;
    if (a < 225)
        return a - 180;
    if (a < 315)
        return a - 270;
    return a - 360;
}

QSize TransformGeometry::sizeForRatio(const QSize& current, QSize ratio, const QSize& bound)
{
    if (ratio.width() <= 0 || ratio.height() <= 0 || current.isEmpty())
        return current;
    const int co = TransformParameters::aspectOrientation(current);
    const int ro = TransformParameters::aspectOrientation(ratio);
    if (co && ro && co != ro)
        ratio.transpose();
    // Width squared is area times ratio. 1600 x 900 at 4:3 gives 1920000, so a width of 1386; the
    // height comes from that rounded width, 1039.5, and becomes 1040.
    const double area = double(std::int64_t(current.width()) * current.height()) * ratio.width() / ratio.height();
    const int w = rnd(std::sqrt(area));
    const int h = rnd(double(w) * ratio.height() / ratio.width());
    QSize s(w, h);
    if (!bound.isEmpty() && (w > bound.width() || h > bound.height()))
        s = s.scaled(bound, Qt::KeepAspectRatio);
    return s;
}

QRectF TransformGeometry::drawnCropRect(const QPointF& press, const QPointF& current, const QSize& aspect,
                                        const QSize& imageSize, const QRectF& rect)
{
    if (aspect.width() < 0 || aspect.height() < 0) {
        QRectF spanned = QRectF(press, current).normalized();
        spanned.setWidth(std::min(spanned.width(), rect.width()));
        spanned.setHeight(std::min(spanned.height(), rect.height()));
        return spanned;
    }
    const QSize ratio = aspect.width() != 0 && aspect.height() != 0 ? aspect : imageSize;
    const double x = ratio.width(), y = ratio.height();
    constexpr double kDegrees = 57.29577951;
    // The diagonals of an x:y rectangle, landscape and portrait.
    const double candidates[8] = {std::atan2(y, x),  std::atan2(-y, x), std::atan2(y, -x), std::atan2(-y, -x),
                                  std::atan2(x, y),  std::atan2(-x, y), std::atan2(x, -y), std::atan2(-x, -y)};
    const QLineF drag(press, current);
    QLineF chosen;
    double nearest = 0;
    for (int i = 0; i < 8; ++i) {
        QLineF turned = drag;
        // Turning keeps the drag's length. For 4:3, a drag of length 50 at 30 degrees turns to
        // about 36.87 and spans 40 x 30.
        turned.setAngle(candidates[i] * kDegrees);
        // From the angles themselves, so that a drag exactly between two
        // diagonals finds them equally far.
        double distance = std::fmod(std::abs(candidates[i] * kDegrees - drag.angle()), 360.0);
        // Takes the shorter way round: 350 against 36.87 is 313.13 apart, which becomes 46.87.
        if (distance > 180)
            distance = 360 - distance;
        if (i == 0 || distance < nearest) {
            chosen = turned;
            nearest = distance;
        }
    }
    QRectF spanned = QRectF(press, chosen.p2()).normalized();
    if (spanned.width() <= rect.width() && spanned.height() <= rect.height())
        return spanned;
    const QSizeF fitted = spanned.size().scaled(rect.size(), Qt::KeepAspectRatio);
    // The corner at the press stays where it is.
    if (fuzzyEqual(press, spanned.topRight()))
        return QRectF(QPointF(press.x() - fitted.width(), press.y()), fitted);
    // normalized() loses the drag's direction, so the press is matched against the corners to see
    // which one must stay. After a drag up and to the right it is the bottom left, and the fitted
    // rectangle extends upwards from it.
    if (fuzzyEqual(press, spanned.bottomLeft()))
        return QRectF(QPointF(press.x(), press.y() - fitted.height()), fitted);
    if (fuzzyEqual(press, spanned.bottomRight()))
        return QRectF(press - QPointF(fitted.width(), fitted.height()), fitted);
    return QRectF(press, fitted);
}
