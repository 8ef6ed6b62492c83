// The highlights and shadows curves of the basic panel, with the two offered
// alternative builders.

#include <algorithm>
#include <cmath>

#include "BasicRenderDNG.h"
#include "ToneCurveMath.h"

using namespace ToneCurveMath;

namespace
{

// Mixes a curve with the identity in the proportion o.
template <typename Curve>
auto Mixed(float o, Curve const& curve)
{
    // Copies the curve into the result, since callers pass temporaries that are gone by the time
    // the mix is evaluated. A proportion of 0 gives the identity and 1 the full curve.
    return [o, curve](float v) { return o * curve(v) + (1.0f - o) * v; };
}

// Positive highlights: brightens the upper midtones and rolls into white.
// lowerTone is d - 0.1 as the builder limits it.
auto BrightenHighlights(float c, float d, float lowerTone)
{
    float const f = std::pow(lowerTone / 0.7f, 0.3f);
    // A darker tone gives a larger exponent: a lowerTone of 0.7 yields 1.2, and 0 yields 3.2.
    float const p = 3.2f - 2.0f * f;
    // The level reached at d, where the roll-off takes over; c = 0.4 and d = 0.8 give 0.92.
    float const T = 1.2f * (d - c) + 1.1f * c;
    return [c, d, p, T](float v) {
        if (v <= 0.0f)
            return 0.0f;
        // Together with the test against d, this keeps d = 1 from dividing by zero in the
        // roll-off.
        if (v >= 1.0f)
            return 1.0f;
        if (v <= c)
            return 1.1f * v;
        if (v <= d)
            return 1.2f * (v - c) + 1.1f * c;
        return T + (1.0f - T) * OnePow((v - d) / (1.0f - d), p);
    };
}

// Negative shadows: deepens the shadows with a power toe up to k.
auto DeepenShadows(float k)
{
    float const h = 0.8f * k;
    // This exponent gives the toe the same slope at k as the line above it. For k = 0.5, h is 0.4
    // and p is 2, and both sides have slope 1.2. k must lie strictly between 0 and 1.
    float const p = (k - h) * 2.5f / k / (1.0f - k) + 1.0f;
    return [k, h, p](float v) {
        if (v <= k)
            return 0.4f * v + 0.4f * k * std::pow(v / k, p);
        return h + (v - k) * (1.0f - h) / (1.0f - k);
    };
}

}  // namespace

void BasicRenderDNG::HighlightsDNGLUT(std::vector<float>& lowHalf,
                                      std::vector<float>& highHalf,
                                      uint32_t n,
                                      float amount,
                                      float b,
                                      float c,
                                      float d)
{
    if (!CheckPair("BasicRenderDNG::HighlightsDNGLUT", lowHalf, highHalf, n))
        return;
    if (amount > 0.0f)
    {
        MultiplyLow(lowHalf, n, Mixed(amount / 100.0f, BrightenHighlights(c, d, Clamp(d - 0.1f, 0.0f, 1.0f))));
        return;
    }
    // Compresses the highlights so that 1 lands on the level o.
    float const M = amount / -100.0f;
    float const o = b <= 0.9f ? 0.95f * b : Clamp(0.93f * (0.25f * d + 0.75f * b), 0.5f, 0.95f);
    float const B = Clamp(c, 0.1f, 0.9f);
    // The exponent is continuous in B: 1.7 at 0.1, 1.3 at 0.5, 2.0 at 0.7 and 1.15 at 0.9.
    float p;
    if (B <= 0.5f)
        p = 1.7f - (B - 0.1f) * 0.4f / 0.4f;
    else if (B <= 0.7f)
        p = 1.3f + (B - 0.5f) * 0.7f / 0.2f;
    else
        p = 2.0f - 0.85f * (B - 0.7f) / 0.2f;
    float const E = B <= 0.7f ? 2.0f : p;
    // The toe ends at Z and the straight middle piece at H. With b = 0.8, c = 0.4 and d = 0.6 they
    // are 0.5 and 0.7, the levels there are about 0.33 and 0.56, and input 1 lands on 0.76.
    float const Z = (B + d) / 2.0f;
    float const F = Clamp(1.0f - Z / E, 0.0f, 1.0f);
    float const J = 1.0f - std::pow(F, p);
    // 0.7 times the slope of the toe at Z.
    float const G = 0.7f * (p / E) * std::pow(F, p - 1.0f);
    float const H = (b + d) / 2.0f;
    // The level at H: the toe's level carried on with slope G, plus an extra lift of up to 0.2
    // that grows with d.
    float const K = Clamp(0.4f * d - 0.1f, 0.0f, 0.2f) + G * (H - Z) + J;
    // The slope from (Z, J) to (H, K). When Z and H coincide there is no such slope, and G stands
    // in.
    float const L = std::fabs(H - Z) >= 0.00000001f ? (K - J) / (H - Z) : G;
    float const O = 0.8f * L;
    float const P = 1.0f - H;
    // What remains at v = 1 after the linear part; the seventh power adds it so that the curve
    // ends on o.
    float const Q = o - K - O * P;
    // The derivative of the last piece at v = 1.
    float const S = 7.0f * Q / P + O;
    auto Y = [=](float v) {
        if (v <= Z)
            return 1.0f - std::pow(Clamp(1.0f - v / E, 0.0f, 1.0f), p);
        if (v <= H)
            return J + L * (v - Z);
        return K + O * (v - H) + Q * std::pow((v - H) / P, 7.0f);
    };
    MultiplyLow(lowHalf, n, Mixed(M, Y));
    // Above 1 the curve continues as the straight line through (1, o) with the end slope.
    MultiplyHigh(highHalf, n, Mixed(M, [o, S](float X) { return o + S * (X - 1.0f); }));
}

