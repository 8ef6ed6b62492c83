#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "CfaPattern.h"
#include "IntRect.h"

class BFImageBuffer;

// The dense interleaved 16-bit copy on which the whole-image demosaic methods
// work: three samples a pixel (red, green, blue) for Bayer patterns, four for
// a 6-row X-Trans pattern (the fourth starts at 0). The pattern is re-phased
// to the loaded area's origin: pattern[r mod n][c mod n] is the colour of
// array pixel (c, r).
class CfaWorkImage
{
public:
    // Copies the buffer's area: samples 0..2 of each pixel, or sample 0 three
    // times for a buffer of fewer than 3 samples a pixel. Sets failed, and
    // leaves pattern and labCurve empty, when the array cannot be had.
    void load(BFImageBuffer const& buffer, CfaPattern const& sourcePattern);
    // The same from a plane of region-sized floats, row by row: every sample
    // of a pixel takes the plane's value truncated to 0..65535. Sets failed
    // also when the plane holds fewer values than the region has pixels.
    void loadFromPlane(std::vector<float> const& plane, IntRect const& area, CfaPattern const& sourcePattern);
    // Writes samples 0..2 of every pixel back into the buffer's channels 0..2.
    // Nothing when there is no array or the buffer's area does not lie inside
    // the loaded region (a buffer reaching outside it would read beyond the
    // array).
    void store(BFImageBuffer& buffer) const;
    // Frees the arrays, the pattern and the table.
    void release();

    uint16_t* samples() { return rgb ? rgb.get() : rgbx.get(); }
    int samplesPerPixel() const { return rgbx ? 4 : 3; }

    bool failed = false;
    std::unique_ptr<uint16_t[]> rgb;
    std::unique_ptr<uint16_t[]> rgbx;
    IntRect region;
    int32_t width = 0;
    int32_t height = 0;
    int32_t patternSize = 0;
    CfaPattern pattern;
    std::vector<float> labCurve;

private:
    // Resets the fields for area and makes the zero-filled array; false
    // (failed set) when it cannot be had.
    bool allocate(IntRect const& area, int32_t rows);
    // The pattern re-phased to the region's origin, and the Lab table.
    void rephase(CfaPattern const& sourcePattern);
};
