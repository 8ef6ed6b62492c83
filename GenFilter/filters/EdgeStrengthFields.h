#pragma once

#include <vector>

// One entry of an edge field: two edge strengths.
struct EdgePair
{
    float x = 0.0f;
    float y = 0.0f;
};

// Edge strengths of a w x h grid (row by row, index r x w + c), in two fields
// the caller zeroes first:
//   P(r, c) = (to the right neighbour, to the lower neighbour),
//   Q(r, c) = (to the lower-right neighbour, to the lower-left neighbour).
// The differences (rows 0..h-2, columns 1..w-2) are smoothed by
// SmoothGradientField and then scaled by the pixel's brightness 0.5 Y + 0.5.
void ComputeLumaGradients(float const* luma, std::vector<EdgePair>& P, std::vector<EdgePair>& Q, int w, int h);
// The same from three interleaved channels, a difference being the weighted
// sum of the channels' absolute differences; brightness from channel 0.
void ComputeColorGradients(float const* pixels, std::vector<EdgePair>& P, std::vector<EdgePair>& Q, int w, int h,
                           float w0, float w1, float w2);
// A five-tap symmetric smoothing down the columns, then along the rows, with
// the ends mirrored; nothing when a side is 3 or less.
void SmoothGradientField(std::vector<EdgePair>& field, int w, int h);
