/*
 * Turns a drag on a crop handle into a new size and offset in the transform parameters. begin
 * records the press: the crop as a rectangle in image pixels, the outline of the transformed image
 * and the view rectangles. resize converts the pointer's movement to image pixels, applies the
 * outline, the ratio and the size limits in that order, and writes the result into p. It leaves
 * the recorded state alone, so it can run for each pointer move until reset. An offset of 1 means
 * half the image's side, and positive offsets move the crop left and up.
 */
#include "CropDragState.h"

#include "TransformGeometry.h"
#include "TransformParameters.h"
#include "TransformZone.h"
#include "Transformer.h"

#include <algorithm>
#include <cmath>

namespace {

bool movesRight(int z) { return z == ZoneTopRight || z == ZoneRight || z == ZoneBottomRight; }
bool movesLeft(int z) { return z == ZoneTopLeft || z == ZoneBottomLeft || z == ZoneLeft; }
bool movesBottom(int z) { return z == ZoneBottomRight || z == ZoneBottom || z == ZoneBottomLeft; }
bool movesTop(int z) { return z == ZoneTopLeft || z == ZoneTop || z == ZoneTopRight; }
bool isCorner(int z) { return z == ZoneTopLeft || z == ZoneTopRight || z == ZoneBottomRight || z == ZoneBottomLeft; }

// The corner a zone drags: 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left.
int movingCorner(int z)
{
    // An edge zone borrows one of its own corners, so that (k + 2) % 4 is a corner the edge does
    // not move.
    switch (z) {
    case ZoneTopLeft:
    case ZoneTop:
        return 0;
    case ZoneTopRight:
    case ZoneRight:
        return 1;
    case ZoneBottomRight:
    case ZoneBottom:
        return 2;
    default:
        return 3;
    }
}

QPointF cornerOf(const QRectF& r, int k)
{
    switch (k) {
    case 0:
        return r.topLeft();
    case 1:
        return r.topRight();
    case 2:
        return r.bottomRight();
    default:
        return r.bottomLeft();
    }
}

} // namespace

void CropDragState::begin(const TransformParameters& params, const Transformer& transformer, int o,
                          const QSize& size, const QRectF& ir, const QRectF& crop, int z)
{
    if (!isHandleZone(z))
        return;
    orientation = o;
    imageSize = size;
    imageRect = ir;
    previewCropRect = crop;
    zone = z;
    const double W = size.width(), H = size.height();
    pixelCropRect = QRectF(0, 0, W, H);
    // A negative size means that none is set, and the crop is then the whole image. With W 1000, a
    // width of 600 and an x offset of 0.2, the left side goes from 200 to 100.
    const QSize a = params.adjustedSize(o);
    if (a.width() >= 0 && a.height() >= 0)
        pixelCropRect = QRectF(W / 2 - a.width() / 2.0, H / 2 - a.height() / 2.0, a.width(), a.height());
    const QPointF off = params.offset(o);
    if (std::fabs(off.x()) > 1e-12 || std::fabs(off.y()) > 1e-12)
        pixelCropRect.translate(-off.x() * (size.width() / 2), -off.y() * (size.height() / 2));
    outline = transformer.transformedOutline(params, o, size);
}

// The negative size and the empty image rectangle make resize return at once until the next begin,
// which also replaces the crop rectangle and outline left over here.
void CropDragState::reset()
{
    orientation = 0;
    imageSize = QSize(-1, -1);
    imageRect = QRectF();
    previewCropRect = QRectF();
    zone = 0;
}

QRectF CropDragState::rebuilt(const QPointF& t, bool symmetric) const
{
    const QRectF& s = pixelCropRect;
    const int k = movingCorner(zone);
    const QPointF anchor = symmetric ? 2 * s.center() - t : cornerOf(s, (k + 2) % 4);
    return TransformParameters::rectFromPoints(t, anchor);
}

// Tries three things in turn: the full displacement, the dragged corner clamped to the outline,
// and a walk back to the press. Each try tests the whole rebuilt rectangle, because the other
// corners can leave the outline while the dragged one is inside.
QPointF CropDragState::constrainedDelta(const QPointF& D, bool symmetric) const
{
    QPointF e = D;
    if (zone == ZoneTop || zone == ZoneBottom)
        e.setX(0);
    else if (zone == ZoneLeft || zone == ZoneRight)
        e.setY(0);
    const QPointF k = cornerOf(pixelCropRect, movingCorner(zone));
    QPointF t = k + e;
    QRectF r = rebuilt(t, symmetric);
    if (TransformParameters::polygonContainsRect(outline, r))
        return e;
    QPointF clamped = t;
    TransformGeometry::clampToPolygon(outline, clamped);
    // An edge moves along one axis only: a clamp sideways would test a crop
    // other than the one the edge makes.
    if (zone == ZoneTop || zone == ZoneBottom)
        clamped.setX(t.x());
    else if (zone == ZoneLeft || zone == ZoneRight)
        clamped.setY(t.y());
    if (!TransformGeometry::fuzzyEqual(clamped, t)) {
        t = clamped;
        r = rebuilt(t, symmetric);
        if (TransformParameters::polygonContainsRect(outline, r))
            return t - k;
    }
    // Back towards the press corner one pixel at a time.
    for (;;) {
        // Each round shortens the way by one pixel, so the loop ends: 12.4 is followed by 11.4 and
        // so on down to 0.4, where the displacement becomes zero.
        const double length = QLineF(k, t).length();
        if (length < 1)
            return QPointF();
        t = k + (t - k) / length * (length - 1);
        r = rebuilt(t, symmetric);
        if (TransformParameters::polygonContainsRect(outline, r))
            return t - k;
    }
}

