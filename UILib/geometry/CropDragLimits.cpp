/*
 * Limits a crop drag and turns the pointer's displacement into a new crop value. compute works on
 * the edges as they stand at the press and leaves either a min/max box or a set of half-planes;
 * step clips the displacement against whichever it finds, turns it into image axes and moves or
 * scales the crop. step starts from the press value and the whole displacement, so nothing adds up
 * between calls. It needs the same zone, edges, angle and locked state that compute was given.
 * Crop points have y up, displacements y down.
 */
#include "CropDragLimits.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using V = Vector2<float>;

constexpr float kDegrees = float(M_PI / 180.0);

V pointAt(const CropEdge& e, float t)
{
    return e.line.PointAlongLine(t);
}

V rotate(const V& p, float degrees)
{
    const float c = std::cos(degrees * kDegrees), s = std::sin(degrees * kDegrees);
    return V(p.x * c - p.y * s, p.x * s + p.y * c);
}

// Half-planes for bounds on x or y: the allowed side is where
// DistanceFromLeftSideScreen is 0 or more.
Line2<float> xAtLeast(float c) { return Line2<float>(V(c, 0), V(0, 1), true); }
Line2<float> xAtMost(float c) { return Line2<float>(V(c, 0), V(0, -1), true); }
Line2<float> yAtLeast(float c) { return Line2<float>(V(0, c), V(-1, 0), true); }
Line2<float> yAtMost(float c) { return Line2<float>(V(0, c), V(1, 0), true); }
// A half-plane with a border at any angle, for an image edge that looks tilted from the crop's own
// axes. The direction decides the allowed side, as in the four above.
Line2<float> own(const V& p, float degrees) { return Line2<float>(p, degrees * kDegrees); }

struct Frame
{
    V tl, tr, bl, br;
    float wc = 0, hc = 0;
    Line2<float> top, bottom, left, right;
};

Frame frameOf(const CroppedAndRotatedEdges& e)
{
    Frame f;
    f.tl = pointAt(e.top, e.top.tMin);
    f.tr = pointAt(e.top, e.top.tMax);
    f.bl = pointAt(e.bottom, e.bottom.tMin);
    f.br = pointAt(e.bottom, e.bottom.tMax);
    f.wc = e.top.tMax - e.top.tMin;
    f.hc = e.left.tMax - e.left.tMin;
    f.top = e.top.line;
    f.bottom = e.bottom.line;
    f.left = e.left.line;
    f.right = e.right.line;
    return f;
}

enum ImageEdge { EdgeTop, EdgeBottom, EdgeRight, EdgeLeft };

Line2<float> imageEdge(ImageEdge which, int W, int H)
{
    switch (which) {
    case EdgeTop:
        return Line2<float>(V(0, 0), V(float(W), 0));
    case EdgeBottom:
        return Line2<float>(V(0, float(-H)), V(float(W), float(-H)));
    case EdgeRight:
        return Line2<float>(V(float(W), 0), V(float(W), float(-H)));
    default:
        return Line2<float>(V(0, 0), V(0, float(-H)));
    }
}

// From p along the side's line (through p) to the image edge's line.
float dist(const V& p, const Line2<float>& side, ImageEdge edge, int W, int H)
{
    // The distance carries no sign, so the caller has to pick the image edge that the corner runs
    // into. A side parallel to the edge gives the largest float, which drops out when std::min
    // compares it with the other corner's distance.
    const Line2<float> through(p, side.Direction(), true);
    V hit;
    if (through.Intersection(imageEdge(edge, W, H), hit) != 0)
        return std::numeric_limits<float>::max();
    const V d = hit - p;
    return std::sqrt(d.x * d.x + d.y * d.y);
}

float cosOrGuard(float degrees)
{
    // The angle stays within +-45 degrees; never divide by a vanishing cosine.
    const float c = std::cos(degrees * kDegrees);
    return std::fabs(c) < 1e-6f ? (c < 0 ? -1e-6f : 1e-6f) : c;
}

