/*
 * Turns the placement of an image into the areas a preview has to have rendered, as plain
 * arithmetic that keeps nothing between calls. The scaled image is intersected with the view in
 * device pixels: if nothing is cut off, one fitted render is enough, otherwise the visible part
 * becomes a detail area as well. PreviewItem compares two results with sameRequests() to decide
 * whether a render still fits.
 */
#include "PreviewGeometry.h"

#include "MediaCache.h"

#include <QRectF>

#include <cmath>

namespace {

bool fuzzyEqual(double a, double b)
{
    // qFuzzyCompare is relative, so against 0 it would accept nothing but 0 itself; the absolute
    // tolerance covers coordinates at the origin.
    if (a == 0.0 || b == 0.0)
        return std::abs(a - b) <= 1e-12;
    return qFuzzyCompare(a, b);
}

bool sameRect(const QRectF& a, const QRectF& b)
{
    return fuzzyEqual(a.x(), b.x()) && fuzzyEqual(a.y(), b.y()) && fuzzyEqual(a.width(), b.width())
        && fuzzyEqual(a.height(), b.height());
}

IntRect roundedEdges(const QRectF& r)
{
    // The edges are rounded, not the width: x 0.4 with width 1.2 gives edges 0 and 2, so adjoining
    // rectangles share an edge.
    return IntRect(qRound(r.x()), qRound(r.y()), qRound(r.x() + r.width()), qRound(r.y() + r.height()));
}

// The whole image fitted into box, never beyond the image itself.
IntRect fittedInto(int w, int h, int boxWidth, int boxHeight)
{
    const IntRect image(0, 0, w, h);
    IntRect fitted;
    double factor = 1.0;
    MediaCache::scaleRectToFit(image, QSize(boxWidth, boxHeight), fitted, factor, true);
    fitted.Intersect(image);
    return fitted;
}

void setFitted(PreviewGeometry& g, const IntRect& fitted)
{
    g.fittedFullArea = fitted;
    g.fittedDesiredArea = fitted;
    g.fittedSize = QSize(fitted.Width(), fitted.Height());
}

}  // namespace

bool PreviewGeometry::sameRequests(const PreviewGeometry& o) const
{
    // isValid takes part, so areas emptied by clearAreas() differ from a freshly computed geometry
    // and lead to a new request.
    return isPartial == o.isPartial && isValid == o.isValid && fittedFullArea == o.fittedFullArea
        && fittedDesiredArea == o.fittedDesiredArea && fittedSize == o.fittedSize
        && fullImageScaled == o.fullImageScaled && desiredArea == o.desiredArea && desiredSize == o.desiredSize;
}

void PreviewGeometry::clearAreas()
{
    isPartial = false;
    isValid = false;
    fittedFullArea = fittedDesiredArea = fullImageScaled = desiredArea = IntRect();
    fittedSize = desiredSize = QSize(0, 0);
}

PreviewGeometry computePreviewGeometry(int w, int h, double px, double py, double scale, double d, double vx,
                                       double vy, double vw, double vh)
{
    PreviewGeometry g;
    g.scale = scale;
    const QRectF grown(vx - 1, vy - 1, vw + 2, vh + 2);
    QRectF full(0, 0, std::max(0.5, w * scale * d), std::max(0.5, h * scale * d));
    // The view's origin is the scene's: the scene rectangle is the view's.
    const QRectF visibleWindow(-px * d, -py * d, (vw + 2) * d, (vh + 2) * d);
    QRectF visible = full.intersected(visibleWindow);

    if (sameRect(visible, full)) {
        // An enlarged image is asked for at its own size: 100 x 100 with scale * d = 3 fills 300 x
        // 300 on screen, but the box stays 100 x 100.
        const QRectF shown = full.intersected(QRectF(0, 0, w, h));
        const IntRect box = roundedEdges(shown);
        setFitted(g, fittedInto(w, h, box.Width(), box.Height()));
        g.isValid = true;
        return g;
    }

    g.isPartial = true;
    const double t = scale * d;
    if (t > 1) {
        // With t = 4, visible device pixels 400 to 1200 become image pixels 100 to 300.
        visible = QRectF(visible.x() / t, visible.y() / t, visible.width() / t, visible.height() / t);
        full = QRectF(0, 0, w, h);
    }
    visible = QRectF(std::floor(visible.x()), std::floor(visible.y()), std::ceil(visible.width()),
                     std::ceil(visible.height()))
                  .intersected(full);
    g.fullImageScaled = roundedEdges(full);
    g.desiredArea = IntRect(int(std::floor(visible.x())), int(std::floor(visible.y())),
                            int(std::ceil(visible.x() + visible.width())),
                            int(std::ceil(visible.y() + visible.height())))
                        .Intersection(g.fullImageScaled);
    g.desiredSize = QSize(qRound(visible.width()), qRound(visible.height()));
    if (t > 1) {
        g.offset = QPointF(g.desiredArea.left, g.desiredArea.top);
        g.size = QSizeF(g.desiredArea.Width(), g.desiredArea.Height());
    }
    const IntRect box = roundedEdges(grown).ScaledWithRounding(d);
    setFitted(g, fittedInto(w, h, box.Width(), box.Height()));
    g.isValid = true;
    return g;
}