void BasicRenderDNG::ShadowsDNGLUT(std::vector<float>& lowHalf,
                                   std::vector<float>& highHalf,
                                   uint32_t n,
                                   float amount,
                                   float c,
                                   float d,
                                   float e)
{
    if (!CheckPair("BasicRenderDNG::ShadowsDNGLUT", lowHalf, highHalf, n))
        return;
    if (amount <= 0.0f)
    {
        MultiplyLow(lowHalf, n, Mixed(amount / -100.0f, DeepenShadows(0.2f * c + 0.8f * d)));
        return;
    }
    // Lifts the shadows with a cube-root toe: c goes to m, at most 2c.
    constexpr float kRootOfOffset = 0.046416037f;  // 0.0001^(1/3)
    // The offset keeps the slope at black finite. Y subtracts its root again, so that 0 stays at
    // 0, and scales the result so that c lands on m.
    float const l0 = std::pow(c + 0.0001f, 0.333333f);
    float const e1 = 2.0f * (d - c) + (e - c);
    // Runs from -0.4 for close tones to 0 for spread ones, so e2 goes 70 to 100 percent of the way
    // from c to d. With c = 0.1, d = 0.3 and e = 0.5, t is 0 and e2 is 0.3, which the limit of 2c
    // cuts to 0.2.
    float const t = e1 < 0.4f ? -0.4f : std::min(e1, 0.8f) - 0.8f;
    float const e2 = c + (1.0f + 0.75f * t) * (d - c);
    float const m = Clamp(e2, c, 2.0f * c);
    auto Y = [=](float v) {
        if (v <= c)
            return (std::pow(v + 0.0001f, 0.333333f) - kRootOfOffset) * m / (l0 - kRootOfOffset);
        return m + (v - c) * (1.0f - m) / (1.0f - c);
    };
    MultiplyLow(lowHalf, n, Mixed(amount / 100.0f, Y));
}

void BasicRenderDNG::HighlightsDNGLUTAlt(std::vector<float>& lowHalf,
                                         std::vector<float>& highHalf,
                                         uint32_t n,
                                         float amount,
                                         float b,
                                         float c,
                                         float d)
{
    if (!CheckPair("BasicRenderDNG::HighlightsDNGLUTAlt", lowHalf, highHalf, n))
        return;
    if (amount > 0.0f)
    {
        // Levels below 0.1 would raise a negative number to a fractional power.
        MultiplyLow(lowHalf, n, Mixed(amount / 100.0f, BrightenHighlights(c, d, std::max(d - 0.1f, 0.0f))));
        return;
    }
    float const M = amount / -100.0f;
    float const bc = std::min(b, 0.95f);
    float const s = Clamp(d - 0.2f, -0.1f, 0.2f);
    float const l = 0.8f * bc + s;
    float const m = (d + bc) / 2.0f;
    float const k = (c + d) / 2.0f;
    float const g = 0.5f * s + 0.4f;
    float const t = 0.8f * k;
    // The level at m, reached from t with slope g. The parabola that follows covers the rest, q,
    // up to the level l at bc.
    float const u = (m - k) * g + t;
    float const q = l - u;
    // Three quarters of the slope with which the parabola arrives at bc. When bc equals m the
    // parabola has no width, so a fixed slope is used.
    float const v = std::fabs(bc - m) >= 0.00000001f ? 1.5f * q / (bc - m) : 1.5f;
    auto Y = [=](float w) {
        if (w <= k)
            return 0.8f * w;
        if (w <= m)
            return t + g * (w - k);
        if (w <= bc)
        {
            float const r = (w - m) / (bc - m);
            return u + q * (r * r);
        }
        return l + v * (w - bc);
    };
    MultiplyLow(lowHalf, n, Mixed(M, Y));
    MultiplyHigh(highHalf, n, Mixed(M, [l, v](float X) { return l + v * (X - 1.0f); }));
}

void BasicRenderDNG::ShadowsDNGLUTAlt(std::vector<float>& lowHalf,
                                      std::vector<float>& highHalf,
                                      uint32_t n,
                                      float amount,
                                      float b,
                                      float c,
                                      float d)
{
    if (!CheckPair("BasicRenderDNG::ShadowsDNGLUTAlt", lowHalf, highHalf, n))
        return;
    if (amount <= 0.0f)
    {
        MultiplyLow(lowHalf, n, Mixed(amount / -100.0f, DeepenShadows(0.2f * b + 0.8f * c)));
        return;
    }
    float const s = b < 0.06f ? 0.0f : std::min(b, 0.25f) - 0.06f;
    // The slope at black: 2 for b up to 0.06, and 12 at b = 0.2.
    float const h = 10.0f * s / 0.14f + 2.0f;
    // Set so that the toe leaves c with slope 0.95 - 0.15 s / 0.14, which is 0.8 at b = 0.2.
    float const p = (h - (0.95f - 0.15f * s / 0.14f)) / (h - 1.1f);
    float const L = -(h - 1.1f) / std::pow(c, p - 1.0f);
    // Works out to 1.1c whatever h is, because L cancels the part of h above 1.1. c must be
    // positive.
    float const top = h * c + L * std::pow(c, p);
    float const dc = Clamp(d, 0.6f, 0.9f);
    auto Y = [=](float v) {
        if (v <= 0.0f)
            return 0.0f;
        if (v <= c)
            return h * v + L * std::pow(v, p);
        // A straight line from (c, top) back to the identity at dc; it needs c below dc.
        if (v <= dc)
            return top - (v - c) * (top - dc) / (dc - c);
        return v;
    };
    MultiplyLow(lowHalf, n, Mixed(amount / 100.0f, Y));
}