V lineMeet(const V& p, const V& direction, const Line2<float>& other)
{
    V hit = p;
    Line2<float>(p, direction, true).Intersection(other, hit);
    return hit;
}

} // namespace

EdgeSegment::EdgeSegment(const V& a, const V& b) : line(a, b)
{
    const V d = b - a;
    end = std::sqrt(d.x * d.x + d.y * d.y);
}

// Each ray runs from the fixed point of a locked-ratio drag to a crop corner, so fraction is the
// scale at which that corner meets an image edge: 1 means it is there already, 1.25 leaves room to
// grow by a quarter. Equal fractions keep the earlier ray. Without a hit, hit stays as it was and
// fraction is the largest float, which compute tests for.
int CropDragLimits::firstImageEdgeHit(const QVector<EdgeSegment>& rays, int W, int H, V& hit, float& fraction)
{
    int best = -1;
    fraction = std::numeric_limits<float>::max();
    const ImageEdge order[4] = {EdgeLeft, EdgeTop, EdgeRight, EdgeBottom};
    for (int i = 0; i < rays.size(); ++i) {
        const EdgeSegment& ray = rays[i];
        const float length = ray.end - ray.start;
        if (!(length > 0))
            continue;
        for (ImageEdge e : order) {
            V p;
            if (ray.line.Intersection(imageEdge(e, W, H), p) != 0)
                continue;
            const float f = ray.line.ProjectedDistanceFromOrigin(p) / length;
            // An anchor lying on an image edge meets it at 0, and edges behind the anchor give
            // negative values; neither limits the growth.
            if (f > 0.01f && f < fraction) {
                fraction = f;
                hit = p;
                best = i;
            }
        }
    }
    return best;
}

