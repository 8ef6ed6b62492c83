/*
 * Compares the crop's proportions in original pixels with those of the output and, when they
 * differ, replaces the crop with a centred box written back as four edges.
 */
#include "CropFixUp.h"

#include <cmath>

#include "CentredCropBox.h"
#include "ParameterKeys.h"
#include "ParameterReaders.h"

namespace amplon {

bool FixUpCropRectangle(FilterParameters& p, Vector2<double> const& centre)
{
    double const cw = parameterAsDouble(p, keys::CropRight) - parameterAsDouble(p, keys::CropLeft);
    double const ch = parameterAsDouble(p, keys::CropBottom) - parameterAsDouble(p, keys::CropTop);
    int const W0 = parameterAsInt(p, keys::OriginalWidth), H0 = parameterAsInt(p, keys::OriginalHeight);
    int const W = parameterAsInt(p, keys::Width), H = parameterAsInt(p, keys::Height);
    // Unknown sizes (-1 until an image is seen) would divide by nothing.
    if (W0 <= 0 || H0 <= 0 || W <= 0 || H <= 0 || !(cw > 0.0) || !(ch > 0.0))
        return false;
    // Fractions become pixels first: half by half of a 3000 x 2000 original is 1500 x 1000, ratio
    // 1.5, which fits a 600 x 400 output and stays.
    if (std::fabs((W0 * cw) / (H0 * ch) - double(W) / H) < 0.0001)
        return false;
    CropBox const box = CentredCropBox(Vector2<int>(W0, H0), Vector2<int>(W, H), centre);
    p.insert(keys::CropLeft, box.left);
    p.insert(keys::CropTop, box.top);
    p.insert(keys::CropRight, box.left + box.width);
    p.insert(keys::CropBottom, box.top + box.height);
    return true;
}

} // namespace amplon
