/*
 * Finds the input pixels that a strip of resized output depends on. The strip is widened in output
 * pixels by a margin from the scale and sharpening radius, mapped back into the crop, then widened
 * again in input pixels.
 */
#include "ResizeInputArea.h"

#include <algorithm>
#include <cmath>

namespace amplon {

float OutputSharpeningRadius(int method, float resolution, float customRadius)
{
    float k = resolution / 240.0f;
    k = k < 0.5f ? 0.5f : std::min(k, 2.0f);
    switch (method)
    {
    case 0:
    case 1:
        return 0.85f;
    case 2:
        return 3.25f * k;
    case 3:
        return 2.25f * k;
    case 4:
        return 1.75f * k;
    case 5:
        return customRadius;
    default:
        return 1.0f;
    }
}

IntRect ResizeInputArea(IntRect const& outputArea, InputAreaSettings const& settings)
{
    IntRect const& out = settings.outputImage;
    IntRect const& crop = settings.crop;
    double const ex = double(out.Width()) / std::max(crop.Width(), 1);
    double const ey = double(out.Height()) / std::max(crop.Height(), 1);
    double const s = std::max(ex, ey);
    double const m0 = std::max(8.0, 4.0 * std::sqrt(s));
    float const r = OutputSharpeningRadius(settings.sharpeningMethod, settings.resolution, settings.customRadius);
    // Only a custom radius can exceed the floor of 8, as the largest fixed one is 3.25 * 2 = 6.5;
    // 4 sqrt(s) exceeds it above scale 4.
    int const margin = int(std::ceil(std::max(m0, double(r))));
    IntRect const grown = outputArea.Expanded(margin);

    // Centres are those of pixel positions, hence the - 1: for 4 pixels enlarged to 8, they are
    // 1.5 and 3.5, and output edge 8 maps to ceil(4.5 / 2 + 1.5) = 4.
    double const cox = out.left + (out.Width() - 1) * 0.5, coy = out.top + (out.Height() - 1) * 0.5;
    double const ccx = crop.left + (crop.Width() - 1) * 0.5, ccy = crop.top + (crop.Height() - 1) * 0.5;
    auto mapX = [&](int x) { return int(std::ceil((x - cox) / ex + ccx)); };
    auto mapY = [&](int y) { return int(std::ceil((y - coy) / ey + ccy)); };
    IntRect input(mapX(grown.left), mapY(grown.top), mapX(grown.right), mapY(grown.bottom));
    input = input.Expanded(2);

    int const jpeg = settings.jpegRepairAmount >= 1 ? 4 : 0;
    int const texture = settings.textureAmount >= 1 ? 2 : 0;
    int const enlarge = s > 1.0 ? 8 : 0;
    // The largest extra covers the others, so they are not summed; when enlarging, the 8 decides
    // alone.
    input.Expand(std::max(enlarge, std::max(jpeg, texture)));
    return input;
}

} // namespace amplon