CropDragLimits CropDragLimits::compute(CropDragZone zone, const CroppedAndRotatedEdges& edges, float a, int W, int H,
                                       float scale, float ratio)
{
    CropDragLimits l;
    const Frame f = frameOf(edges);
    // The minimum of 30 device pixels in image pixels: a scale of 0.5 makes it 60. With a locked
    // ratio the shorter side takes this minimum and the longer one follows, so a ratio of 1.5 then
    // gives mx 90 and my 60.
    const float m = 30.0f / (scale > 0 ? scale : 1.0f);
    const bool locked = ratio > 0;
    const float mx = !locked ? m : ratio > 1 ? ratio * m : m;
    const float my = !locked ? m : ratio > 1 ? m : m / ratio;

    if (zone == CropDragZone::Move) {
        const float xs[4] = {f.tl.x, f.tr.x, f.bl.x, f.br.x};
        const float ys[4] = {f.tl.y, f.tr.y, f.bl.y, f.br.y};
        const float minX = *std::min_element(xs, xs + 4), maxX = *std::max_element(xs, xs + 4);
        const float minY = *std::min_element(ys, ys + 4), maxY = *std::max_element(ys, ys + 4);
        // The crop moves against the pointer, as step subtracts D.x, so its leftmost corner bounds
        // the travel to the right. With W 1000 and corners from x 200 to 700, D.x may run from
        // -300 to 200.
        l.lines[0] = xAtMost(minX);
        l.lines[1] = xAtLeast(maxX - W);
        l.lines[2] = yAtMost(-maxY);
        l.lines[3] = yAtLeast(-H - minY);
        l.linesValid = true;
        return l;
    }
    if (zone == CropDragZone::Rotate)
        return l;

    const float w = f.wc - m, h = f.hc - m;
    if (!locked && a == 0) {
        switch (zone) {
        case CropDragZone::TopEdge:
            // With y up, tl.y is already the negative distance to the image's top. A crop 100
            // pixels below it and 500 high, with m 30, gets -100 to 470.
            l.minDx = l.maxDx = 0, l.minDy = f.tl.y, l.maxDy = h;
            break;
        case CropDragZone::LeftEdge:
            l.minDy = l.maxDy = 0, l.minDx = -f.tl.x, l.maxDx = w;
            break;
        case CropDragZone::RightEdge:
            l.minDy = l.maxDy = 0, l.minDx = -w, l.maxDx = W - f.tr.x;
            break;
        case CropDragZone::BottomEdge:
            l.minDx = l.maxDx = 0, l.minDy = -h, l.maxDy = H + f.bl.y;
            break;
        case CropDragZone::TopLeft:
            l.minDx = -f.tl.x, l.minDy = f.tl.y, l.maxDx = w, l.maxDy = h;
            break;
        case CropDragZone::TopRight:
            l.minDx = -w, l.minDy = f.tl.y, l.maxDx = W - f.tr.x, l.maxDy = h;
            break;
        case CropDragZone::BottomLeft:
            l.minDx = -f.tl.x, l.minDy = -h, l.maxDx = w, l.maxDy = H + f.br.y;
            break;
        default:
            l.minDx = -w, l.minDy = -h, l.maxDx = W - f.tr.x, l.maxDy = H + f.br.y;
            break;
        }
    } else if (!locked) {
        const bool neg = a < 0;
        const ImageEdge eTL = neg ? EdgeTop : EdgeLeft, eTR = neg ? EdgeRight : EdgeTop;
        const ImageEdge eBR = neg ? EdgeBottom : EdgeRight, eBL = neg ? EdgeLeft : EdgeBottom;
        auto dTL = [&](const Line2<float>& side) { return dist(f.tl, side, eTL, W, H); };
        auto dTR = [&](const Line2<float>& side) { return dist(f.tr, side, eTR, W, H); };
        auto dBR = [&](const Line2<float>& side) { return dist(f.br, side, eBR, W, H); };
        auto dBL = [&](const Line2<float>& side) { return dist(f.bl, side, eBL, W, H); };
        switch (zone) {
        case CropDragZone::TopEdge:
            l.minDx = l.maxDx = 0;
            // step moves a free top edge by D.y alone, and the turn makes D.y = q.y * cos a.
            // Dividing by the cosine here lets the side stop at the nearer of the two corner
            // distances. The other three free edges move by the full q and need no division.
            l.minDy = -std::min(dTL(f.left), dTR(f.right)) / cosOrGuard(a), l.maxDy = h;
            break;
        case CropDragZone::LeftEdge:
            l.minDy = l.maxDy = 0;
            l.minDx = -std::min(dTL(f.top), dBL(f.bottom)), l.maxDx = w;
            break;
        case CropDragZone::RightEdge:
            l.minDy = l.maxDy = 0;
            l.minDx = -w, l.maxDx = std::min(dTR(f.top), dBR(f.bottom));
            break;
        case CropDragZone::BottomEdge:
            l.minDx = l.maxDx = 0;
            l.minDy = -h, l.maxDy = std::min(dBR(f.right), dBL(f.left));
            break;
        // The corner planes lie in the crop's own axes. The dragged corner is held by the tilted
        // plane, because an image edge crosses those axes at the angle a. Its two neighbours only
        // slide along their sides, so plain bounds on x and y hold them, and the last two planes
        // keep the minimum size.
        case CropDragZone::TopLeft:
            if (neg) {
                l.lines[0] = xAtLeast(-dBL(f.bottom)), l.lines[1] = xAtMost(w);
                l.lines[2] = own(V(0, -dTL(f.left)), a + 180), l.lines[3] = yAtMost(h);
                l.lines[4] = yAtLeast(-dTR(f.right));
            } else {
                l.lines[0] = own(V(-dTL(f.top), 0), a + 90), l.lines[1] = xAtMost(w);
                l.lines[2] = yAtLeast(-dTR(f.right)), l.lines[3] = yAtMost(h);
                l.lines[4] = xAtLeast(-dBL(f.bottom));
            }
            l.linesValid = l.fifthValid = true;
            break;
        case CropDragZone::BottomRight:
            l.lines[0] = xAtLeast(-w), l.lines[1] = xAtMost(dTR(f.top));
            l.lines[2] = yAtLeast(-h), l.lines[3] = yAtMost(dBL(f.left));
            l.lines[4] = neg ? own(V(0, dBR(f.right)), a) : own(V(dBR(f.bottom), 0), a + 270);
            l.linesValid = l.fifthValid = true;
            break;
        case CropDragZone::TopRight:
            l.lines[0] = xAtLeast(-w), l.lines[1] = xAtMost(dBR(f.bottom));
            l.lines[2] = yAtLeast(-dTL(f.left)), l.lines[3] = yAtMost(h);
            l.lines[4] = own(V(0, -dTR(f.right)), neg ? a + 270 : a + 180);
            l.linesValid = l.fifthValid = true;
            break;
        default:
            l.lines[0] = xAtLeast(-dTL(f.top)), l.lines[1] = xAtMost(w);
            l.lines[2] = yAtLeast(-h), l.lines[3] = yAtMost(dBR(f.right));
            l.lines[4] = neg ? own(V(-dBL(f.bottom), 0), a + 90) : own(V(0, dBL(f.left)), a);
            l.linesValid = l.fifthValid = true;
            break;
        }
    } else {
        V anchor;
        QVector<V> corners;
        // A locked crop scales about a point that stays put: the middle of the opposite side for
        // an edge, the opposite corner for a corner.
        switch (zone) {
        case CropDragZone::TopEdge:
            anchor = (f.bl + f.br) * 0.5f, corners = {f.bl, f.tl, f.tr, f.br};
            break;
        case CropDragZone::BottomEdge:
            anchor = (f.tl + f.tr) * 0.5f, corners = {f.tl, f.bl, f.br, f.tr};
            break;
        case CropDragZone::LeftEdge:
            anchor = (f.tr + f.br) * 0.5f, corners = {f.tr, f.tl, f.bl, f.br};
            break;
        case CropDragZone::RightEdge:
            anchor = (f.tl + f.bl) * 0.5f, corners = {f.tl, f.tr, f.br, f.bl};
            break;
        case CropDragZone::TopLeft:
            anchor = f.br, corners = {f.bl, f.tl, f.tr, f.br};
            break;
        case CropDragZone::TopRight:
            anchor = f.bl, corners = {f.bl, f.tl, f.tr, f.br};
            break;
        case CropDragZone::BottomLeft:
            anchor = f.tr, corners = {f.bl, f.tl, f.tr, f.br};
            break;
        default:
            anchor = f.tl, corners = {f.bl, f.tl, f.tr, f.br};
            break;
        }
        QVector<EdgeSegment> rays;
        for (const V& c : corners) {
            const V d = c - anchor;
            if (d.x * d.x + d.y * d.y > 1e-6f)
                rays.append(EdgeSegment(anchor, c));
        }
        V hit;
        float g = 0;
        firstImageEdgeHit(rays, W, H, hit, g);
        // g is the largest scale before a corner meets an image edge, so the room to grow is g - 1
        // times the side: a width of 600 at g 1.25 leaves 150. If no ray hits, the room is as good
        // as unlimited.
        const float gw = g == std::numeric_limits<float>::max() ? 100000.0f : f.wc * (g - 1);
        const float gh = g == std::numeric_limits<float>::max() ? 100000.0f : f.hc * (g - 1);
        // For a locked edge step reads D.x or D.y, which the turn has shortened by cos a, so the
        // edge limits are divided by it. For a locked corner step turns D back into the clipped
        // displacement, and those limits go in undivided.
        const float c = cosOrGuard(a);
        switch (zone) {
        case CropDragZone::TopEdge:
            l.minDx = l.maxDx = 0, l.minDy = -gh / c, l.maxDy = (f.hc - my) / c;
            break;
        case CropDragZone::BottomEdge:
            l.minDx = l.maxDx = 0, l.minDy = -(f.hc - my) / c, l.maxDy = gh / c;
            break;
        case CropDragZone::LeftEdge:
            l.minDy = l.maxDy = 0, l.minDx = -gw / c, l.maxDx = (f.wc - mx) / c;
            break;
        case CropDragZone::RightEdge:
            l.minDy = l.maxDy = 0, l.minDx = -(f.wc - mx) / c, l.maxDx = gw / c;
            break;
        case CropDragZone::TopLeft:
            l.minDx = -gw, l.minDy = -gh, l.maxDx = f.wc - mx, l.maxDy = f.hc - my;
            break;
        case CropDragZone::TopRight:
            l.minDx = -(f.wc - mx), l.minDy = -gh, l.maxDx = gw, l.maxDy = f.hc - my;
            break;
        case CropDragZone::BottomRight:
            l.minDx = -(f.wc - mx), l.minDy = -(f.hc - my), l.maxDx = gw, l.maxDy = gh;
            break;
        default:
            l.minDx = -gw, l.minDy = -(f.hc - my), l.maxDx = f.wc - mx, l.maxDy = gh;
            break;
        }
    }
    // A crop already below the minimum size can push a maximum below its minimum. Lowering the
    // minimum keeps the range in order, with a single value left in it.
    l.minDx = std::min(l.minDx, l.maxDx);
    l.minDy = std::min(l.minDy, l.maxDy);
    return l;
}

