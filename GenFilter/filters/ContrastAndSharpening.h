#pragma once

#include <vector>

#include "RgbSum.h"

class BFImageBuffer;

// Inclusive summed-area table of channels 0..2 over the buffer's area (16-bit
// samples, 8-bit for any other sample size): element j W + i holds the sums
// over area rows 0..j and columns 0..i. The table is resized to W x H.
void BuildRgbSummedAreaTable(BFImageBuffer const& image, std::vector<RgbSum>& table);

// Cubic contrast curve through 0, the pivot and 1, strength from parameter
// (100 = no change). Global mode uses pivot / 65535; local mode the mean
// luminance of the 21 x 21 pixels around each pixel and leaves 11 (top, left)
// and 10 (bottom, right) border rows and columns unchanged. The hue is kept by
// interpolating the middle channel. False when the buffer is not 16-bit or, in
// local mode, the area is empty; true otherwise.
bool AdjustContrast16(BFImageBuffer& image, int pivot, int parameter, bool local);
// The same with the caller's work table, so that its memory can be had before
// anything is changed.
bool AdjustContrast16(BFImageBuffer& image, int pivot, int parameter, bool local, std::vector<RgbSum>& workTable);

// Unsharp mask whose blur is a fixed mix of three box means of radii r, (r+R)/2
// and R (r = small radius, at least 1; R = max(large radius, r + 2)); strength
// 100 = no change. Pixels within R + 1 (top, left) and R (bottom, right) of the
// area's edges keep their values. False when the buffer is not 16-bit or the
// area is empty (unless strength is 100); true otherwise.
bool SharpenThreeBox16(BFImageBuffer& image, int strength, int smallRadius, int largeRadius);
bool SharpenThreeBox16(BFImageBuffer& image,
                       int strength,
                       int smallRadius,
                       int largeRadius,
                       std::vector<RgbSum>& workTable);
