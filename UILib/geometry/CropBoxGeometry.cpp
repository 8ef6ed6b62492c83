/*
 * Converts between a crop value (four image fractions and an angle) and the turned pixel box it
 * stands for, and keeps no state of its own. Turning measures the box as a frame, builds a new
 * value from its centre, sides and the new angle, then shrinks that into the image. centredOn
 * slides the box back inside instead and leaves its size alone. Pixels run y down here, except for
 * the corners in centredOn, which have y up.
 */
#include "CropBoxGeometry.h"

#include "CroppedAndRotatedEdges.h"
#include "IntRect.h"

#include <QLineF>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

double radians(double degrees)
{
    return degrees * M_PI / 180.0;
}

} // namespace

// The stored corners are opposite ends of the box's diagonal, so projecting their difference onto
// the two side directions gives the sides: at angle 0 a difference of (600, 400) is width 600 and
// height 400. The centre comes from the exact fractions, not from the truncated corners.
CropFrame CropBoxGeometry::frameOf(const CropRotateValue& v, const QSizeF& image)
{
    const double W = image.width(), H = image.height();
    const double a = radians(v.angle);
    CropFrame f;
    f.centre = QPointF((v.left + v.right) / 2 * W, (v.top + v.bottom) / 2 * H);
    const QPointF p1(int(v.left * W), int(v.top * H));
    const QPointF p3(int(v.right * W), int(v.bottom * H));
    // The left side runs along (sin a, cos a), the bottom along (cos a, -sin a).
    const QPointF d = p3 - p1;
    f.height = std::fabs(d.x() * std::sin(a) + d.y() * std::cos(a));
    f.width = std::fabs(d.x() * std::cos(a) - d.y() * std::sin(a));
    return f;
}

CropFrame CropBoxGeometry::dragFrameOf(const CropRotateValue& v, const QSizeF& image)
{
    const double W = image.width(), H = image.height();
    const double a = radians(v.angle);
    CropFrame f;
    f.centre = QPointF((v.left + v.right) / 2 * W, (v.top + v.bottom) / 2 * H);
    const QPointF d((v.right - v.left) * W, (v.bottom - v.top) * H);
    f.height = std::fabs(d.x() * std::sin(a) + d.y() * std::cos(a));
    f.width = std::fabs(d.x() * std::cos(a) - d.y() * std::sin(a));
    f.start = v;
    return f;
}

bool CropBoxGeometry::turn(CropRotateValue& current, double value, bool dragging, const CropFrame* saved,
                           const QSizeF& image)
{
    // Without a pixel size there is no box to turn; the value stays as it
    // was rather than filling with numbers that are none.
    if (float(value) == float(current.angle) || !std::isfinite(value) || image.isEmpty())
        return false;
    // During a drag each turn starts from the frame of the press, so the shrinking that
    // fitInsideImage did at one angle does not carry over to the next.
    const CropFrame f = dragging && saved ? *saved : frameOf(current, image);
    double a = std::clamp(value, -45.0, 45.0);
    if (!dragging && std::fabs(a - current.angle) >= 80)
        a = current.angle;
    // Back at the angle the drag began with: the box it began with, to the
    // last digit, so that a turn and back changes nothing.
    if (dragging && saved && saved->start.isSet && float(a) == float(saved->start.angle)) {
        current = saved->start;
        return true;
    }
    current = CropRotateValue::fromBox(f.centre.x(), f.centre.y(), f.width, f.height, a, image.width(),
                                       image.height());
    fitInsideImage(current, image);
    return true;
}

