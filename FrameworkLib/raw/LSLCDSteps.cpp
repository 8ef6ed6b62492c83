/*
 * Holds the argument and size check that yields the work area, and the arithmetic that turns one
 * pixel's mosaic value and carriers into R, G and B.
 */
#include "LSLCDSteps.h"

#include "BFImageBuffer.h"
#include "BayerDemosaicInputs.h"

namespace {

int ToSample(float v)
{
    // Written as a negated test so that NaN also ends here, before the conversion to int.
    if (!(v > 0.0f))
        return 0;
    if (v > 65535.0f)
        v = 65535.0f;
    return int(v);
}

}  // namespace

IntRect lslcdWorkArea(const BFImageBuffer* source,
                      const BFImageBuffer* output,
                      const std::vector<std::vector<int>>& pattern)
{
    if (!bayerDemosaicInputsUsable(source, output, pattern))
        return IntRect();
    IntRect const work = output->area.Expanded(kLslcdReach).Intersection(source->area);
    if (work.Width() <= 10 || work.Height() <= 10)
        return IntRect();
    return work;
}

void lslcdPixel(float v, float e, float h, float s, float w, int colour, bool redRow, int rgb[3])
{
    float const rest = 1.0f - w;
    float c1 = 0.0f;
    float c2 = 0.0f;
    float L = 0.0f;
    // Each colour case picks L so that the pixel's own channel comes back as v: at red, L - c1 - 2
    // * c2 = (v - e - 2q) + e + 2q.
    switch (colour)
    {
    case 1:
        c1 = e;
        c2 = redRow ? h * w - s * rest : s * rest - h * w;
        L = v - e;
        break;
    case 2:
        c2 = h * w + s * rest;
        c1 = -e;
        L = v - e - 2.0f * c2;
        break;
    case 0: {
        float const q = h * w + s * rest;
        c2 = -q;
        c1 = -e;
        L = v - e - 2.0f * q;
        break;
    }
    default:
        break;
    }
    if (L > 65535.0f)
    {
        float const r = 65535.0f / L;
        L = 65535.0f;
        c1 = c1 * r;
        c2 = c2 * r;
    }
    rgb[0] = ToSample(L - c1 - c2 - c2);
    rgb[1] = ToSample(L + c1);
    rgb[2] = ToSample(L - c1 + c2 + c2);
}
