#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "IntRect.h"

class BFImageBuffer;

// The X-Trans demosaic's working copy of one work area: four 16-bit channels
// per pixel (red, green, blue, spare) in the perceptual working domain, with
// the colour pattern re-anchored at the work area's top-left corner.
// The interpolation keeps the smallest and largest green of a non-green
// pixel's neighbourhood in its channels 1 and 3 while it runs.
struct XTransWorkImage
{
    bool failed = false;   // an allocation of the work image failed
    IntRect area;          // work area in image coordinates
    int width = 0;         // W
    int height = 0;        // H
    int patternSize = 0;   // pattern rows (6)
    std::vector<uint16_t> pixels;               // W * H * 4, row-major, when owned
    uint16_t* borrowed = nullptr;               // or another image's W * H * 4 samples
    std::vector<std::vector<int>> localPattern; // colour codes, 3 stored as 1
    std::vector<float> labCurve;                // 65536 entries, cube root with linear toe

    bool hasPixels() const { return borrowed || !pixels.empty(); }
    uint16_t* samples() { return borrowed ? borrowed : pixels.data(); }
    const uint16_t* samples() const { return borrowed ? borrowed : pixels.data(); }
    uint16_t* pixel(int x, int y) { return samples() + (int64_t(y) * width + x) * 4; }
    const uint16_t* pixel(int x, int y) const { return samples() + (int64_t(y) * width + x) * 4; }
    // Colour of work pixel (x, y); x and y may be a little negative (down to -120).
    int colour(int x, int y) const
    {
        return localPattern[size_t((y + 120) % patternSize)][size_t((x + 120) % patternSize)];
    }
};

// Fills work for area from values (W * H working values, row-major, whole
// numbers 0..65535): channels 0..2 of every pixel take the value, channel 3 is
// 0. Sets work.failed when values has the wrong size, the pattern is not square
// or its memory cannot be had.
void prepareXTransWorkImage(XTransWorkImage& work,
                            const std::vector<float>& values,
                            const IntRect& area,
                            const std::vector<std::vector<int>>& pattern);

// Gives every pixel of the band of min(border, W/2, H/2) pixels along the
// edges the 3x3 neighbourhood averages of its two missing colours. Does nothing
// without pixels or for a pattern size other than 6.
void xtransBorderFill(XTransWorkImage& work, int border);
// The same on any array of width x height pixels of four samples whose
// colours come from the 6 x 6 pattern anchored at its top-left pixel; nothing
// for a pattern of another shape.
void xtransBorderFill(uint16_t* pixels, int width, int height, const std::vector<std::vector<int>>& pattern,
                      int border);

// Copies channels 0..2 of the work image into samples 0..2 of every pixel of
// output's area. Returns false, writing nothing, unless output is interleaved
// 16-bit with at least 3 samples per pixel and its area lies inside work's.
bool writeXTransOutput(const XTransWorkImage& work, BFImageBuffer& output);

// Frees the pixels (forgets borrowed ones), the local pattern and the lab
// curve.
void releaseXTransWorkImage(XTransWorkImage& work);
