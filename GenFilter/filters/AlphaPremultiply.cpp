/*
 * Scales the colour samples of an image by their alpha in place, or undoes that. Both entry points
 * hand a small per-sample operation to one shared loop, which takes the colour and alpha positions
 * from the pixel organization.
 */
#include "AlphaPremultiply.h"

#include "BFImageBuffer.h"

#include <stdexcept>

namespace {

template <typename Op>
void forEachColourSample(BFImageBuffer& image, Op op)
{
    PixelOrganization const& org = image.organization;
    if (!org.hasAlpha || image.area.IsEmpty())
        return;
    // Images without alpha or with an empty area have already returned, so their sample size is
    // not checked.
    if (image.bytesPerSample != 4)
        throw std::invalid_argument("alpha premultiplication needs float samples");
    const int start = org.ColorStart();
    const int alphaIndex = org.AlphaIndex();
    for (int y = image.area.top; y < image.area.bottom; ++y) {
        for (int x = image.area.left; x < image.area.right; ++x) {
            const float alpha = *TypedSample<float>(image, x, y, alphaIndex);
            for (int c = 0; c < org.colorChannels; ++c)
                op(*TypedSample<float>(image, x, y, start + c), alpha);
        }
    }
}

}  // namespace

void premultiplyAlpha(BFImageBuffer& image)
{
    forEachColourSample(image, [](float& v, float alpha) { v *= alpha; });
}

void unpremultiplyAlpha(BFImageBuffer& image)
{
    // With alpha 0.5 a sample of 0.2 becomes 0.4.
    forEachColourSample(image, [](float& v, float alpha) {
        if (alpha != 0.0f)
            v /= alpha;
    });
}