// A violated plane moves q to the nearest point on its border, which may take it out of a plane
// handled earlier, so the passes repeat until one leaves q unchanged. That last idle pass is
// counted too: a point inside from the start reports 1. The planes must have been set by compute
// (linesValid), as at least four are read.
V CropDragLimits::clipToConstraints(V q, int* passes) const
{
    const int count = fifthValid ? 5 : 4;
    int pass = 0;
    while (pass < 16) {
        ++pass;
        const V before = q;
        for (int i = 0; i < count; ++i) {
            const Line2<float>& line = lines[i];
            if (line.DistanceFromLeftSideScreen(q) < 0)
                q = line.PointAlongLine(line.ProjectedDistanceFromOrigin(q));
        }
        if (q.x == before.x && q.y == before.y)
            break;
    }
    if (passes)
        *passes = pass;
    return q;
}

// Scaling the two stored corners is enough, since the unchanged angle fixes the other two. The y
// values change sign because crop points run up and the fractions run down.
void CropDragLimits::scaleCropAbout(CropRotateValue& v, float f, const V& anchor, const CroppedAndRotatedEdges& edges,
                                    int W, int H)
{
    const V tl = anchor + (pointAt(edges.top, edges.top.tMin) - anchor) * f;
    const V br = anchor + (pointAt(edges.bottom, edges.bottom.tMax) - anchor) * f;
    v.left = tl.x / W;
    v.top = -tl.y / H;
    v.right = br.x / W;
    v.bottom = -br.y / H;
}

