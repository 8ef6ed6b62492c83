/*
 * Walks the strokes in order and turns each segmentation region that has marks into a mask stored
 * under its uuid. For one region, the margin is worked out first, since it sizes the area on which
 * the label, pristine and result planes are allocated. The marks are then painted into the labels,
 * the run is configured, and the segmentation fills the result plane. Every region gets its own
 * MaskSegmentation and planes, so only the map carries results from one region to the next. An
 * empty area, a failed painting, a failed run or a lack of memory leaves the map as it was for
 * that region.
 */
#include "ApplySegmentationRegions.h"

#include "CoordinatePolygon.h"
#include "MaskSegmentation.h"
#include "PaintSegmentationLabels.h"
#include "RunSegmentation.h"
#include "SegmentationRegion.h"
#include "Stroke.h"

#include <QDebug>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <new>

namespace
{

BFImageBufferPtr labelPlane(IntRect const& area)
{
    return std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelGray, 1, false), area, 2);
}

// floor(v + 0.5) held to the integer range.
int roundHalfUp(double v)
{
    // Halves go up for negative values too: -2.5 becomes -2, where std::round would give -3. The
    // clamp comes before the cast because converting an out-of-range double to int is undefined.
    return int(std::clamp(std::floor(v + 0.5), -2147483648.0, 2147483647.0));
}

bool hasMarks(SegmentationRegion const& region)
{
    // The emptiness test must stay in front, since first() may not be called on an empty list.
    return !region.polygons().isEmpty() && region.polygons().first()->coordinateCount() > 0;
}

bool hasDifferenceMarks(SegmentationRegion const& region)
{
    for (CoordinatePolygon const* polygon : region.polygons())
        if (polygon->regionType() == CoordinatePolygon::DifferenceRegion)
            return true;
    return false;
}

// The lasso sensitivity 0..100 of the layer; 0 for a value that is no number.
double lassoSensitivity(QVariant const& value)
{
    bool ok = false;
    double const x = value.toDouble(&ok);
    // Qt parses "nan" and "inf" as numbers with ok set, and clamp would let a NaN through, hence
    // the separate isfinite test.
    return ok && std::isfinite(x) ? std::clamp(x, 0.0, 100.0) : 0.0;
}

}  // namespace

void ConfigureSegmentationRefinement(MaskSegmentation& segmentation, SegmentationRegion const& region,
                                     SegmentationRegionInputs const& inputs)
{
    segmentation.refinementMethod = 11;
    segmentation.beta = 0.01f;
    // Colour distances are measured in LAB, where they follow what the eye separates.
    segmentation.useLABWeighting = true;
    segmentation.setThreadCount(std::max(0, inputs.taskCount));
    segmentation.abortTester = inputs.abortTester;
    segmentation.edgeShift = float(region.expand());
    segmentation.maxIterations = 10000;
    segmentation.fragmentFraction = std::max(segmentation.fragmentFractionDefault, 0.02f);
    // Outside lasso mode the threshold and spread keep the values the object already had, and the
    // method stays 11.
    if (!inputs.lassoMode)
        return;
    double const x = lassoSensitivity(inputs.lassoSensitivity);
    // The threshold grows tenfold for every 50 steps of sensitivity: 0 gives 0.001, 50 gives 0.01
    // and 100 gives 0.1, each raised to minimumLassoThreshold if it is lower.
    segmentation.lassoPixelThreshold =
        std::max(segmentation.minimumLassoThreshold, float(0.001 * std::pow(10.0, 0.02 * x)));
    segmentation.lassoSpread = std::min(segmentation.lassoSpreadHigh, std::max(segmentation.lassoSpreadLow, 0.2f));
    segmentation.refinementMethod = 21;
}

