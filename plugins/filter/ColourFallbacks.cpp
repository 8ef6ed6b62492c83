#include "ColourFallbacks.h"

#include "HostABI.h"

#include <algorithm>
#include <cmath>

namespace hostplugin {

bool ColourFallbacks::convert(int32_t source, const int16_t given[4], int32_t target, int16_t out[4])
{
    // The colour comes over the channel: components outside 0..255 are
    // taken at the nearest end.
    int16_t in[4];
    for (int i = 0; i < 4; ++i)
        in[i] = std::min<int16_t>(255, std::max<int16_t>(0, given[i]));
    // The host keeps CMYK as what each ink leaves (255 is no ink), so RGB
    // is each colour channel darkened by the black channel, and grey from
    // CMYK is the black channel alone.
    if (target == lvSpaceGray && source == lvSpaceCMYK)
        out[0] = in[3];
    else if (target == lvSpaceGray && source == lvSpaceRGB)
        out[0] = int16_t((in[0] + in[1] + in[2] + 1) / 3);
    else if (target == lvSpaceCMYK && source == lvSpaceGray)
    {
        out[0] = out[1] = out[2] = 0;
        out[3] = in[0];
    }
    else if (target == lvSpaceCMYK && source == lvSpaceRGB)
    {
        const int16_t m = std::max({in[0], in[1], in[2]});
        for (int i = 0; i < 3; ++i)
            out[i] = int16_t(in[i] + 255 - m);
        out[3] = m;
    }
    else if (target == lvSpaceRGB && source == lvSpaceGray)
        out[0] = out[1] = out[2] = in[0];
    else if (target == lvSpaceRGB && source == lvSpaceCMYK)
    {
        const double k = in[3] / 255.0;
        for (int i = 0; i < 3; ++i)
            out[i] = int16_t(std::floor(in[i] * k + 0.5));
    }
    else
        return false;
    return true;
}

} // namespace hostplugin
