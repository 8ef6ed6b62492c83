#pragma once

#include "SharedDefinitions.h"
#include "Masking.cl"

#include <QRectF>

#include <cstdint>
#include <vector>

class SegmentationRegion;

// What painting the label map of a segmentation region does, worked out once
// so that the compute device and the 2-D painter paint by the same rules:
// the label both maps start with and, in order, one step per shape.
//
// Labels: 1 background, 3 foreground, 4 undecided.
struct SegmentationLabelPlan
{
    enum StepKind {
        FillPolygon,    // inside the closed outline (even-odd)
        CoreLine,       // within the core radius r of the polyline
        BandLine,       // within the band radius r2 of the polyline, sparing `respect`
    };

    struct Step
    {
        StepKind kind = FillPolygon;
        uint16_t label = 0;
        uint16_t respect = 0;   // BandLine: the label left as it is; 0 paints nothing
        bool pristine = false;  // painted into the pristine map instead of the label map
        int shape = 0;          // index into shapes
    };

    // Shapes longer than this many points do not fit a device's constant
    // memory (the 64 KiB every OpenCL device offers).
    static constexpr size_t maximumDevicePoints = 65536 / sizeof(PointStruct);

    uint16_t baseLabel = 1;
    bool needsPristine = false;
    // Per drawn polygon its points in image pixels with one point appended:
    // the first again for a polygon, the last again for a marker.
    std::vector<std::vector<PointStruct>> shapes;
    std::vector<Step> steps;

    // The plan of a region for an image rectangle; empty steps when the
    // region draws nothing.
    static SegmentationLabelPlan of(SegmentationRegion const& region, QRectF const& imageRect, bool lassoMode);

    // Whether every shape fits the device.
    bool fitsDevice() const;
};
