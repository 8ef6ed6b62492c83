#pragma once

#include "BFImageBuffer.h"

// The derivative of a one-row Gaussian kernel (first differences, their mean
// removed so the kernel sums to 0), and the gradient magnitude of a
// one-channel image with it over an area: sqrt(gx^2 + gy^2) x n / codes per
// stop, the gradient in stops per kernel width; taps outside the area are
// mirrored into it. The passes run on the given number of threads.
BFImageBufferPtr derivativeKernel(BFImageBuffer const& gaussian);
bool gradientMagnitude(BFImageBuffer const& luminance, BFImageBuffer const& kernel, IntRect const& area,
                       float codesPerStop, BFImageBuffer& gradient, int threads);