// The displacement is the whole way from press to current, while the size and offset it is added
// to are read from p. So p must describe the crop as it was at the press, or earlier movement
// would count twice.
void CropDragState::resize(TransformParameters& p, const QPointF& press, const QPointF& current, bool symmetric) const
{
    if (!isHandleZone(zone) || imageSize.width() <= 0 || imageSize.height() <= 0 || imageRect.isEmpty())
        return;
    const int o = orientation;
    const int W = imageSize.width(), H = imageSize.height();
    QSize ratio = p.aspectRatio(o);
    const bool ratioSet = ratio.width() >= 0 && ratio.height() >= 0;
    if (ratioSet) {
        // A zero side in the ratio stands for the image's own ratio. The ratio is then turned to
        // match the crop as shown, so 3:2 becomes 2:3 on an upright crop.
        if (ratio.width() == 0 || ratio.height() == 0)
            ratio = imageSize;
        const QSize shown(TransformGeometry::rnd(previewCropRect.width()), TransformGeometry::rnd(previewCropRect.height()));
        const int so = TransformParameters::aspectOrientation(shown);
        const int ro = TransformParameters::aspectOrientation(ratio);
        if (so && ro && so != ro)
            ratio.transpose();
    }
    QPointF d = current - press;
    if (isCorner(zone) && ratioSet) {
        // A locked corner follows the crop's diagonal.
        const QLineF diagonal(previewCropRect.center(), cornerOf(previewCropRect, movingCorner(zone)));
        QPointF foot;
        TransformGeometry::distanceToSegment(current, diagonal, &foot);
        d = foot - press;
    }
    // View units become image pixels: with 4000 pixels shown 800 wide, a movement of 10 is 50.
    QPointF D(d.x() / imageRect.width() * W, d.y() / imageRect.height() * H);
    if (p.isConstrained())
        D = constrainedDelta(D, symmetric);
    // The doubling comes after constrainedDelta, which works on the one dragged corner and mirrors
    // the other by itself. The size below has to take in both sides.
    if (symmetric)
        D *= 2;

    const QSize S = p.adjustedSizeWithin(o, imageSize);
    const int z = zone;
    int w = int(movesRight(z) ? S.width() + D.x() : movesLeft(z) ? S.width() - D.x() : S.width());
    int h = int(movesBottom(z) ? S.height() + D.y() : movesTop(z) ? S.height() - D.y() : S.height());
    const bool sideways = movesLeft(z) || movesRight(z);

    auto offsetFor = [&](int cw, int ch) {
        QPointF off = p.offset(o);
        if (symmetric)
            return off;
        // Growing by 100 at the left with W 1000 adds 0.1 to the offset, which moves the centre
        // left by 50 and so keeps the right side in place.
        if (movesLeft(z))
            off.rx() += double(cw - S.width()) / W;
        if (movesRight(z))
            off.rx() -= double(cw - S.width()) / W;
        if (movesTop(z))
            off.ry() += double(ch - S.height()) / H;
        if (movesBottom(z))
            off.ry() -= double(ch - S.height()) / H;
        return off;
    };

    if (!ratioSet) {
        w = std::min(w, W);
        h = std::min(h, H);
    } else if (ratio.width() > 0 && ratio.height() > 0) {
        if (sideways)
            h = TransformGeometry::rnd(double(ratio.height()) * w / ratio.width());
        else
            w = TransformGeometry::rnd(double(ratio.width()) * h / ratio.height());
        if (w > W || h > H) {
            const QSize fit = QSize(w, h).scaled(imageSize, Qt::KeepAspectRatio);
            w = fit.width();
            h = fit.height();
        }
        if (p.isConstrained()) {
            auto fits = [&]() {
                const QPointF off = offsetFor(w, h);
                const QRectF r(W / 2.0 - w / 2.0 - off.x() * W / 2.0, H / 2.0 - h / 2.0 - off.y() * H / 2.0, w, h);
                return TransformParameters::polygonContainsRect(outline, r);
            };
            // The ratio has changed the size since constrainedDelta tested it, so the outline is
            // tested again. The leading side drops by one pixel per round and the other is
            // recomputed from the ratio.
            while (w >= 1 && h >= 1 && !fits()) {
                if (sideways) {
                    --w;
                    h = TransformGeometry::rnd(double(ratio.height()) * w / ratio.width());
                } else {
                    --h;
                    w = TransformGeometry::rnd(double(ratio.width()) * h / ratio.height());
                }
            }
        }
    }
    // Dragging past the opposite side makes w or h negative, and this minimum still leaves a crop.
    if (w <= 99)
        w = 100;
    if (h <= 99)
        h = 100;
    w = std::min(w, 3 * W);
    h = std::min(h, 3 * H);
    if (!symmetric) {
        // The offset is worked out from the final size; taken any earlier, the side opposite the
        // handle would drift when a limit changes w or h.
        QPointF off = offsetFor(w, h);
        off.setX(std::clamp(off.x(), -2.0, 2.0));
        off.setY(std::clamp(off.y(), -2.0, 2.0));
        p.setOffset(o, off);
    }
    // A crop of the full image size is stored as no size at all, which begin reads as the whole
    // image.
    p.setAdjustedSize(o, w == W && h == H ? QSize(-1, -1) : QSize(w, h));
}
