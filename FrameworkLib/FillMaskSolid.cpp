/*
 * Raises mask samples towards a maximum in proportion to a float membership, working row by row
 * over the pixels common to the area and both images.
 */
#include "FillMaskSolid.h"

#include "BFImageBuffer.h"

#include <algorithm>
#include <stdexcept>

FillMaskSolid::FillMaskSolid(int maximum_) : maximum(maximum_) {}

void FillMaskSolid::apply(BFImageBuffer &mask, const std::shared_ptr<BFImageBuffer> &membership,
                          const IntRect &area) const
{
    if (!membership)
        return;
    if (mask.bytesPerSample != 2 || membership->bytesPerSample != 4)
        throw std::invalid_argument("FillMaskSolid: needs a 16-bit mask and a float membership");
    const IntRect r = area.Intersection(mask.area).Intersection(membership->area);
    for (int y = r.top; y < r.bottom; ++y) {
        auto *m = static_cast<unsigned short *>(mask(Vector2<int>(r.left, y), 0));
        const auto *w = static_cast<const float *>((*membership)(Vector2<int>(r.left, y), 0));
        for (int x = r.left; x < r.right; ++x, m += mask.pixelStep, w += membership->pixelStep) {
            const float weight = std::clamp(*w, 0.0f, 1.0f);
            // With maximum 32768, a sample of 8192 at weight 0.5 becomes 8192 + 24576 x 0.5 =
            // 20480. The 0.5 added below makes the truncating cast round to nearest.
            const float v = float(*m) + (float(maximum) - float(*m)) * weight;
            *m = static_cast<unsigned short>(std::clamp(v + 0.5f, 0.0f, float(maximum)));
        }
    }
}
