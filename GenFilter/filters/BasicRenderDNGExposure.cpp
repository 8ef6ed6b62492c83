// The exposure curves of the basic panel and the two offered roll-off helpers.

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "BasicRenderDNG.h"
#include "ToneCurveMath.h"

using namespace ToneCurveMath;

namespace
{

// Tables over the magnitude of ev, 0 to 5 stops.
constexpr float kAmplitudeRendered[6] = {1.0f, 1.0f, 0.57f, 0.26f, 0.11f, 0.04f};
// Entry i belongs to i stops down and is the level that input 1 lands on before scaling. At two
// stops the raw curve keeps 0.9 where the rendered one keeps 0.57.
constexpr float kAmplitudeRaw[6] = {1.0f, 1.0f, 0.9f, 0.3f, 0.13f, 0.064f};
// (s, a, a1) of the rendered negative curve.
constexpr float kShapeRendered[6][3] = {
    {1.0f, 1.0f, 1.0f}, {0.76f, 3.5f, 4.0f}, {0.5f, 4.0f, 4.5f}, {0.42f, 4.5f, 5.0f}, {0.32f, 5.0f, 5.5f}, {0.3f, 5.5f, 6.0f}};
// (ra, rb) of the rendered positive curve.
constexpr float kRateRendered[6][2] = {
    {1.0f, 1.0f}, {1.6f, 0.9f}, {1.75f, 0.875f}, {1.8f, 0.85f}, {1.85f, 0.825f}, {1.9f, 0.8f}};

// NegativeCurve changes from its toe to its shoulder here. kAboveKnee is the width of the
// shoulder, so the two constants must change together.
constexpr float kKnee = 0.6f;
constexpr float kAboveKnee = 0.39999998f;  // 1 - 0.6 in single precision

// Reads a six-entry table at u in [0, 5] by the table lookup rule; entry(i)
// gives entry i.
template <typename Entry>
float ReadStopTable(Entry entry, float u)
{
    float const f0 = std::floor(u);
    float const f1 = std::ceil(u);
    int const i0 = int(f0);
    int const i1 = int(f1);
    // At a whole u both weights below would be zero, so the entry is returned directly. At u = 1.5
    // the rendered amplitude is 0.5 * 1.0 + 0.5 * 0.57 = 0.785.
    if (i0 == i1)
        return entry(i0);
    return (f1 - u) * entry(i0) + (u - f0) * entry(i1);
}

float StopMagnitude(char const* who, float ev)
{
    if (!std::isfinite(ev))
        throw std::invalid_argument(std::string(who) + ": exposure must be finite");
    // The cap keeps the position on the last of the six entries. It applies to the table position
    // only: the callers still take exp2 of the full ev.
    return std::min(std::fabs(ev), 5.0f);
}

// The amplitude J of the negative curve: the builder's table scaled by the
// clamped shape factors.
float NegativeAmplitude(float const (&table)[6], float u, float c, float d)
{
    float const cc = Clamp(c, 0.95f, 1.05f);
    // d from 1 to 1.3 maps linearly onto 0.95 .. 1.1 (0.15000004 is 1.1 - 0.95).
    float const dd = d < 1.0f ? 0.95f : 0.95f + (std::min(d, 1.3f) - 1.0f) * 0.15000004f / 0.3f;
    float const scale = cc * dd;
    // Entries are limited to 0 .. 1 before they are interpolated. With c = d = 1 the scale is
    // 0.95, so two stops down on the rendered table gives 0.5415.
    return ReadStopTable([&table, scale](int i) { return Clamp(table[i] * scale, 0.0f, 1.0f); }, u);
}

// The negative-exposure curve: a linear plus a power term up to the knee, a
// power shoulder up to (1, J), then a straight line.
struct NegativeCurve
{
    float slope = 0.0f;
    float A = 0.0f;
    float a = 0.0f;
    float a1 = 0.0f;
    float B = 0.0f;
    float y0 = 0.0f;
    float y0d = 0.0f;
    float y1 = 0.0f;
    float y1d = 0.0f;