namespace
{

// 13 and 26 (asked to stop) are expected ends of a run, not faults worth a line.
bool isQuietFailure(int status)
{
    return status == 13 || status == 26;
}

void applyRegion(SegmentationRegion const& region, SegmentationRegionInputs const& inputs, SegmentationMaskMap& map)
{
    MaskSegmentation segmentation;
    // Edge band and shift are set before updateMargin, and storedMargin is read after it.
    // ConfigureSegmentationRefinement sets the same shift again later, but the area is already
    // fixed by then.
    segmentation.set_edge_band(region.matting());
    segmentation.edgeShift = float(region.expand());
    segmentation.updateMargin();
    int const margin = segmentation.storedMargin();
    segmentation.sourceArea = inputs.sourceRect;
    segmentation.targetArea = inputs.imageRect;
    segmentation.updateScaleFactor();

    QRectF const box = region.boundingRect(inputs.imageRect);
    // The margin is added before rounding: with a margin of 5, a left edge of 10.4 gives 5 and a
    // right edge of 20.5 gives 26. The result is then clipped to the base image.
    IntRect area(roundHalfUp(box.left() - margin), roundHalfUp(box.top() - margin),
                 roundHalfUp(box.right() + margin), roundHalfUp(box.bottom() + margin));
    area = area.Intersection(inputs.baseImage->area);
    if (area.IsEmpty())
        return;

    BFImageBufferPtr const labels = labelPlane(area);
    // Allocated only when some polygon subtracts from the region; otherwise both the painter and
    // the run receive a null plane.
    BFImageBufferPtr const pristine = hasDifferenceMarks(region) ? labelPlane(area) : nullptr;
    BFImageBufferPtr const regionMask = labelPlane(area);
    QElapsedTimer timer;
    timer.start();
    QRectF const imageRect(inputs.imageRect.left, inputs.imageRect.top, inputs.imageRect.Width(),
                           inputs.imageRect.Height());
    if (!PaintSegmentationLabels(region, labels, pristine, imageRect, inputs.lassoMode))
        return;
    if (inputs.requestKind == 1)
        qDebug() << QStringLiteral("ClassMap generation Preview took %1 ms").arg(timer.elapsed());
    // Tested after painting, so a region that cannot be painted gets no entry even when it is
    // switched off.
    if (!region.enabled()) {
        map.insert(region.uuid(), inputs.layerMask);
        return;
    }
    ConfigureSegmentationRefinement(segmentation, region, inputs);
    // A refused device does not end the run; the answer is handed on to RunSegmentation and named
    // in the log line.
    bool const onDevice = segmentation.setDevice(4);
    timer.restart();
    bool const ok = RunSegmentation(segmentation, inputs.baseImage, inputs.colorReferenceImage, labels, pristine,
                                    regionMask, onDevice);
    if (ok) {
        if (std::min(labels->Width(), labels->Height()) >= 800)
            qDebug() << QStringLiteral("ApplySegmentation %1 %2 ms  [%3 x %4]")
                            .arg(onDevice ? QStringLiteral("GPU") : QStringLiteral("CPU"))
                            .arg(timer.elapsed())
                            .arg(labels->Width())
                            .arg(labels->Height());
        map.insert(region.uuid(), regionMask);
    } else if (!isQuietFailure(segmentation.Status())) {
        qDebug() << QStringLiteral("ApplySegmentation FAILED %1 ms  [%2 x %3]{%4}")
                        .arg(timer.elapsed())
                        .arg(labels->Width())
                        .arg(labels->Height())
                        .arg(segmentation.Status());
    }
}

}  // namespace

void ApplySegmentationRegions(QList<Stroke const*> const& strokes, SegmentationRegionInputs const& inputs,
                              SegmentationMaskMap& map)
{
    if (!inputs.baseImage)
        return;
    for (Stroke const* stroke : strokes) {
        if (!stroke || stroke->type() != Stroke::SegmentationKind)
            continue;
        auto const& region = static_cast<SegmentationRegion const&>(*stroke);
        if (!hasMarks(region))
            continue;
        // Caught inside the loop, so a region too large for memory costs only its own mask and the
        // following regions are still processed.
        try {
            applyRegion(region, inputs, map);
        } catch (std::bad_alloc const&) {
            qDebug() << "ApplySegmentation: no memory for the region's maps";
        }
    }
}
