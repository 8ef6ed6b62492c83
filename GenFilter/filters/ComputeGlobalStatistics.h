#pragma once

class BFImageBuffer;
struct GlobalStatistics;

// Accumulates the statistics of every step-th pixel of every step-th row of
// a float RGB image into record (a step below 2 counts as 1):
//  0..2   sums of the three channels, 3..5 sums of their squares;
//  6..8   channel sums of the bright pixels (luminance at least 0.5), 9 their
//         count; 10..12 those of the dark pixels, 13 their count;
//  14..16 the smallest value of each channel;
//  17     the number of pixels sampled; 22 the image's area in pixels;
//  the histogram over 64 x 64 x 64 colour cells, and peak, the largest
//  channel value. The other entries are left at 0.
// The group count becomes groups when it is at least 1 and the record has
// room (valueCount >= 3 x groups + 34), else 0. An image with an empty area
// or that is not float leaves the record as it was.
void computeGlobalStatistics(const BFImageBuffer& image, GlobalStatistics& record, int step, int groups);
