#pragma once

#include "WaveletFilterSet.h"

#include <functional>
#include <vector>

// One level of a periodic one-dimensional wavelet transform of a[1..n] (a
// points one element before the first value; n a power of two, nothing for
// n < 4): forward for direction >= 0, inverse otherwise.
void daub4Step(float* a, int n, int direction);
void filterStep(WaveletFilterSet const& filter, float* a, int n, int direction);

using WaveletStep = std::function<void(float*, int, int)>;

// The separable multi-level transform of rows x columns floats (row stride
// columns): rows then columns at each level, the low-pass corner halving.
void waveletTransform2D(float* square, int columns, int rows, int direction, WaveletStep const& step, int levels);

// The value of rank (m - 1) / 2 of the m values, selected in place (the
// order changes); 0 for no values.
float selectMedian(std::vector<float>& values);

// A separable Daubechies wavelet transform of one float plane: the plane is
// copied into a zero-padded square whose side is a power of two, transformed
// over a number of levels and copied back. The planes stay the caller's.
//
// After a forward transform with L levels (b = squareBounds) the top-left
// b[1] x b[1] corner holds the approximation; level k = 1 (coarsest) .. L has
// its horizontal band at rows [0, b[k]) x columns [b[k], b[k+1]), its vertical
// band at rows [b[k], b[k+1]) x columns [0, b[k]) and its diagonal band at
// rows and columns [b[k], b[k+1]).
class WaveletTransform2D
{
public:
    // filterKind 0: the four-tap step; 1: the general step of filterLength
    // taps (4, 12 or 20; other lengths give 12); others: no transform.
    // Levels outside 1..maxLevels give 1. state reads 0 when the square could
    // not be allocated.
    void setup(float const* input, float* output, int width, int height, int levels, int filterKind,
               int filterLength);
    void load();
    void store();
    // load, then transform the square (+1 forward, -1 inverse); state
    // becomes that direction.
    void forward(int direction = 1);
    // Transform the square back, then store.
    void inverse();
    int paddedSize(int& width, int& height) const;
    void setBuffers(float const* input, float* output);
    void copyCoefficientsTo(float* destination) const;
    void copyCoefficientsFrom(float const* source);

    // The 3L + 4 noise and structure measures of the forward-transformed
    // square: approximation spread, detail spread per level, diagonal noise
    // per level, neighbour contrast per level, and the edge-free noise of the
    // three orientations. Returns the count, also stored in count.
    int coefficientStatistics(std::vector<float>& values, int& count) const;

    // Parts of the statistics, public for their tests.
    double neighbourContrastSum(int firstRow, int endRow, int firstColumn, int endColumn) const;
    bool interScaleProducts(std::vector<float>& products, int kind) const;
    float meanBandMaximum(std::vector<float> const& products, int flags) const;
    static float deviationBelow(std::vector<float> const& products, float threshold);

    float* coefficients() { return square_; }
    float const* coefficients() const { return square_; }

    float const* input = nullptr;
    float* output = nullptr;
    int width = 0;
    int height = 0;
    int widthLog2 = 0;
    int heightLog2 = 0;
    int paddedWidth = 0;
    int paddedHeight = 0;
    int N = 0;
    int maxLevels = 0;
    int filterKind = 0;
    int filterLength = 4;
    int levels = 0;
    std::vector<int> squareBounds;
    std::vector<int> widthBounds;
    std::vector<int> heightBounds;
    WaveletFilterSet filterSet;
    int state = 0;

private:
    void transform(int direction);
    float at(int row, int column) const { return square_[size_t(row) * size_t(N) + size_t(column)]; }
    // Side of the level-2 band used by the edge-free noise; 0 below 2 levels.
    int productSide() const;

    std::vector<float> storage_;
    float* square_ = nullptr;
};
