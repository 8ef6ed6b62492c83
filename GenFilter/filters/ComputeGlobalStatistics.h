#pragma once

class BFImageBuffer;
struct GlobalStatistics;

// The largest side of the block the noise and gradient measures take, and
// the smallest side they take at all.
constexpr int kStatisticsBlockSide = 128;
constexpr int kStatisticsMinimumBlockSide = 64;

// Measures the area of an RGB image (8-bit, 16-bit or float samples, red,
// green and blue the first three samples of each pixel) into record. Q, the
// full scale, is 255, 65535 or 1.
//
// Every step-th pixel of every step-th row (a step below 1 counts as 1) adds
// to the channel histograms (the sample value as the bin, or floor(v x 32768)
// held to 0..65535 for floats) and the luminance histogram (integer
// (3R + 6G + B) / 10, or 0.3R + 0.6G + 0.1B for floats), and to the values:
//   0..2 sums of R, G, B / Q; 3..5 sums of their squares / Q^2;
//   6..8 sums of the bright pixels (luminance >= Q / 2), 9 their count;
//   10..12 sums of the dark pixels, 13 their count;
//   15, 16 the fractions of pixels with luminance >= 0.8 Q and <= 0.2 Q;
//   17 the number of sampled pixels; 18..20 sums of the flesh-tone pixels,
//   21 their count; 22 the area's pixel count (always written).
// A NaN sample counts as 0.
//
// With levels >= 1 (and room for 3 levels + 4 values from entry 30), the
// block of up to 128 x 128 pixels at the area's top-left corner, when both
// sides are at least 64, gives the wavelet statistics of its luma from entry
// 30 on and the gradient and noise histograms of its luma and chroma.
//
// Returns the number of pixels examined; 0 (record unchanged) for an empty area.
int computeGlobalStatistics(const BFImageBuffer& image, GlobalStatistics& record, int step, int levels);

// The block measures alone (wavelet values from entry 30 on, the gradient
// and noise histograms, the levels), as computeGlobalStatistics takes them
// from the top-left block of its area, of the top-left block of image's
// area: for a record whose other values came from samples of the same
// strip, which leave no full-resolution block to measure. Returns the
// block's pixel count, 0 when it is smaller than 64 on a side (its measures
// then stay zero).
int computeBlockStatistics(const BFImageBuffer& image, GlobalStatistics& record, int levels);
