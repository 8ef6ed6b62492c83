#pragma once

#include <cstdint>
#include <vector>

#include "SampleOffset.h"

// Shapes of a square SampleWindow.
enum SampleWindowShape : int32_t
{
    kSampleWindowFullGrid = 0,
    kSampleWindowCentreFirst = 1,
    kSampleWindowSquareRings = 2,
    kSampleWindowCentreFirstShuffled = 3,
    kSampleWindowNone = 4,
    kSampleWindowCross = 5,
    kSampleWindowDiagonals = 6
};

// The neighbourhood of a pixel in a row-major plane: relative positions with
// their linear offsets for the plane's row stride, and optionally normalised
// Gaussian weights. When radiusX differs from radiusY the entries are the full
// rectangle (step 1), whatever the shape.
class SampleWindow
{
public:
    // Empty window; callers may set the fields and call buildOffsets.
    SampleWindow() = default;
    // Square window: radius below 2 becomes 1, step limited to 1..radius,
    // capacity (2 radius + 1)^2; the entries are built at once.
    SampleWindow(int rowStride, int radius, int step, int shape);

    // Fills the entries from the fields; returns the count (0 for shape 4 and
    // unknown shapes).
    int buildOffsets();

    // Gaussian weights exp(-(dx^2 + dy^2) / (2 sigma^2)) normalised to sum 1
    // (sigma 0 means radiusX / 3). The outputs are grown to count when shorter
    // and receive the entries and the weights. Returns count.
    int gaussianWeights(std::vector<SampleOffset>& entries, std::vector<float>& weightsOut, float sigma);

    // Frees both lists; the window is not to be used afterwards.
    void release();

    int32_t rowStride = 0;
    int32_t radiusX = 0;
    int32_t radiusY = 0;
    int32_t step = 1;
    int32_t shape = kSampleWindowNone;
    int32_t positionsPerAxis = 0;
    int32_t count = 0;
    int32_t capacity = 0;
    std::vector<SampleOffset> offsets;
    std::vector<float> weights;

private:
    bool add(int dx, int dy);
};
