#include "ColourFallbacks.h"

#include "HostABI.h"

#include <algorithm>
#include <cmath>

namespace hostplugin {

namespace {

int16_t rounded(double v)
{
    return int16_t(std::floor(v + 0.5));
}

int clamp255(int16_t v)
{
    return std::min(255, std::max(0, int(v)));
}

// RGB of any source space the fallbacks know, into rgb.
bool toRgb(int32_t source, const int16_t in[4], int rgb[3])
{
    switch (source)
    {
    case lvSpaceRGB:
        for (int i = 0; i < 3; ++i)
            rgb[i] = clamp255(in[i]);
        return true;
    case lvSpaceGray:
        rgb[0] = rgb[1] = rgb[2] = clamp255(in[0]);
        return true;
    case lvSpaceCMYK:
    {
        // Each ink takes its share of what the black leaves.
        const int k = clamp255(in[3]);
        for (int i = 0; i < 3; ++i)
            rgb[i] = rounded(double(255 - clamp255(in[i])) * double(255 - k) / 255.0);
        return true;
    }
    default:
        return false;
    }
}

} // namespace

bool ColourFallbacks::convert(int32_t source, const int16_t in[4], int32_t target, int16_t out[4])
{
    int rgb[3] = {};
    if (!toRgb(source, in, rgb))
        return false;
    switch (target)
    {
    case lvSpaceRGB:
        for (int i = 0; i < 3; ++i)
            out[i] = int16_t(rgb[i]);
        return true;
    case lvSpaceGray:
        out[0] = int16_t((rgb[0] + rgb[1] + rgb[2] + 1) / 3);
        return true;
    case lvSpaceCMYK:
    {
        const int k = 255 - std::max({rgb[0], rgb[1], rgb[2]});
        for (int i = 0; i < 3; ++i)
            out[i] = k == 255 ? 0 : rounded(double(255 - rgb[i] - k) * 255.0 / double(255 - k));
        out[3] = int16_t(k);
        return true;
    }
    default:
        return false;
    }
}

} // namespace hostplugin
