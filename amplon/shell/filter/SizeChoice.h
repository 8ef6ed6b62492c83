#pragma once

#include "FilterParameters.h"
#include "Vector2.h"

namespace amplon {

// The output size the user chose, applied to every image of a batch: in
// percent of each whole image (whatever part of it a crop keeps), or in
// pixels, where a linked aspect takes the other side from each image's own
// proportions.
struct SizeChoice
{
    enum Unit
    {
        Pixels = 0,
        Percent = 1,
        // The physical units, at the output resolution.
        Inches = 2,
        Centimetres = 3,
        Millimetres = 4,
        Points = 5,
        Picas = 6,
    };

    // The output size for an image of the given size: each side at least
    // 4 pixels, the smallest output, which sides that keep the image's
    // proportions reach on the shorter side.
    Vector2<int> For(Vector2<int> imageSize) const;
    // parameters with "SSrw"/"SSrh" (pixels), the unit and the percentages
    // of the whole image set for an image of the given size.
    FilterParameters Applied(FilterParameters parameters, Vector2<int> imageSize) const;

    Unit unit = Percent;
    double width = 200.0;  // in the unit
    double height = 200.0;
    // The output resolution in pixels per inch ("SSrr"), and the unit it is
    // shown in ("pixels/in" 0, "pixels/cm" 1).
    double resolution = 300.0;
    int resolutionUnit = 0;
    bool linked = true;
    // A side's pixels for a value in the unit (physical units at the
    // resolution, clamped to 4..300000 px).
    double PixelsOf(double value) const;
    // Which side the user typed last: it leads when linked.
    bool widthLeads = true;
    // "Auto Rotate": a size in pixels or physical units whose orientation
    // differs from an image's has its sides exchanged for that image.
    bool autoRotate = false;
    // Every image keeps its own size (the unit stays for the fields).
    bool ownSize = false;
};

} // namespace amplon
