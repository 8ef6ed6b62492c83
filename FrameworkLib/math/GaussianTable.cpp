/*
 * Builds a cumulative Gaussian by summing samples of the bell curve and rescaling the sums. mean
 * and sigma must be set before Init, which derives the range from them, and fill comes after.
 */
#include "GaussianTable.h"

#include <cmath>

bool GaussianTable::Init(int newSize)
{
    return FloatTable::Init(newSize, mean + 3.0f * sigma);
}

void GaussianTable::fill()
{
    if (!data)
        return;
    float const step = range / float(size - 1);
    // Without a spread the curve is a step at the mean.
    if (!(sigma > 0.0f))
    {
        for (int i = 0; i < size; ++i)
            data[i] = float(i) * step >= mean ? 1.0f : 0.0f;
        data[0] = 0.0f;
        data[size - 1] = 1.0f;
        return;
    }
    auto g = [this](float x) { return std::exp(-(x - mean) * (x - mean) / (2.0f * sigma * sigma)); };
    float const g0 = g(0.0f);
    data[0] = g0;
    for (int i = 1; i < size; ++i)
        data[i] = data[i - 1] + g(float(i) * step);
    // Leaving out g0 makes entry 0 exactly 0 and the last entry 1.
    float const total = data[size - 1] - g0;
    for (int i = 0; i < size; ++i)
        data[i] = total > 0.0f ? (data[i] - g0) / total : float(i) / float(size - 1);
}
