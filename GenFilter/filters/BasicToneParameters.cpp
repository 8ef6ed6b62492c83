#include "BasicToneParameters.h"

#include "ColourMatrices.h"

#include <algorithm>
#include <cmath>

BasicToneParameters::BasicToneParameters(std::shared_ptr<std::vector<int>> forward,
                                         std::shared_ptr<std::vector<int>> inverse)
    : gainCurveLow(kLevels, 1.0f)
    , gainCurveHigh(kLevels, 1.0f)
    , forwardToneTable(std::move(forward))
    , inverseToneTable(std::move(inverse))
{
}

void BasicToneParameters::setupSoftClip(float p, float knee)
{
    softClipKnee = knee;
    if (!(p > 1.0f))
        return;
    softClipHeadroom = p;
    softClipCurve.assign(kLevels, 0.0f);
    float const k = knee;
    for (int i = 0; i < kLevels; ++i)
    {
        float const x = float(i) / float(kLevels - 1) * p;
        float y;
        if (x <= k)
            y = x;
        else if (x <= p)
            y = k + (1.0f - k) * (1.0f - std::pow(std::fabs(1.0f - (x - k) / (p - k)), p));
        else
            y = 1.0f;
        softClipCurve[size_t(i)] = std::clamp(y, 0.0f, 1.0f);
    }
}

float BasicToneParameters::softClipValue(float x) const
{
    if (softClipHeadroom <= 1.0f || softClipCurve.size() != size_t(kLevels))
        return x;
    if (!(x > 0.0f))
        return 0.0f;
    if (x >= softClipHeadroom)
        return 1.0f;
    float const position = x / softClipHeadroom * float(kLevels - 1);
    int const lo = int(position);
    int const hi = std::min(lo + 1, kLevels - 1);
    float const f = position - float(lo);
    return softClipCurve[size_t(lo)] + (softClipCurve[size_t(hi)] - softClipCurve[size_t(lo)]) * f;
}

void BasicToneParameters::softClipKeyValues(float values[8]) const
{
    for (int i = 0; i < 8; ++i)
        values[i] = softClipValue(values[i]);
}

void BasicToneParameters::setupSaturation(float vibrance_, float saturation_)
{
    vibrance = vibrance_;
    saturation = saturation_;
    if (std::fabs(vibrance_) < 0.000001f)
        return;
    vibranceCurve.resize(kLevels);
    for (int i = 0; i < kLevels; ++i)
        vibranceCurve[size_t(i)] = std::cbrt(float(i) / float(kLevels - 1));
    std::vector<float> matrix;
    vibranceMatrix(matrix, vibrance_);
    std::copy(matrix.begin(), matrix.begin() + 9, saturationMatrix);
}
