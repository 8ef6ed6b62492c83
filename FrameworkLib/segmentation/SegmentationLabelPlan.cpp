/*
 * Turns the polygons of a region into an ordered list of paint steps over shared point lists. One
 * pass picks the polygons that fit the lasso mode, converts each to pixel points with radii, and
 * appends its steps, which refer to the shape by index. Step order matters, because a later step
 * paints over an earlier one.
 */
#include "SegmentationLabelPlan.h"

#include "CoordinatePolygon.h"
#include "SegmentationRegion.h"

#include <algorithm>
#include <cmath>

namespace
{

// Any subtype other than Include and Exclude, Border among them, paints undecided.
uint16_t markerLabel(int subType)
{
    switch (subType) {
    case CoordinatePolygon::Include:
        return 3;
    case CoordinatePolygon::Exclude:
        return 1;
    default:
        return 4;
    }
}

bool isMarker(CoordinatePolygon const& polygon)
{
    return polygon.type() == CoordinatePolygon::MarkerType;
}

bool isLasso(CoordinatePolygon const& polygon)
{
    return polygon.subType() == CoordinatePolygon::Lasso;
}

// Widths are in percent of the image diagonal and halved into radii of at least one pixel. For
// 3000 x 4000 the diagonal is 5000 and u is 50: base width 2 with padding 4 gives r2 = 150, and a
// point of width 0.5 gives r = 25. The polygon must have a point, since front and back are read at
// the end; the caller skips empty ones.
std::vector<PointStruct> pointsOf(CoordinatePolygon const& polygon, QRectF const& imageRect)
{
    double const u = std::hypot(imageRect.width(), imageRect.height()) / 100.0;
    double const w = polygon.baseWidth();
    double const padding = polygon.subType() == CoordinatePolygon::Border ? 0.0 : polygon.borderPaddingWidth();
    float const r2 = float(std::max(1.0, (padding + w) * u * 0.5));
    std::vector<PointStruct> points;
    points.reserve(size_t(polygon.coordinateCount()) + 1);
    for (CoordinateData const& data : polygon.coordinateData()) {
        QPointF const p = CoordinatePolygon::fromNormalized(imageRect, data._coordinate);
        float const r = float(std::max(1.0, data._width * u * w * 0.5));
        points.push_back(PointStruct{float(p.x()), float(p.y()), r, r2});
    }
    points.push_back(isMarker(polygon) ? points.back() : points.front());
    return points;
}

}  // namespace

SegmentationLabelPlan SegmentationLabelPlan::of(SegmentationRegion const& region, QRectF const& imageRect,
                                                bool lassoMode)
{
    SegmentationLabelPlan plan;
    QList<CoordinatePolygon*> const& polygons = region.polygons();
    // If the first mark excludes, the unmarked rest starts as foreground, otherwise as background.
    // Lasso mode keeps the default 1.
    if (!lassoMode && !polygons.isEmpty()) {
        CoordinatePolygon const& first = *polygons.first();
        bool const excludes = isMarker(first) ? first.subType() == CoordinatePolygon::Exclude : !first.isInclude();
        plan.baseLabel = excludes ? 3 : 1;
    }
    for (CoordinatePolygon const* polygon : polygons) {
        if (!polygon || polygon->coordinateCount() == 0 || isLasso(*polygon) != lassoMode)
            continue;
        bool const pristine = polygon->regionType() == CoordinatePolygon::DifferenceRegion;
        plan.needsPristine = plan.needsPristine || pristine;
        int const shape = int(plan.shapes.size());
        plan.shapes.push_back(pointsOf(*polygon, imageRect));
        if (isMarker(*polygon) && !isLasso(*polygon)) {
            uint16_t const own = markerLabel(polygon->subType());
            // The undecided band goes down before the core, which then covers its middle. Sparing
            // the mark's own label keeps earlier strokes of the same kind from turning undecided
            // where the band crosses them.
            if (polygon->subType() != CoordinatePolygon::Border)
                plan.steps.push_back(Step{BandLine, 4, own, pristine, shape});
            plan.steps.push_back(Step{CoreLine, own, 0, pristine, shape});
        } else {
            uint16_t const fill = isLasso(*polygon) ? 4 : polygon->isInclude() ? 3 : 1;
            plan.steps.push_back(Step{FillPolygon, fill, 0, pristine, shape});
            // Drawn after the fill, so the outline itself stays undecided on both sides of the
            // edge.
            plan.steps.push_back(Step{CoreLine, 4, 0, pristine, shape});
        }
    }
    return plan;
}

// The sizes include the appended point. A plan without shapes fits.
bool SegmentationLabelPlan::fitsDevice() const
{
    return std::all_of(shapes.begin(), shapes.end(),
                       [](std::vector<PointStruct> const& s) { return s.size() <= maximumDevicePoints; });
}