CropRotateValue CropDragLimits::step(CropDragZone zone, const CroppedAndRotatedEdges& edges,
                                     const CropRotateValue& start, const V& delta, int W, int H, bool locked) const
{
    CropRotateValue v = start;
    if (zone == CropDragZone::Rotate || W <= 0 || H <= 0)
        return v;
    const float a = float(start.angle);
    V D;
    if (linesValid) {
        // The planes for Move are laid out in image axes, so delta is turned first and clipped
        // after. The corner planes lie in the crop's axes, so there the clipping comes first;
        // swapping either order would cut along the wrong directions.
        D = zone == CropDragZone::Move ? clipToConstraints(rotate(delta, -a))
                                       : rotate(clipToConstraints(delta * 2.0f), -a);
    } else {
        V q = delta * 2.0f;
        q.x = std::max(std::min(q.x, maxDx), minDx);
        q.y = std::max(std::min(q.y, maxDy), minDy);
        // This turn has the opposite sign from the one above. The edge cases and e are written for
        // it, and the free corners reach it only at angle 0, where the sign makes no difference.
        D = rotate(q, a);
    }
    const Frame f = frameOf(edges);
    const float ca = std::cos(a * kDegrees), sa = std::sin(a * kDegrees);
    // After the box branch this undoes the turn, so e is the clipped displacement along the crop's
    // own width and height.
    const V e(D.x * ca + D.y * sa, -D.x * sa + D.y * ca);
    switch (zone) {
    case CropDragZone::Move:
        v.left = (f.tl.x - D.x) / W;
        v.right = (f.br.x - D.x) / W;
        v.top = -(f.tl.y + D.y) / H;
        v.bottom = -(f.br.y + D.y) / H;
        break;
    // A free top edge moves along the crop's height direction (sin a, cos a), so left has to
    // change together with top; right and bottom stay.
    case CropDragZone::TopEdge:
        if (locked)
            scaleCropAbout(v, (f.hc - D.y) / f.hc, (f.bl + f.br) * 0.5f, edges, W, H);
        else
            v.top = start.top + ca * D.y / H, v.left = start.left + sa * D.y / W;
        break;
    case CropDragZone::LeftEdge:
        if (locked)
            scaleCropAbout(v, (f.wc - D.x) / f.wc, (f.tr + f.br) * 0.5f, edges, W, H);
        else
            v.left = start.left + D.x / W, v.top = start.top - D.y / H;
        break;
    case CropDragZone::RightEdge:
        if (locked)
            scaleCropAbout(v, (f.wc + D.x) / f.wc, (f.tl + f.bl) * 0.5f, edges, W, H);
        else
            v.right = start.right + D.x / W, v.bottom = start.bottom - D.y / H;
        break;
    case CropDragZone::BottomEdge:
        if (locked)
            scaleCropAbout(v, (f.hc + D.y) / f.hc, (f.tl + f.tr) * 0.5f, edges, W, H);
        else
            v.bottom = start.bottom + D.y / H, v.right = start.right - D.x / W;
        break;
    case CropDragZone::TopLeft:
        if (locked) {
            // q is the dragged corner's new place, with y up. The side of the diagonal it falls on
            // picks the smaller of the two scales: for a 600 x 400 crop and e = (-60, 0) the width
            // asks for 1.1 and the height for 1, so the scale is 1.
            const V q = f.tl + V(ca * e.x + sa * e.y, sa * e.x - ca * e.y);
            const float sigma = Line2<float>(f.br, f.tl).DistanceFromLeftSideScreen(q);
            scaleCropAbout(v, sigma <= 0 ? (f.hc - e.y) / f.hc : (f.wc - e.x) / f.wc, f.br, edges, W, H);
        } else {
            v.left = (f.tl.x + D.x) / W, v.top = (D.y - f.tl.y) / H;
        }
        break;
    case CropDragZone::BottomRight:
        if (locked)
            scaleCropAbout(v, (f.wc + e.x) / f.wc, f.tl, edges, W, H);
        else
            v.right = (f.br.x + D.x) / W, v.bottom = (D.y - f.br.y) / H;
        break;
    case CropDragZone::TopRight:
        if (locked) {
            scaleCropAbout(v, (f.wc + e.x) / f.wc, f.bl, edges, W, H);
        } else {
            // The value stores only the top-left and bottom-right corners, so a free top-right
            // drag has to derive both. Lines through the new corner q, parallel to the top and
            // right sides, are cut with the unmoved left and bottom sides.
            const V q = f.tr + V(D.x, -D.y);
            const V tl = lineMeet(q, f.top.Direction(), f.left);
            const V br = lineMeet(q, f.right.Direction(), f.bottom);
            v.left = tl.x / W, v.top = -tl.y / H, v.right = br.x / W, v.bottom = -br.y / H;
        }
        break;
    case CropDragZone::BottomLeft:
        if (locked) {
            scaleCropAbout(v, (f.wc - e.x) / f.wc, f.tr, edges, W, H);
        } else {
            const V q = f.bl + V(D.x, -D.y);
            const V tl = lineMeet(q, f.left.Direction(), f.top);
            const V br = lineMeet(q, f.bottom.Direction(), f.right);
            v.left = tl.x / W, v.top = -tl.y / H, v.right = br.x / W, v.bottom = -br.y / H;
        }
        break;
    case CropDragZone::Rotate:
        break;
    }
    return v;
}
