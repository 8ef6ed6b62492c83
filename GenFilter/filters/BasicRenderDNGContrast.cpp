// The contrast curve and the blacks-and-whites curve of the basic panel.

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "BasicRenderDNG.h"
#include "ToneCurveMath.h"

using namespace ToneCurveMath;

namespace
{

// Positive contrast: a power toe up to the crossing point c and a power
// shoulder above it, 1 from 1 on.
struct PositiveContrast
{
    float c;
    float cPower;  // c^(-0.9999999)

    explicit PositiveContrast(float crossing) : c(crossing), cPower(std::pow(crossing, -0.9999999f)) {}

    float operator()(float u) const
    {
        if (u >= 1.0f)
            return 1.0f;
        if (u <= 0.0f)
            return 0.0f;
        // The toe's exponent is (1.8 - 0.2)/(1 - 0.2) in single precision.
        if (u <= c)
            return 0.2f * u + 0.8f * std::pow(u, 1.9999999f) * cPower;
        float const w = (u - c) / (1.0f - c);
        return c + (1.0f - c) * OnePow(w, 1.8f);
    }
};

// Negative contrast: a steep linear-power toe and a symmetric power segment,
// unbounded above 1.
struct NegativeContrast
{
    float c;
    float cPower;  // c^(-0.08888888)

    explicit NegativeContrast(float crossing) : c(crossing), cPower(std::pow(crossing, -0.08888888f)) {}

    float operator()(float u) const
    {
        if (u <= 0.0f)
            return 0.0f;
        // The toe's exponent is (1/1.8 - 6)/(1 - 6).
        if (u <= c)
            return 6.0f * u - 5.0f * std::pow(u, 1.0888889f) * cPower;
        float const w = (u - c) / (1.0f - c);
        float S = 0.0f;
        if (w >= 1.0f)
            S = 0.5f * (std::pow(w, 1.4f) + 1.0f + std::pow(w - 1.0f, 0.71428573f));
        else if (w > 0.0f)
            S = 0.5f * (std::pow(w, 1.4f) + 1.0f - std::pow(1.0f - w, 0.71428573f));
        return c + (1.0f - c) * S;
    }
};

template <typename Curve>
void MixAndMultiply(std::vector<float>& lowHalf, std::vector<float>& highHalf, uint32_t n, float o, Curve const& curve)
{
    auto y = [o, &curve](float u) { return o * curve(u) + (1.0f - o) * u; };
    MultiplyLow(lowHalf, n, y);
    MultiplyHigh(highHalf, n, y);
}

}  // namespace

void BasicRenderDNG::ContrastDNGLUT(std::vector<float>& lowHalf, std::vector<float>& highHalf, uint32_t n, float amount, float crossing)
{
    char const* const who = "BasicRenderDNG::ContrastDNGLUT";
    if (!(crossing > 0.0f && crossing < 1.0f))
        throw std::invalid_argument(std::string(who) + ": the crossing point must lie strictly between 0 and 1");
    if (!CheckPair(who, lowHalf, highHalf, n))
        return;
    if (amount > 0.0f)
        MixAndMultiply(lowHalf, highHalf, n, amount / 100.0f, PositiveContrast(crossing));
    else
        MixAndMultiply(lowHalf, highHalf, n, amount / -100.0f, NegativeContrast(crossing));
}

void BasicRenderDNG::BlacksAndWhitesDNGLUT(std::vector<float>& lowHalf,
                                           std::vector<float>& highHalf,
                                           uint32_t n,
                                           BlacksAndWhitesPoints& record,
                                           float whites,
                                           float blacks,
                                           float referenceBlack,
                                           float measured)
{
    if (!CheckPair("BasicRenderDNG::BlacksAndWhitesDNGLUT", lowHalf, highHalf, n))
        return;
    float const unitBlack = blacks * 0.01f;
    float const unitWhite = whites * 0.01f;
    float const m = std::min(measured, 1.0f);
    float const bb = referenceBlack + 0.05f * m;
    // Positive whites pull the white point down towards half the measured
    // level; negative blacks push the black point up.
    float const W = 1.0f + std::max(unitWhite, 0.0f) * (0.5f * m - 1.0f);
    float K = std::max(-unitBlack, 0.0f) * std::max(bb, 0.0f);
    K = std::min(K, W / 2.0f);
    float const range = W - K;
    float const H = K + 0.25f * range;
    float const R = range > 0.000001f ? 1.0f / range : 1.0f;
    record.blackPoint = K;
    record.halfwayPoint = H;
    record.whitePoint = W;
    record.range = range;
    record.rangeReciprocal = R;
    record.unitBlack = unitBlack;
    record.unitWhite = unitWhite;

    float const p1 = 2.0f / (1.0f - 0.5f * ((1.0f - W) + std::min(unitWhite, 0.0f))) - 1.0f;
    float const D1 = std::pow(0.75f, p1 - 1.0f);
    float const p2 = 2.0f / (1.0f + 0.25f * std::max(unitBlack, 0.0f)) - 1.0f;
    float const D2 = std::exp2(-2.0f * (p2 - 1.0f));
    // Both segments meet at H with the value 0.25.
    auto F = [=](float v) {
        if (v < K)
            return 0.0f;
        if (v > W)
            return 1.0f;
        float const k = (v - K) * R;
        if (v < H)
            return range * std::pow(k, p2) / D2 + 16.0f * k * k * k * (1.0f - range);
        return 1.0f - std::pow(1.0f - k, p1) / D1;
    };
    // Composes: maps the current curve value of every entry.
    lowHalf[0] = 1.0f;
    for (uint32_t i = 1; i < n; ++i)
    {
        float const x = SamplePoint(i, n);
        lowHalf[i] = F(lowHalf[i] * x) / x;
    }
    for (uint32_t i = 0; i < n; ++i)
    {
        float const X = 1.0f + SamplePoint(i, n);
        highHalf[i] = F(highHalf[i] * X) / X;
    }
}
