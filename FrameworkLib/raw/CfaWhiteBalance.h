#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "IntRect.h"

class BFImageBuffer;

// A mosaic's colours brought to one response to white for the demosaic, and
// taken back after it. A camera records white with its red and blue sites
// far below its green ones; a demosaic that interpolates colour differences
// then sees every neutral edge as a colour edge and draws false colour along
// it. Each colour's samples are scaled by the smallest response over its
// own (never up, so nothing clips), and each developed channel by the
// inverse.
class CfaWhiteBalance
{
public:
    // Every gain 1: the mosaic is left as its colours came.
    CfaWhiteBalance() = default;
    // neutral: the response of the red, green and blue sites to white, in
    // any scale (a DNG's AsShotNeutral, the inverse of a raw's as-shot
    // multipliers). Anything but three finite positive values gives the
    // neutral balance.
    static CfaWhiteBalance fromCameraNeutral(const std::vector<double>& neutral);

    bool isNeutral() const;
    // The gain of colour code c (0 red, 1 and 3 green, 2 blue), in (0, 1].
    double gain(int c) const;

    // Rows [rows.top, rows.bottom) of a one-sample 16-bit mosaic into the same
    // pixels of target (which may be source itself), each sample times the
    // gain of its colour; pattern[y mod n][x mod n] is the colour at (x, y).
    void balanceMosaic(const BFImageBuffer& source, BFImageBuffer& target,
                       const std::vector<std::vector<int>>& pattern, const IntRect& rows) const;
    // The first three 16-bit samples of every pixel of rows of a developed
    // image, each divided by its channel's gain (rounded, held to 65535).
    void restoreColours(BFImageBuffer& image, const IntRect& rows) const;

private:
    // Gains and their inverses as 16.16 fixed point.
    std::array<uint32_t, 3> m_fixed{{65536, 65536, 65536}};
    std::array<uint32_t, 3> m_inverse{{65536, 65536, 65536}};
};
