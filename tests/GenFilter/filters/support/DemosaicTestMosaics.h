#pragma once

// Mosaics for the demosaic tests: three-sample 16-bit buffers whose pixels
// carry a colour image's value in the sample of their own CFA colour and a
// marker in the other two, so that unwritten samples show.

#include <cstdint>
#include <vector>

#include "BFImageBuffer.h"
#include "CfaPattern.h"
#include "DemosaicOptions.h"
#include "DemosaicSupport.h"

namespace demosaictest {

constexpr uint16_t kMarker = 7;

CfaPattern const kRGGB{{0, 1}, {1, 2}};

// Smooth colours for a Bayer mosaic: red rises along the rows, green down the
// columns, blue along the diagonal.
inline uint16_t SmoothColours(int x, int y, int c)
{
    double const v[3] = {9000.0 + 40.0 * x, 15000.0 + 50.0 * y, 6000.0 + 20.0 * (x + y)};
    return uint16_t(v[c]);
}

inline int ColourAt(CfaPattern const& pattern, int x, int y)
{
    int const n = int(pattern.size());
    int const c = pattern[size_t(y % n)][size_t(x % n)];
    return c == 3 ? 1 : c;
}

inline BFImageBuffer Mosaic(IntRect const& area, CfaPattern const& pattern, uint16_t (*value)(int x, int y, int c))
{
    BFImageBuffer b(PixelOrganization(), area, 2);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
        {
            uint16_t* p = TypedSample<uint16_t>(b, x, y, 0);
            int const c = ColourAt(pattern, x, y);
            p[0] = p[1] = p[2] = kMarker;
            p[c] = value(x, y, c);
        }
    return b;
}

// Every sample of every pixel, row by row.
inline std::vector<uint16_t> Samples(BFImageBuffer const& b)
{
    std::vector<uint16_t> out;
    for (int y = b.area.top; y < b.area.bottom; ++y)
        for (int x = b.area.left; x < b.area.right; ++x)
            for (int c = 0; c < 3; ++c)
                out.push_back(*TypedSample<uint16_t>(b, x, y, c));
    return out;
}

inline DemosaicOptions Options()
{
    DemosaicOptions o;
    FillLabCurve(o.labCurve);
    return o;
}

}  // namespace demosaictest
