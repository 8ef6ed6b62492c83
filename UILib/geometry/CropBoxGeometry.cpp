#include "CropBoxGeometry.h"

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

bool CropBoxGeometry::turn(CropRotateValue& current, double value, bool dragging, const CropFrame* saved,
                           const QSizeF& image)
{
    if (float(value) == float(current.angle) || !std::isfinite(value))
        return false;
    const CropFrame f = dragging && saved ? *saved : frameOf(current, image);
    double a = std::clamp(value, -45.0, 45.0);
    if (!dragging && std::fabs(a - current.angle) >= 80)
        a = current.angle;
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
