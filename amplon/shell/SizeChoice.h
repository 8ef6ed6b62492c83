#pragma once

#include "ParameterMap.h"
#include "Vector2.h"

namespace amplon {

// The output size the user chose, applied to every image of a batch: in
// percent of each image, or in pixels, where a linked aspect takes the
// other side from each image's own proportions.
struct SizeChoice
{
    enum Unit
    {
        Pixels = 0,
        Percent = 1,
    };

    // The output size for an image of the given size (at least 1 x 1).
    Vector2<int> For(Vector2<int> imageSize) const;
    // parameters with "SSrw"/"SSrh" (pixels), the unit and percentages set
    // for an image of the given size; the size is taken of basis (the part
    // of the image that is kept, the whole image when empty).
    ParameterMap Applied(ParameterMap parameters, Vector2<int> imageSize, Vector2<int> basis = Vector2<int>(0, 0)) const;

    Unit unit = Percent;
    double width = 200.0;  // pixels or percent
    double height = 200.0;
    bool linked = true;
    // Which side the user typed last: it leads when linked.
    bool widthLeads = true;
};

} // namespace amplon