void CropBoxGeometry::fitInsideImage(CropRotateValue& v, const QSizeF& image)
{
    const double W = image.width(), H = image.height();
    if (W <= 0 || H <= 0)
        return;
    const QPointF tl(v.left * W, v.top * H), br(v.right * W, v.bottom * H);
    const QPointF m = (tl + br) / 2;
    const double a = radians(v.angle);
    const QPointF d = br - tl;
    const double w = d.x() * std::cos(a) - d.y() * std::sin(a);
    const QPointF across(w * std::cos(a), -w * std::sin(a));
    const QPointF corners[4] = {tl, tl + across, br, br - across};
    double f = std::numeric_limits<double>::max();
    bool outside = false;
    for (const QPointF& c : corners) {
        if (c.x() >= 0 && c.x() < W && c.y() >= 0 && c.y() < H)
            continue;
        outside = true;
        const QPointF s = c - m;
        // Where the ray from the centre meets the border lines x = 0, x = W,
        // y = 0 and y = H, as a fraction of the way to the corner.
        const double fractions[4] = {s.x() != 0 ? -m.x() / s.x() : -1, s.x() != 0 ? (W - m.x()) / s.x() : -1,
                                     s.y() != 0 ? -m.y() / s.y() : -1, s.y() != 0 ? (H - m.y()) / s.y() : -1};
        // Negative fractions are borders behind the centre, and -1 also marks a ray parallel to
        // that border. The smallest fraction left over all outside corners wins, so that the worst
        // corner fits too.
        for (double q : fractions)
            if (q > 0.01 && q < f)
                f = q;
    }
    if (!outside || f == std::numeric_limits<double>::max())
        return;
    const QPointF ntl = m + (tl - m) * f, nbr = m + (br - m) * f;
    v.left = ntl.x() / W;
    v.top = ntl.y() / H;
    v.right = nbr.x() / W;
    v.bottom = nbr.y() / H;
}

CropRotateValue CropBoxGeometry::centredOn(const CropRotateValue& value, const QPointF& centre, const QSize& pixels)
{
    if (pixels.width() <= 0 || pixels.height() <= 0)
        return value;
    CropRotateValue v = value;
    const double dx = centre.x() - (v.left + v.right) / 2;
    const double dy = centre.y() - (v.top + v.bottom) / 2;
    v.left += dx;
    v.right += dx;
    v.top += dy;
    v.bottom += dy;
    const double w = pixels.width(), h = pixels.height();
    const CroppedAndRotatedEdges e = v.parameters().getCroppedAndRotatedEdges(IntRect(0, 0, pixels.width(), pixels.height()));
    // The crop plane's y grows upward from the image's top side.
    const Vector2<float> corners[4] = {e.top.line.PointAlongLine(e.top.tMin), e.top.line.PointAlongLine(e.top.tMax),
                                       e.bottom.line.PointAlongLine(e.bottom.tMin),
                                       e.bottom.line.PointAlongLine(e.bottom.tMax)};
    double minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vector2<float>& c : corners) {
        minX = std::min(minX, double(c.x));
        maxX = std::max(maxX, double(c.x));
        minY = std::min(minY, double(c.y));
        maxY = std::max(maxY, double(c.y));
    }
    // The extremes are measured once, after the move to the new centre, and each overhang shifts
    // both stored corners alike. With h 800 and minY -850 the box goes up by 50 / 800 = 0.0625.
    if (maxY > 0) {
        v.top += maxY / h;
        v.bottom += maxY / h;
    }
    if (minY < -h) {
        v.top -= (-minY - h) / h;
        v.bottom -= (-minY - h) / h;
    }
    if (minX < 0) {
        v.left += -minX / w;
        v.right += -minX / w;
    }
    if (maxX > w) {
        v.left -= (maxX - w) / w;
        v.right -= (maxX - w) / w;
    }
    return v;
}

// A line has no direction, so angles 180 degrees apart count as the same. For sums from -360 to
// 360 the result lies in -45..45: a sum of 30 stays 30, 80 gives -10, 170 gives -10, and -20 goes
// through 340 and 160 back to -20.
double CropBoxGeometry::levelAngle(double currentAngle, double lineAngle)
{
    double g = currentAngle + lineAngle;
    if (g < 0)
        g += 360;
    if (g > 180)
        g -= 180;
    if (g <= 45)
        return g;
    if (g >= 135)
        return g - 180;
    return g - 90;
}