    // Chooses the coefficients so that the pieces join with equal value and slope at the knee, and
    // with equal value and slope at 1. The shoulder exponent must exceed 1, or its power term
    // would add slope at the knee. One rendered stop down with c = d = 1 has slope 0.38 and J =
    // 0.95, which gives y0 of about 0.323 and B of about 9.85.
    NegativeCurve(float J, float slopeAtBlack, float exponent, float shoulderExponent)
        : slope(slopeAtBlack), a(exponent), a1(shoulderExponent)
    {
        A = J - slope;
        y0 = slope * kKnee + A * std::pow(kKnee, a);
        y0d = slope + a * A * std::pow(kKnee, a - 1.0f);
        // Solves y(1) = J for B: what the tangent from the knee still lacks at x = 1 is supplied
        // by the power term.
        B = (J - y0 - kAboveKnee * y0d) / std::pow(kAboveKnee, a1);
        y1 = J;
        y1d = y0d + a1 * B * std::pow(kAboveKnee, a1 - 1.0f);
    }

    float operator()(float x) const
    {
        if (x <= kKnee)
            return slope * x + A * std::pow(x, a);
        if (x <= 1.0f)
            return y0 + y0d * (x - kKnee) + B * std::pow(x - kKnee, a1);
        return y1 + y1d * (x - 1.0f);
    }

    // Leaves posA and posB as they were; those are set by the positive branch of
    // ExposureDNGEXPLUT. The positive raw curve writes nothing to the record.
    void Record(ExposureCurveCoefficients& record) const
    {
        record.X0 = kKnee;
        record.A = A;
        record.B = B;
        record.a = a;
        record.y0 = y0;
        record.y0d = y0d;
        record.a1 = a1;
        record.y1 = y1;
        record.y1d = y1d;
        record.slope = slope;
    }
};

void MultiplyNegative(std::vector<float>& lowHalf, std::vector<float>& highHalf, uint32_t n, NegativeCurve const& y)
{
    // y(0) = 0: the first gain becomes 0.
    lowHalf[0] *= y(0.0f);
    MultiplyLow(lowHalf, n, y);
    MultiplyHigh(highHalf, n, y);
}

}  // namespace

void BasicRenderDNG::ExposureDNGEXPLUT(std::vector<float>& lowHalf,
                                       std::vector<float>& highHalf,
                                       int n,
                                       ExposureCurveCoefficients& record,
                                       float ev,
                                       float c,
                                       float d)
{
    char const* const who = "BasicRenderDNG::ExposureDNGEXPLUT";
    // Comes before the table check, so a non-finite ev throws even when CheckPair would end the
    // call.
    float const u = StopMagnitude(who, ev);
    if (!CheckPair(who, lowHalf, highHalf, n))
        return;
    uint32_t const count = uint32_t(n);
    float const power = std::exp2(ev);
    if (ev < 0.0f)
    {
        float const J = NegativeAmplitude(kAmplitudeRendered, u, c, d);
        float const s = ReadStopTable([](int i) { return kShapeRendered[i][0]; }, u);
        float const a = ReadStopTable([](int i) { return kShapeRendered[i][1]; }, u);
        float const a1 = ReadStopTable([](int i) { return kShapeRendered[i][2]; }, u);
        NegativeCurve const y(J, power * s, a, a1);
        y.Record(record);
        MultiplyNegative(lowHalf, highHalf, count, y);
        return;
    }
    // Both rates grow with 2^ev: one stop up gives posA = 3.2 and posB = 1.8. At ev = 0 both are
    // 1, and 0.5 maps to about 0.508.
    float const posA = power * ReadStopTable([](int i) { return kRateRendered[i][0]; }, u);
    float const posB = power * ReadStopTable([](int i) { return kRateRendered[i][1]; }, u);
    record.posA = posA;
    record.posB = posB;
    // Dividing by this makes the second term reach exactly 1 at x = 1, where the weight of the
    // first term is zero.
    float const endB = 1.0f - std::exp(-posB);
    // Rolls into white at 1; the identity above 1.
    MultiplyLow(lowHalf, count, [posA, posB, endB](float x) {
        float const ea = 1.0f - std::exp(-posA * x);
        float const eb = 1.0f - std::exp(-posB * x);
        // Near black the first term dominates and sets the slope to posA; towards white the weight
        // moves to the slower rate posB.
        return (1.0f - x) * ea + x * eb / endB;
    });
}

void BasicRenderDNG::ExposureDNGRawLUT(std::vector<float>& lowHalf,
                                       std::vector<float>& highHalf,
                                       int n,
                                       ExposureCurveCoefficients& record,
                                       float ev,
                                       float c,
                                       float d)
{
    char const* const who = "BasicRenderDNG::ExposureDNGRawLUT";
    float const u = StopMagnitude(who, ev);
    if (!CheckPair(who, lowHalf, highHalf, n))
        return;
    uint32_t const count = uint32_t(n);
    float const power = std::exp2(ev);
    if (ev < 0.0f)
    {
        float const J = NegativeAmplitude(kAmplitudeRaw, u, c, d);
        // The exponent runs without a jump from 5 at one stop down to 6 at two stops down; -1.5
        // gives 5.5.
        float a = 6.0f;
        if (ev >= -1.0f)
            a = 5.0f;
        else if (ev > -2.0f)
            a = 4.0f - ev;
        // The slope at black is the plain 2^ev, without the shape factor that the rendered curve
        // applies.
        NegativeCurve const y(J, power, a, a - 1.0f);
        y.Record(record);
        MultiplyNegative(lowHalf, highHalf, count, y);
        return;
    }
    // g is the slope at black, and the curve reaches 1 at x = 1 for a positive g. One stop up
    // gives g = 2 * 0.96 = 1.92, which takes 0.5 to about 0.736.
    float const g = power * (0.975f - 0.015f * ev);
    MultiplyLow(lowHalf, count, [g](float x) { return 1.0f - std::pow(1.0f - x, g); });
}

// Overwrites both halves with gains y/x, where the exposure builders multiply into them. lowHalf
// covers x from 0 to 1 and highHalf x from 1 to 2.
void BasicRenderDNG::FillRolloffLutPair(std::vector<float>& lowHalf, std::vector<float>& highHalf, uint32_t n, float a, float b)
{
    if (!CheckPair("BasicRenderDNG::FillRolloffLutPair", lowHalf, highHalf, n))
        return;
    if (a > 0.0f)
    {
        // The level of the line x/b at 0.6, where the middle piece has to meet it. With a = 0.2
        // and b = 1.2 it is 0.5, and x = 0.4 gets the gain 0.35 / 0.4 = 0.875.
        float const top = 0.6f / b;
        for (uint32_t i = 0; i < n; ++i)
        {
            float const x = SamplePoint(i, n);
            if (x <= a)
                lowHalf[i] = 1.0f;
            else if (x <= 0.6f)
                lowHalf[i] = ((x - a) / (0.6f - a) * (top - a) + a) / x;
            else
                lowHalf[i] = 1.0f / b;
            highHalf[i] = 1.0f / b;
        }
        return;
    }
    // y = x - 1.045 (x/2)^(2/1.045): flat at x = 2, where it reaches 0.955.
    auto gain = [](float x) { return 1.0f - 1.0450001f * std::pow(x / 2.0f, 1.9138755f) / x; };
    // The formula divides by x, so entry 0 is set to the limit of the gain at black.
    lowHalf[0] = 1.0f;
    for (uint32_t i = 1; i < n; ++i)
        lowHalf[i] = gain(SamplePoint(i, n));
    for (uint32_t i = 0; i < n; ++i)
        highHalf[i] = gain(1.0f + SamplePoint(i, n));
}

void BasicRenderDNG::LiftToneLutToe(std::vector<float>& curve, std::vector<float>& copy, uint32_t n)
{
    if (n == 0)
        return;
    RequireEntries("BasicRenderDNG::LiftToneLutToe", curve.size(), n, 2);
    constexpr float kToe = 0.017731f;
    // The entry of x = kToe: 1162 for 65536 entries.
    uint32_t const toeEntry = uint32_t(std::lround(double(kToe) * double(n - 1)));
    float const v = curve[toeEntry] + 0.052276354f;  // 0.05322 (1 - kToe)
    // Once the lifted curve reaches 0.18 at the toe, both tables stay untouched and copy is not
    // resized.
    if (v >= 0.18f)
        return;
    if (copy.size() < n)
        copy.resize(n);
    for (uint32_t i = 0; i < n; ++i)
    {
        float const x = SamplePoint(i, n);
        // Below kToe a straight line from 0.18 at black down to v replaces the curve; above it the
        // curve is raised by an amount that fades to zero at 1. With v = 0.1, half of kToe gives
        // 0.14. v was read before the loop because curve is rewritten in place.
        float const value = x < kToe ? 0.18f + x * (v - 0.18f) / kToe : curve[i] + 0.05322f * (1.0f - x);
        curve[i] = value;
        copy[i] = value;
    }
}
