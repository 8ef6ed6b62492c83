// The basic panel's step kernels on the OpenCL device, each against a plain
// loop over the same pixels that evaluates the step's curve directly.
#include "BasicPanelGPUOps.h"

#include "BFImageBufferMetaType.h"
#include "OpenCLTestDevice.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <functional>
#include <random>

namespace
{

using Pixel = std::array<float, 3>;

// 37 by 23 gives 851 pixels, stored row by row at y * kWidth + x. The sides differ, so a swap of x
// and y in a kernel or helper moves samples to other places.
constexpr int kWidth = 37;
constexpr int kHeight = 23;

// A NaN fails both comparisons and is returned as it came, so it survives to worst(), which looks
// for NaNs on both sides.
float bound(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

float clamp01(float v)
{
    return std::min(std::max(v, 0.0f), 1.0f);
}

// Random pixels, the first ones set to values the steps treat specially.
std::vector<Pixel> pixels(unsigned seed, float lo, float hi)
{
    // A given seed repeats the same list for the same standard library. Calls with different seeds
    // give unrelated random pixels, apart from the special ones at the front.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(lo, hi);
    std::vector<Pixel> list(size_t(kWidth * kHeight));
    for (Pixel& p : list)
        p = {value(random), value(random), value(random)};
    // These ignore lo and hi, so 2.5 turns up even when hi is 1.0. Greys take the branches for
    // equal channels, two equal highs or lows test ties in the channel order, 8.2118790552e-4 is
    // where gamma18() changes formula, and values above 1 reach the clamps. They sit at the same
    // indices in each list, so an input and a work image agree on these pixels.
    Pixel const special[] = {{0.0f, 0.0f, 0.0f},     {1.0f, 1.0f, 1.0f},    {0.5f, 0.5f, 0.5f},
                             {8.2118790552e-4f, 0.2f, 0.9f}, {1.2f, 0.3f, 0.3f}, {0.7f, 0.7f, 0.2f},
                             {0.62f, 0.45f, 0.36f},  {2.5f, 0.1f, 1.0f},    {0.25f, 0.25f, 0.9f}};
    std::copy(std::begin(special), std::end(special), list.begin());
    return list;
}

// Values go in unclamped, so samples below 0 and above 1 reach the device. With four channels the
// last one is a ramp by column, 0.01 * x, from 0 at the left to 0.36 at x = 36, which the
// transparency test expects back.
BFImageBufferPtr hostImage(std::vector<Pixel> const& list, int channels = 3)
{
    auto image = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, channels == 4),
                                                 IntRect(0, 0, kWidth, kHeight), 4);
    image->maxValue = 1;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < channels; ++c)
                *TypedSample<float>(*image, x, y, c) = c < 3 ? list[size_t(y * kWidth + x)][size_t(c)] : 0.01f * x;
    return image;
}

// One channel over the same rectangle. No samples are set here; the planes are passed to the
// kernels as storage for the split-off fourth channel and for the intermediate results of clarity.
BFImageBufferPtr planeImage()
{
    return std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelSingleChannel, 1, false),
                                           IntRect(0, 0, kWidth, kHeight), 4);
}

// Samples come out interleaved by pixel and row by row, the order flatten() produces for three
// channels, so worst() can compare the two lists index by index.
std::vector<float> readBack(std::shared_ptr<GPDevice> const& device, GPImagePtr const& image, int channels)
{
    std::vector<float> samples;
    BFImageBufferPtr view = device->mapImage(image, 3);
    // A failed mapping gives an empty list. worst() turns the size mismatch into INFINITY, so such
    // a failure cannot pass as a match.
    if (!view)
        return samples;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < channels; ++c)
                samples.push_back(*TypedSample<float>(*view, x, y, c));
    // The samples were copied out above, so the list stays valid once the mapping is given up.
    device->unmapImage(image);
    return samples;
}

GPBufferPtr deviceTable(std::shared_ptr<GPDevice> const& device, void const* data, size_t bytes)
{
    // A buffer that cannot be created and one that cannot be filled both come back as null.
    GPBufferPtr buffer = device->createBuffer(1, bytes, 3, nullptr);
    if (buffer && !device->writeBuffer(buffer, data, bytes, 0))
        return nullptr;
    return buffer;
}

// ---- The steps, evaluated directly

float softClip(float x, float s, float p)
{
    // Up to the point p, or without headroom (s at most 1), the curve is just a clamp to 0..1.
    if (s <= 1.0f || x <= p)
        return bound(x);
    // t rescales x so that p maps to 0 and s maps to s, where the curve reaches 1. With s = 1.8
    // and p = 0.6, x = 1.2 gives t = 0.9, curve = 1 - 0.5^1.8 = 0.713 and a result of 0.6 + 0.4 *
    // 0.713 = 0.885. From x = 1.8 upwards the result is 1.
    float const t = s * (x - p) / (s - p);
    float const curve = t <= 0.0f ? 0.0f : (t > s ? 1.0f : 1.0f - std::pow(std::fabs(1.0f - t / s), s));
    return bound(p + (1.0f - p) * curve);
}

struct ExposureCoefficients
{
    // Each branch of exposure() reads its own subset: gain for brightening when raw is 1, posA and
    // posB for brightening otherwise, and X0 through slope for a negative ev. The test
    // coefficients leave the unused ones at 0 where brightening is tested.
    float raw, ev, gain, X0, A, a, B, y0, y0d, a1, y1, y1d, slope, posA, posB;
};

float exposure(float x, ExposureCoefficients const& k)
{
    auto ex = [](float t, float a) { return 1.0f - std::exp(-a * t); };
    if (k.ev >= 0.0f)
    {
        // Must come before the power below: above 1 the base 1 - x is negative, and a fractional
        // gain such as 1.7 would give NaN.
        if (x > 1.0f)
            return 1.0f;
        // With gain = 1.7, x = 0.5 becomes 1 - 0.5^1.7 = 0.692. A negative x makes the power
        // exceed 1, and bound() brings the negative result to 0.
        if (k.raw == 1.0f)
            return bound(1.0f - std::pow(1.0f - x, k.gain));
        // Fades from one exponential to another as x grows. The second is divided by its value at
        // 1, so x = 1 gives exactly 1. With posA = 2.2 and posB = 3.1, x = 0.5 gives 0.667 * 0.5 +
        // 0.825 * 0.5 = 0.746.
        return bound(ex(x, k.posA) * (1.0f - x) + ex(x, k.posB) / ex(1.0f, k.posB) * x);
    }
    // Darkening has three pieces: a line from 1 upwards, a line plus a power up to X0, and a power
    // that starts at X0 in between.
    if (x >= 1.0f)
        return bound(k.y1 + k.y1d * (x - 1.0f));
    // A negative x with a fractional exponent such as a = 1.4 gives NaN here, and bound() passes
    // it on. worst() then accepts nothing but a NaN from the device for that sample.
    if (x <= k.X0)
        return bound(x * k.slope + k.A * std::pow(x, k.a));
    return bound(k.y0 + k.y0d * (x - k.X0) + k.B * std::pow(x - k.X0, k.a1));
}

float contrastCurve(float x, float k, float x0)
{
    // At or below 0 a straight line replaces the powers, which would be NaN for a negative x. For
    // k between -1 and 1 the slope is positive, so bound() turns the result into 0.
    if (x <= 0.0f)
        return bound(x * (k > 0.0f ? 1.0f - k : 1.0f + k));
    float curve;
    if (k > 0.0f)
    {
        // Both raised pieces leave the pivot x0 in place and have slope 1.8 there, so they join
        // smoothly. With k = 0.4 and x0 = 0.35, x = 0.2 gives a curve of 0.04 + 0.8 * 0.04 / 0.35
        // = 0.131, and the blend below gives 0.4 * 0.131 + 0.6 * 0.2 = 0.173.
        if (x >= 1.0f)
            curve = 1.0f;
        else if (x <= x0)
            curve = 0.2f * x + 0.8f * std::pow(x, 2.0f) * std::pow(x0, -1.0f);
        else
        {
            // t runs from 0 at the pivot to 1 at x = 1. For x0 = 0.35, x = 0.675 gives t = 0.5 and
            // a curve of 0.35 + 0.713 * 0.65 = 0.813.
            float const t = (x - x0) / (1.0f - x0);
            curve = x0 + (1.0f - std::pow(1.0f - t, 1.8f)) * (1.0f - x0);
        }
        return bound(curve * k + x * (1.0f - k));
    }
    // This exponent, about 1.089, makes the lower piece leave x0 with slope 6 - 5a = 1 / 1.8, the
    // reciprocal of the slope used for raising. At x = x0 the piece equals 6 * x0 - 5 * x0 = x0.
    float const a = (1.0f / 1.8f - 6.0f) / -5.0f;
    if (x <= x0)
        curve = 6.0f * x - 5.0f * std::pow(x, a) * std::pow(x0, 1.0f - a);
    else
    {
        float const t = (x - x0) / (1.0f - x0);
        // Input above 1 gives t above 1, where 1 - t would be a negative base. The first form
        // takes the power of t - 1 and flips its sign instead. Both forms give 1 at t = 1, and t =
        // 0 gives 0.
        float const sym = t >= 1.0f ? 0.5f * (std::pow(t, 1.4f) + 1.0f + std::pow(t - 1.0f, 1.0f / 1.4f))
                                    : 0.5f * (std::pow(t, 1.4f) + 1.0f - std::pow(1.0f - t, 1.0f / 1.4f));
        curve = x0 + sym * (1.0f - x0);
    }
    // k is negative or zero here, so -k is the weight of the curve: k = -0.6 mixes 0.6 of the
    // curve with 0.4 of x.
    return bound(curve * -k + x * (1.0f + k));
}

// The middle channel back between the others in the proportion it had.
void keepRatio(Pixel const& in, Pixel& out)
{
    int order[3] = {0, 1, 2};
    // Sorts the channel indices from highest to lowest input. Ties may land either way: the ratio
    // below is then 1 or 0, which gives the middle channel the output of its equal. For in = {0.8,
    // 0.5, 0.2} and outer outputs 0.9 and 0.1, the middle becomes 0.1 + 0.5 * 0.8 = 0.5.
    std::sort(order, order + 3, [&](int a, int b) { return in[size_t(a)] > in[size_t(b)]; });
    float const hi = in[size_t(order[0])], mid = in[size_t(order[1])], lo = in[size_t(order[2])];
    // A grey input has no proportion to keep and would divide by zero, so out stays as it is.
    if (hi == lo)
        return;
    out[size_t(order[1])] =
        out[size_t(order[2])] + (mid - lo) / (hi - lo) * (out[size_t(order[0])] - out[size_t(order[2])]);
}

void keepUnit(Pixel& p)
{
    // Acts on pixels with a channel above 1 and leaves the others alone, including those with
    // negative channels.
    if (!(p[0] > 1.0f || p[1] > 1.0f || p[2] > 1.0f))
        return;
    // All channels move towards L by one common factor t, the largest that leaves none above 1.
    // {1.2, 0.3, 0.3} has L = 0.57 and t = 0.43 / 0.63 = 0.683, which gives {1, 0.386, 0.386}.
    // When L itself is clamped to 1, t is 0 and the pixel turns white.
    float const L = bound(0.3f * p[0] + 0.6f * p[1] + 0.1f * p[2]);
    float t = 1.0f;
    for (float c : p)
        if (c > L)
            t = std::min(t, (1.0f - L) / (c - L));
    for (float& c : p)
        c = L + t * (c - L);
}

float gamma18(float x)
{
    double const x1 = 8.2118790552e-4;
    if (x > x1)
        return std::pow(x, 1.0f / 1.8f);
    // Below x1 a cubic replaces the power, whose slope grows without limit towards 0. The cubic
    // starts at 0 with slope 32, and at x = x1 (u = 1, w = 0) it gives 0.019310851, the value of
    // x1^(1/1.8), so the pieces meet. It is worked out in double to stay well inside the 2e-6
    // tolerance.
    double const u = x / x1, w = (x1 - x) / x1;
    return float(32.0 * x1 * u * w * w + (0.019310851 * (2.0 - u + w) - 13.064306598 * x1 * w) * u * u);
}

// Vibrancy's CIE L*C*h of linear ProPhoto.
void lch(Pixel const& p, float& L, float& C, float& H)
{
    float const X = 0.7976749f * p[0] + 0.1351917f * p[1] + 0.0313534f * p[2];
    float const Y = 0.2880402f * p[0] + 0.7118741f * p[1] + 0.0000857f * p[2];
    float const Z = 0.8252100f * p[2];
    // The cube root and the line meet at 0.008856, where both give about 0.2069. The line keeps
    // small and slightly negative values finite and smooth.
    auto f = [](float t) { return t > 0.008856f ? std::cbrt(t) : (903.3f * t + 16.0f) / 116.0f; };
    L = std::min(std::max(116.0f * f(Y) - 16.0f, 0.0f), 100.0f);
    float const a = 500.0f * (f(X / 0.96422f) - f(Y));
    float const b = 200.0f * (f(Y) - f(Z / 0.82521f));
    C = std::hypot(a, b);
    // Hue is 0 as soon as a or b is exactly 0, unlike in hazeLch(), which gives each half axis its
    // own angle.
    H = a != 0.0f && b != 0.0f ? std::atan2(b, a) : 0.0f;
}

Pixel fromLch(float L, float C, float H)
{
    float const fy = (L + 16.0f) / 116.0f;
    // Undoes the two-part f of lch(), choosing the piece by the cube. The limit 7.9996248 for L
    // below is the same switch point, 903.3 * 0.008856. Nothing is clamped here, so the caller has
    // to bring the result into 0..1.
    auto inv = [](float f) { return f * f * f > 0.008856f ? f * f * f : (116.0f * f - 16.0f) / 903.3f; };
    float const X = 0.96422f * inv(fy + C * std::cos(H) / 500.0f);
    float const Y = L > 7.9996248f ? fy * fy * fy : L / 903.3f;
    float const Z = 0.82521f * inv(fy - C * std::sin(H) / 200.0f);
    return {1.3459433f * X - 0.2556075f * Y - 0.0511118f * Z, -0.5445989f * X + 1.5081673f * Y + 0.0205351f * Z,
            1.2118128f * Z};
}

// The skin table: k, L range, hue range, chroma range; the first row that holds.
float skinScale(float L, float h, float c)
{
    struct Row
    {
        float k, lLo, lHi, hLo, hHi, cLo, cHi;
        // Tells whether L equal to lLo belongs to the row. The other bounds are exclusive.
        bool lLoClosed;
    } const rows[] = {
        {0.6f, 92, 1e9f, -0.1f, 1.65f, 7, 18, true},    {0.6f, 85, 92, 0, 1.65f, 7, 43, true},
        {0.6f, 20, 85, -0.18f, 1.65f, 7, 63, false},    {0.6f, -1e9f, 20, -0.18f, 1.60f, 7, 50, false},
        {0.4f, 92, 1e9f, 0.8f, 1.65f, 7, 15, true},     {0.4f, 85, 92, 0.70f, 1.4f, 7, 34, true},
        {0.4f, 20, 85, -0.18f, 1.5f, 7, 56, false},     {0.4f, -1e9f, 20, -0.18f, 1.0f, 7, 40, false},
        {0.3f, 85, 1e9f, 0.73f, 1.23f, 8, 22, true},    {0.3f, 70, 85, 0.4f, 1.29f, 8, 50, true},
        {0.3f, 52, 70, 0.3f, 1.37f, 11, 47, true},      {0.3f, 35, 52, 0.3f, 1.27f, 13, 44, true},
        {0.3f, 20, 35, 0.3f, 1.22f, 7, 40, true},       {0.3f, 10, 20, -0.2f, 1.05f, 8, 28, false},
        {0.3f, -1e9f, 10, -0.18f, 1.00f, 8, 28, false},
    };
    // Row order matters because ranges overlap. L = 60, h = 1, c = 30 fits a row of each k, and
    // the first one gives 0.6. L = 95, h = 1, c = 20 has too much chroma for the 0.6 and 0.4 rows
    // and ends at 0.3. A colour outside every row gets 1, the full effect.
    for (Row const& r : rows)
    {
        bool const inL = (r.lLoClosed ? L >= r.lLo : L > r.lLo) && L < r.lHi;
        if (inL && h > r.hLo && h < r.hHi && c > r.cLo && c < r.cHi)
            return r.k;
    }
    return 1.0f;
}

float raiseChroma(float c, float g)
{
    // The power curve leaves 10 and 100 in place; g below 1 raises what lies between. With g =
    // 0.65, 20 becomes 90 * (1/9)^0.65 + 10 = 31.6.
    auto curve = [g](float t) { return 90.0f * std::pow((t - 10.0f) / 90.0f, g) + 10.0f; };
    if (c <= 6.0f || c >= 110.0f)
        return c;
    // The curve itself is used from 20 to 90. Straight lines join it to the unchanged values at 6
    // and 110, so there is no jump. With g = 0.65, c = 13 lies halfway from 6 to 20 and gives 6 +
    // 25.6 * 0.5 = 18.8.
    if (c >= 20.0f && c <= 90.0f)
        return curve(c);
    if (c < 20.0f)
        return 6.0f + (curve(20.0f) - 6.0f) * (c - 6.0f) / 14.0f;
    return curve(90.0f) + (110.0f - curve(90.0f)) * (c - 90.0f) / 20.0f;
}

// Three rows of three. Each row sums to 1, so equal channels stay equal through the matrix.
constexpr float kMatrix[9] = {1.05f, -0.03f, -0.02f, -0.04f, 1.08f, -0.04f, -0.01f, -0.05f, 1.06f};

void vibrancy(Pixel& p, float amount)
{
    float const hi = std::max({p[0], p[1], p[2]});
    float const lo = std::min({p[0], p[1], p[2]});
    // Greys stay untouched. This also keeps hi above 0 for the division further down, given
    // channels in 0..1.
    if (hi == lo)
        return;
    float L, C, H;
    lch(p, L, C, H);
    // Weight of the matrix result in the final mix: 0 up to a chroma of 2.5, 0.5 at 4.125 and 1
    // from 9 on, so near-greys are hardly affected by the matrix. It has to be taken before C
    // changes.
    float const feather = C <= 9.0f ? std::sqrt(std::max(0.0f, (C - 2.5f) / 6.5f)) : 1.0f;
    if (amount < 0.0f)
    {
        // Lowering keeps chroma 10 and 140 in place and bends the range between them down. With
        // amount = -0.5 the exponent is 1.75, and C = 75 becomes 130 * 0.5^1.75 + 10 = 48.6.
        if (C >= 10.0f && C <= 140.0f)
            C = 130.0f * std::pow((C - 10.0f) / 130.0f, 1.0f - 1.5f * amount) + 10.0f;
    }
    else
    {
        // The effect fades for nearly grey and for fully saturated colours: 5 * s * (1 - s) is 0
        // at both ends and is held at 1 between about s = 0.28 and 0.72.
        float const s = (hi - lo) / hi;
        float const scale = std::min(std::max(5.0f * s * (1.0f - s), 0.0f), 1.0f);
        // A smaller exponent raises chroma more. With amount = 0.7, full scale and no matching
        // skin row it is 1 - 0.35 = 0.65; a row with k = 0.6 weakens that to 0.79.
        C = raiseChroma(C, 1.0f - scale * skinScale(L, H, C) * amount * 0.5f);
    }
    Pixel const q = fromLch(L, C, H);
    for (int i = 0; i < 3; ++i)
    {
        float const m = kMatrix[i * 3] * q[0] + kMatrix[i * 3 + 1] * q[1] + kMatrix[i * 3 + 2] * q[2];
        p[size_t(i)] = clamp01(feather * m + (1.0f - feather) * q[size_t(i)]);
    }
}

// Dehaze's L*a*b* scaled to L in 0..1, with its own hue quadrants.
void hazeLch(Pixel const& p, float& L, float& C, float& H)
{
    double const X = (0.7976749 * p[0] + 0.1351917 * p[1] + 0.0313534 * p[2]) / 0.966797;
    double const Y = 0.2880402 * p[0] + 0.7118741 * p[1] + 0.0000857 * p[2];
    double const Z = 0.8252100 * p[2] / 0.82518;
    auto f = [](double t) { return t > 0.0088564 ? std::pow(t, 0.333333) : 7.787037 * t + 0.13793; };
    L = float(std::min(std::max(1.16 * f(Y) - 0.16, 0.0), 1.0));
    double const a = 5.0 * (f(X) - f(Y));
    double const b = 2.0 * (f(Y) - f(Z));
    C = float(std::hypot(a, b));
    // Colours on an axis get their angle explicitly, then negative angles move up a turn, so hue
    // runs from 0 to 2 pi. For instance a < 0 with b = 0 gives pi.
    double h = std::atan2(b, a);
    if (b == 0.0)
        h = a >= 0.0 ? 0.0 : M_PI;
    else if (a == 0.0)
        h = b > 0.0 ? M_PI / 2 : 3 * M_PI / 2;
    if (h < 0.0)
        h += 2 * M_PI;
    H = float(h);
}

Pixel hazeRgb(float L, float C, float H)
{
    double const t = (L + 0.16) / 1.16;
    // The inverse of f in hazeLch(): 0.206896 cubed is the 0.0088564 at which f changes from line
    // to power.
    auto inv = [](double v) { return v > 0.206896 ? v * v * v : 0.1284185 * (v - 0.137931); };
    double const X = 0.966797 * inv(t + C * std::cos(H) / 5.0);
    double const Y = inv(t);
    double const Z = 0.82518 * inv(t - C * std::sin(H) / 2.0);
    return {float(1.3459433 * X - 0.2556075 * Y - 0.0511118 * Z),
            float(-0.5445989 * X + 1.5081673 * Y + 0.0205351 * Z), float(1.2118128 * Z)};
}

void dehaze(Pixel& p, float amount)
{
    float L0, C0, H0, L1, C1, H1;
    hazeLch(p, L0, C0, H0);
    // The same offset goes on all three channels, and clamping can change their differences.
    // Lightness and chroma are then taken from this shifted pixel.
    Pixel const hazed = {clamp01(p[0] + amount), clamp01(p[1] + amount), clamp01(p[2] + amount)};
    hazeLch(hazed, L1, C1, H1);
    // Chroma may grow to at most 1.5 times that of the original. The test on C0 comes first to
    // avoid dividing by zero for greys.
    if (C0 > 0.0f && C1 / C0 > 1.5f)
        C1 = 1.5f * C0;
    // The hue is that of the original pixel, so the shift cannot turn the colour. With amount 0
    // this is a plain round trip through the conversion.
    Pixel const q = hazeRgb(L1, C1, H0);
    for (int i = 0; i < 3; ++i)
        p[size_t(i)] = clamp01(q[size_t(i)]);
}

// A hue/saturation/value map by its definition: HSV, the table's shifts
// interpolated at the colour's position (the value axis in the map's
// encoding when it has one), back to RGB with the value held to 1.
struct HsvTable
{
    unsigned hues, sats, vals;
    std::vector<HSBModify_GPU> entries;
    // Saturation varies fastest, then hue, then value. In the 8 by 3 by 4 map, v = 1, h = 2, s = 1
    // is entry 24 + 6 + 1 = 31. makeHsvTable() has to fill the entries in this order.
    HSBModify_GPU at(unsigned v, unsigned h, unsigned s) const { return entries[v * hues * sats + h * sats + s]; }
};

// A 4097-entry table over [0, 1] of f, read with linear interpolation.
struct EncodingTable
{
    std::vector<float> values;
    explicit EncodingTable(std::function<double(double)> const& f) : values(4097)
    {
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = float(f(double(i) / 4096.0));
    }
    float at(float x) const
    {
        float const y = std::min(std::max(x, 0.0f), 1.0f) * 4096.0f;
        // Stopping at 4095 keeps i + 1 inside the table. At x = 1 the fraction is then 1 and the
        // last entry is returned exactly.
        size_t const i = std::min(size_t(y), size_t(4095));
        return values[i] + (values[i + 1] - values[i]) * (y - float(i));
    }
};

void hsvMap(Pixel& p, HsvTable const& t, EncodingTable const* encode = nullptr,
            EncodingTable const* decode = nullptr)
{
    float const v = std::max({p[0], p[1], p[2]});
    float const gap = v - std::min({p[0], p[1], p[2]});
    float h = 0.0f, s = 0.0f;
    // Hue is counted in sextants from 0 to 6, and a grey keeps h = s = 0 without a division by
    // zero. {0.8, 0.2, 0.4} has gap 0.6, so h = -0.333 + 6 = 5.667 and s = 0.75.
    if (gap > 0.0f)
    {
        if (p[0] == v)
            h = (p[1] - p[2]) / gap + ((p[1] - p[2]) / gap < 0.0f ? 6.0f : 0.0f);
        else if (p[1] == v)
            h = 2.0f + (p[2] - p[0]) / gap;
        else
            h = 4.0f + (p[0] - p[1]) / gap;
        s = gap / v;
    }
    // With an encoding, both the position on the value axis and the value scale below work on the
    // encoded value, which is decoded after scaling.
    float const axis = encode ? encode->at(std::min(v, 1.0f)) : std::min(v, 1.0f);
    float const hs = h * (t.hues > 1 ? float(t.hues) / 6.0f : 0.0f);
    float const ss = s * float(t.sats - 1);
    float const vs = axis * float(t.vals - 1);
    int hi = int(hs), hj = hi + 1;
    // Hue is circular, so the last division interpolates towards the first. With 8 hues, h = 5.667
    // gives hs = 7.56, which mixes entries 7 and 0.
    if (hi >= int(t.hues) - 1)
    {
        hi = int(t.hues) - 1;
        hj = 0;
    }
    // The lower index stops one short of the last, so si + 1 and vi + 1 stay in the table; s = 1
    // then reads the last column with weight 1. Saturation therefore needs at least two divisions,
    // while a single value division is read as one plane.
    int const si = std::min(int(ss), int(t.sats) - 2);
    int const vi = t.vals > 1 ? std::min(int(vs), int(t.vals) - 2) : 0;
    float const hf = hs - hi, sf = ss - si, vf = t.vals > 1 ? vs - vi : 0.0f;
    float shift = 0.0f, satScale = 0.0f, valScale = 0.0f;
    for (int dv = 0; dv < (t.vals > 1 ? 2 : 1); ++dv)
        for (int dh = 0; dh < 2; ++dh)
            for (int ds = 0; ds < 2; ++ds)
            {
                // The weights are products of one fraction per axis and add up to 1 over the
                // corners: four with a single value division, eight otherwise.
                float const w = (dv ? vf : 1.0f - vf) * (dh ? hf : 1.0f - hf) * (ds ? sf : 1.0f - sf);
                HSBModify_GPU const e = t.at(unsigned(vi + dv), unsigned(dh ? hj : hi), unsigned(si + ds));
                shift += w * e.fHueShift;
                satScale += w * e.fSatScale;
                valScale += w * e.fValScale;
            }
    // Table shifts are in degrees and h is in sextants, so 5 degrees add 0.083.
    h += shift * 6.0f / 360.0f;
    s = std::min(s * satScale, 1.0f);
    float value = std::min(axis * valScale, 1.0f);
    if (decode)
        value = decode->at(value);
    if (s <= 0.0f)
    {
        p = {value, value, value};
        return;
    }
    // One turn is enough to bring h back, since makeHsvTable() gives shifts between -5 and 5
    // degrees.
    h = h < 0.0f ? h + 6.0f : (h >= 6.0f ? h - 6.0f : h);
    int const i = int(h);
    float const f = h - i;
    float const a = value * (1.0f - s), b = value * (1.0f - s * f), c = value * (1.0f - s * (1.0f - f));
    Pixel const sextants[6] = {{value, c, a}, {b, value, a}, {a, value, c}, {a, b, value}, {c, a, value}, {value, a, b}};
    p = sextants[i];
}

HsvTable makeHsvTable(unsigned hues, unsigned sats, unsigned vals)
{
    // Neighbouring entries differ in an irregular pattern, so reading a wrong corner or swapping
    // axes changes the result. Scales stay close to 1: 0.8 to 1.05 for saturation and 0.9 to 1.06
    // for value.
    HsvTable t{hues, sats, vals, {}};
    for (unsigned v = 0; v < vals; ++v)
        for (unsigned h = 0; h < hues; ++h)
            for (unsigned s = 0; s < sats; ++s)
                t.entries.push_back({float(int(h * 7 + s * 3 + v * 5) % 11) - 5.0f, 0.8f + 0.05f * float((h + s) % 6),
                                     0.9f + 0.04f * float((v + 2 * h + s) % 5)});
    return t;
}

float worst(std::vector<float> const& a, std::vector<float> const& b)
{
    // Lists of different length, such as an empty one from a failed readBack(), count as
    // infinitely far apart.
    if (a.size() != b.size())
        return INFINITY;
    float w = 0.0f;
    for (size_t i = 0; i < a.size(); ++i)
    {
        // A NaN must appear on both sides or on neither. Where both have one, the sample counts as
        // equal.
        if (std::isnan(a[i]) != std::isnan(b[i]))
            return INFINITY;
        if (!std::isnan(a[i]))
            w = std::max(w, std::fabs(a[i] - b[i]));
    }
    return w;
}

std::vector<float> flatten(std::vector<Pixel> const& list)
{
    std::vector<float> out;
    for (Pixel const& p : list)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

class BasicPanelSteps : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping or a failed assertion here ends SetUp(), and the test body does not run.
        if (!hasOpenCLPlatform())
            GTEST_SKIP() << "no OpenCL platform on this machine";
        device = firstOpenCLDevice();
        ASSERT_NE(device, nullptr);
        ops.build(device);
        ASSERT_TRUE(ops.isComplete());
    }

    // Members are built in this order and destroyed in reverse, so home exists before the device
    // is opened and goes away after ops and device have been released.
    TemporaryHome home;
    std::shared_ptr<GPDevice> device;
    BasicPanelGPUOps ops;
};

}  // namespace

TEST_F(BasicPanelSteps, EachStepGivesItsCurve)
{
    // 4097 entries make 4096 intervals. The curve is 0 at 0 and 1 at 1, so it meets the fixed
    // values toneAt() returns outside that range.
    std::vector<float> toneTable(4097);
    for (size_t i = 0; i < toneTable.size(); ++i)
    {
        double const x = double(i) / 4096.0;
        toneTable[i] = float(std::pow(x, 0.7) * (1.0 + 0.2 * x * (1.0 - x)));
    }
    // The first table covers values from 0 to 1, the second those from 1 to 2. Both hold 0.9 at
    // their common point, so the product with the value does not jump at 1.
    std::vector<float> toneGains(65536), highGains(65536);
    for (size_t i = 0; i < 65536; ++i)
    {
        double const x = double(i) / 65535.0;
        toneGains[i] = float(1.4 - 0.5 * x);
        highGains[i] = float(0.9 - 0.4 * x);
    }
    auto toneAt = [&](float x) {
        if (x < 0.0f)
            return 0.0f;
        // Also keeps the index below 4096, so that the entry after it exists.
        if (x >= 1.0f)
            return 1.0f;
        float const y = x * 4096.0f;
        int const i = int(y);
        return toneTable[size_t(i)] + (toneTable[size_t(i) + 1] - toneTable[size_t(i)]) * (y - float(i));
    };
    auto gain2018 = [&](float v) {
        std::vector<float> const& table = v <= 1.0f ? toneGains : highGains;
        float const i = std::min(std::max((v <= 1.0f ? v : v - 1.0f) * 65535.0f, 0.0f), 65535.0f);
        float const i0 = std::floor(i), i1 = std::ceil(i);
        // A position exactly on an entry has equal floor and ceiling. Both weights would then be 0
        // and the gain would vanish, hence the separate case.
        float const g = i0 == i1 ? table[size_t(i0)] : (i1 - i) * table[size_t(i0)] + (i - i0) * table[size_t(i1)];
        return v * g;
    };
    // The map records below repeat these dimensions: hues, saturations, values, then hues / 6,
    // saturations - 1 and values - 1 as factors from colour to table position. Changing a size
    // here means changing its records too.
    HsvTable const map25 = makeHsvTable(6, 4, 1);
    HsvTable const mapFull = makeHsvTable(8, 3, 4);
    // The sRGB transfer function and its inverse; a one-value table is none.
    EncodingTable const srgbEncode([](double x) {
        return x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 1.0 / 2.4) - 0.055;
    });
    EncodingTable const srgbDecode([](double y) {
        return y <= 0.04045 ? y / 12.92 : std::pow((y + 0.055) / 1.055, 2.4);
    });
    float const noEncoding = 0.0f;
    // Each map case passes three tables in the order map, encoding, decoding, so the last two
    // places are filled even when no encoding is wanted.
    std::pair<void const*, size_t> const linear{&noEncoding, sizeof noEncoding};
    // The pieces are not chosen to meet. At X0 = 0.2 the lower one gives 0.08 + 0.3 * 0.2^1.4 =
    // 0.112 while the middle one starts at y0 = 0.25, so a wrong choice of branch on the device
    // shows up far above the tolerance.
    ExposureCoefficients const darker{1, -0.8f, 0.6f, 0.2f, 0.3f, 1.4f, 0.25f, 0.29f, 0.55f, 1.3f, 0.7f, 0.4f, 0.4f, 0, 0};
    ExposureCoefficients const brighter{0, 0.9f, 1.7f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2.2f, 3.1f};
    ExposureCoefficients const brighterRaw{1, 0.9f, 1.7f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2.2f, 3.1f};

    // The record takes the coefficients in the struct's order with one extra 0 in fourth place.
    auto setExposure = [&](ExposureCoefficients const& k) {
        ops.expGain->record = {k.raw, k.ev, k.gain, 0.0f, k.X0, k.A, k.a, k.B, k.y0, k.y0d, k.a1, k.y1, k.y1d,
                               k.slope, k.posA, k.posB};
    };
    // For steps whose result depends on the work pixel alone. The returned function holds its own
    // copy of f, because it is called long after this lambda has returned.
    auto perChannel = [](std::function<float(float)> f) {
        return [f](Pixel const&, Pixel& w) {
            for (float& c : w)
                c = f(c);
        };
    };

    struct Case
    {
        char const* what;
        GPOperation* op;
        // Several cases share one operation with different settings, so the record is filled just
        // before the run of each case and not while the list is built.
        std::function<void()> record;
        bool readsInput;
        std::vector<std::pair<void const*, size_t>> tables;
        // Receives the input pixel and the starting value of the work pixel, and overwrites the
        // latter with the expected result.
        std::function<void(Pixel const& in, Pixel& work)> expected;
        float tolerance;
    } const cases[] = {
        {"soft clip", ops.softClip.get(), [&] { ops.softClip->record = {1.8f, 0.6f, 1}; }, true, {},
         [](Pixel const& in, Pixel& w) {
             for (int c = 0; c < 3; ++c)
                 w[size_t(c)] = softClip(in[size_t(c)], 1.8f, 0.6f);
         },
         1e-5f},
        {"soft clip off passes values", ops.softClip.get(), [&] { ops.softClip->record = {1.8f, 0.6f, 0}; }, true, {},
         [](Pixel const& in, Pixel& w) { w = in; }, 0.0f},
        {"soft clip with headroom 1 clamps", ops.softClip.get(), [&] { ops.softClip->record = {1.0f, 0.6f, 1}; }, true,
         {}, [](Pixel const& in, Pixel& w) { w = {bound(in[0]), bound(in[1]), bound(in[2])}; }, 0.0f},
        {"exposure, darker", ops.expGain.get(), [&] { setExposure(darker); }, false, {},
         perChannel([&](float x) { return exposure(x, darker); }), 1e-5f},
        {"exposure, brighter", ops.expGain.get(), [&] { setExposure(brighter); }, false, {},
         perChannel([&](float x) { return exposure(x, brighter); }), 1e-5f},
        {"exposure, brighter raw", ops.expGain.get(), [&] { setExposure(brighterRaw); }, false, {},
         perChannel([&](float x) { return exposure(x, brighterRaw); }), 1e-5f},
        {"contrast raised, legacy", ops.contrast.get(),
         [&] { ops.contrast->record = {0.4f, 0.0f, 0.35f, 1.0f, 1.5f, 0.7f}; }, true, {},
         [](Pixel const& in, Pixel& w) {
             for (int c = 0; c < 3; ++c)
             {
                 // The curve acts as a gain: it is evaluated on the soft-clipped input and the
                 // ratio is applied to the work pixel. An input of 0.2 gives 0.173 / 0.2 = 0.863.
                 // A clipped value of 0 would be 0 / 0 and uses a gain of 1.
                 float const v = softClip(in[size_t(c)], 1.5f, 0.7f);
                 w[size_t(c)] *= v == 0.0f ? 1.0f : contrastCurve(v, 0.4f, 0.35f) / v;
             }
         },
         2e-5f},
        {"contrast lowered", ops.contrast.get(), [&] { ops.contrast->record = {-0.6f, 0.0f, 0.4f, 0.0f, 1.5f, 0.7f}; },
         true, {}, perChannel([](float x) { return contrastCurve(x, -0.6f, 0.4f); }), 2e-5f},
        {"blacks and whites", ops.blacksWhites.get(),
         [&] { ops.blacksWhites->record = {0.05f, 0.45f, 0.92f, 0.7f, 1.0f / 0.87f, 0.4f, -0.3f}; }, false, {},
         perChannel([](float x) {
             auto f = [](float t, float p, float c) {
                 // f leaves t = p in place whatever c is. c = 0 gives E = 1, the identity, and c =
                 // 0.5 gives E = 3, that is t^3 / p^2.
                 float const E = 2.0f / (1.0f - c) - 1.0f;
                 return std::pow(t, E) / std::pow(p, E - 1.0f);
             };
             // k maps the black point 0.05 to 0 and the white point 0.92 to 1. Outside them the
             // results are fixed at 0 and 1, which keeps negative bases away from the powers.
             float const k = (x - 0.05f) / 0.87f;
             if (x < 0.05f)
                 return 0.0f;
             if (x < 0.45f)
                 return bound(0.7f * f(k, 0.25f, -0.4f * 0.25f) + 0.3f * f(k, 0.25f, 0.5f));
             if (x <= 0.92f)
                 return bound(1.0f - f(1.0f - k, 0.75f, 0.5f * (0.08f - 0.3f)));
             return 1.0f;
         }),
         2e-5f},
        {"keep ratio and unit", ops.keepRatioAndUnit.get(), [] {}, true, {},
         [](Pixel const& in, Pixel& w) {
             keepRatio(in, w);
             keepUnit(w);
         },
         2e-5f},
        {"exposure ramp", ops.expRamp.get(), [&] { ops.expRamp->record = {1.25f, 0.04f, 0.03f, 1.25f / (4 * 0.03f)}; },
         false, {},
         perChannel([](float x) {
             // A parabola replaces the corner of the line from 0.04 - 0.03 to 0.04 + 0.03. At 0.07
             // both give 0.0375 with slope 1.25, so the join is smooth.
             if (x <= 0.01f)
                 return 0.0f;
             if (x >= 0.07f)
                 return std::min(1.0f, (x - 0.04f) * 1.25f);
             return 1.25f / 0.12f * (x - 0.01f) * (x - 0.01f);
         }),
         1e-5f},
        {"2018 gain tables", ops.applyLUTKeepRatio2018.get(), [] {}, true,
         {{toneGains.data(), 65536 * 4}, {highGains.data(), 65536 * 4}},
         [&](Pixel const&, Pixel& w) {
             // The ratio is taken from the values held to 0..2, not from the original ones, so the
             // clamped copy serves both the gains and keepRatio().
             Pixel const clamped = {std::min(std::max(w[0], 0.0f), 2.0f), std::min(std::max(w[1], 0.0f), 2.0f),
                                    std::min(std::max(w[2], 0.0f), 2.0f)};
             w = {gain2018(clamped[0]), gain2018(clamped[1]), gain2018(clamped[2])};
             keepRatio(clamped, w);
             keepUnit(w);
         },
         2e-5f},
        {"tone table", ops.tone.get(), [] {}, false, {{toneTable.data(), 4097 * 4}},
         [&](Pixel const&, Pixel& w) {
             // With two equal channels every channel simply goes through the table.
             Pixel const old = w;
             w = {toneAt(old[0]), toneAt(old[1]), toneAt(old[2])};
             if (old[0] != old[1] && old[1] != old[2] && old[0] != old[2])
                 keepRatio(old, w);
         },
         2e-5f},
        {"cubic tone curve", ops.acr.get(), [] {}, false, {},
         perChannel([](float x) {
             // The two cubics meet at 0.196078, where both give about 0.4196, and the second
             // reaches 1 at x = 1.
             double const v = x;
             if (x < 0.0f)
                 return 0.0f;
             if (x > 1.0f)
                 return 1.0f;
             return float(v < 0.196078 ? v + 14.841116 * v * v - 46.0381775 * v * v * v
                                       : -0.0430912 + 2.87626 * v - 2.829453 * v * v + 0.996283 * v * v * v);
         }),
         2e-6f},
        {"gamma 1.8", ops.gamma.get(), [] {}, false, {}, perChannel(gamma18), 2e-6f},
        {"dehaze", ops.deHaze.get(), [&] { ops.deHaze->record = {0.08f, 0.0f}; }, false, {},
         [](Pixel const&, Pixel& w) { dehaze(w, 0.08f); }, 2e-4f},
        {"dehaze of 0", ops.deHaze.get(), [&] { ops.deHaze->record = {0.0f, 0.0f}; }, false, {},
         [](Pixel const&, Pixel& w) { dehaze(w, 0.0f); }, 2e-4f},
        {"saturation", ops.saturation.get(), [&] { ops.saturation->record = {1.6f}; }, false, {},
         [](Pixel const&, Pixel& w) {
             // The factor is cut to what the pixel can take before a channel leaves 0..1. {0.9,
             // 0.5, 0.1} has L = 0.5, so 1.6 drops to 0.5 / 0.4 = 1.25 and the result is {1, 0.5,
             // 0}. Channels equal to L set no limit and would divide by zero.
             float const L = (w[0] + w[1] + w[2]) / 3.0f;
             float s = 1.6f;
             for (float c : w)
                 if (c != L)
                     s = std::min(s, c > L ? (1.0f - L) / (c - L) : L / (L - c));
             for (float& c : w)
                 c = L + s * (c - L);
         },
         2e-6f},
        {"vibrancy raised", ops.vibrancy.get(),
         [&] {
             ops.vibrancy->record = {0.7f,        kMatrix[0], kMatrix[1], kMatrix[2], kMatrix[3],
                                     kMatrix[4], kMatrix[5], kMatrix[6], kMatrix[7], kMatrix[8]};
         },
         false, {}, [](Pixel const&, Pixel& w) { vibrancy(w, 0.7f); }, 2e-4f},
        {"vibrancy lowered", ops.vibrancy.get(),
         [&] {
             ops.vibrancy->record = {-0.5f,       kMatrix[0], kMatrix[1], kMatrix[2], kMatrix[3],
                                     kMatrix[4], kMatrix[5], kMatrix[6], kMatrix[7], kMatrix[8]};
         },
         false, {}, [](Pixel const&, Pixel& w) { vibrancy(w, -0.5f); }, 2e-4f},
        {"hue/saturation map, one value division", ops.hsvMap25.get(),
         [&] { ops.hsvMap25->record = {6, 4, 1, 1.0f, 3.0f, 0.0f}; }, false,
         {{map25.entries.data(), map25.entries.size() * sizeof(HSBModify_GPU)}, linear, linear},
         [&](Pixel const&, Pixel& w) { hsvMap(w, map25); }, 2e-5f},
        {"hue/saturation/value map", ops.hsvMapFull.get(),
         [&] { ops.hsvMapFull->record = {8, 3, 4, 8.0f / 6.0f, 2.0f, 3.0f}; }, false,
         {{mapFull.entries.data(), mapFull.entries.size() * sizeof(HSBModify_GPU)}, linear, linear},
         [&](Pixel const&, Pixel& w) { hsvMap(w, mapFull); }, 2e-5f},
        {"hue/saturation/value map, sRGB-encoded values", ops.hsvMapFull.get(),
         [&] { ops.hsvMapFull->record = {8, 3, 4, 8.0f / 6.0f, 2.0f, 3.0f}; }, false,
         {{mapFull.entries.data(), mapFull.entries.size() * sizeof(HSBModify_GPU)},
          {srgbEncode.values.data(), 4097 * sizeof(float)},
          {srgbDecode.values.data(), 4097 * sizeof(float)}},
         [&](Pixel const&, Pixel& w) { hsvMap(w, mapFull, &srgbEncode, &srgbDecode); }, 2e-5f},
        {"hue/saturation map, one value division, sRGB-encoded values", ops.hsvMap25.get(),
         [&] { ops.hsvMap25->record = {6, 4, 1, 1.0f, 3.0f, 0.0f}; }, false,
         {{map25.entries.data(), map25.entries.size() * sizeof(HSBModify_GPU)},
          {srgbEncode.values.data(), 4097 * sizeof(float)},
          {srgbDecode.values.data(), 4097 * sizeof(float)}},
         [&](Pixel const&, Pixel& w) { hsvMap(w, map25, &srgbEncode, &srgbDecode); }, 2e-5f},
    };

    std::vector<Pixel> const input = pixels(11, -0.1f, 1.4f);
    for (Case const& c : cases)
    {
        // The colour steps work on [0, 1]; the curves also see values outside it.
        bool const colour = c.op == ops.deHaze.get() || c.op == ops.saturation.get() || c.op == ops.vibrancy.get() ||
                            c.op == ops.hsvMap25.get() || c.op == ops.hsvMapFull.get();
        // The gamma toe's cubic is only meant for [0, x1].
        bool const positive = c.op == ops.gamma.get();
        // The 2018 gain tables get values up to 2.3 so that the random pixels also cross their
        // upper limit of 2.
        std::vector<Pixel> work = pixels(29, -0.1f, c.op == ops.applyLUTKeepRatio2018.get() ? 2.3f : 1.2f);
        for (Pixel& p : work)
            for (float& v : p)
                v = colour ? clamp01(v) : (positive ? std::fabs(v) : v);
        c.record();
        // Arguments go in a fixed order: the input image if the step reads one, then its tables,
        // then the work image that it changes in place.
        QList<QVariant> arguments;
        if (c.readsInput)
            arguments.append(QVariant::fromValue(device->uploadImage(hostImage(input), 3)));
        for (auto const& table : c.tables)
            arguments.append(QVariant::fromValue(deviceTable(device, table.first, table.second)));
        // Uploaded anew for each case, since the step overwrites it. The host list keeps the
        // starting values for the expected result.
        GPImagePtr const image = device->uploadImage(hostImage(work), 3);
        arguments.append(QVariant::fromValue(image));
        // A step that does not run ends the whole test here, while a mismatch below is reported
        // and the next case still runs.
        ASSERT_TRUE(c.op->run(device, arguments, 3, &arguments, nullptr)) << c.what;

        std::vector<Pixel> expected = work;
        for (size_t i = 0; i < expected.size(); ++i)
            c.expected(input[i], expected[i]);
        EXPECT_LE(worst(readBack(device, image, 3), flatten(expected)), c.tolerance) << c.what;
    }
}

TEST_F(BasicPanelSteps, TransparencySplitAndAddBackKeepTheFourthChannel)
{
    std::vector<Pixel> const input = pixels(5, -0.1f, 1.4f);
    BFImageBufferPtr const host = hostImage(input, 4);
    GPImagePtr const upload = device->uploadImage(host, 3);
    GPImagePtr const work = device->uploadImage(hostImage(pixels(6, 0.0f, 1.0f), 4), 3);
    GPImagePtr const alpha = device->uploadImage(planeImage(), 3);
    ops.softClipTransparency->record = {1.8f, 0.6f, 1};
    // The split takes the input, the plane for the fourth channel and the colour result. It must
    // run first, because the second step takes its fourth channel from that plane.
    QList<QVariant> split{QVariant::fromValue(upload), QVariant::fromValue(alpha), QVariant::fromValue(work)};
    ASSERT_TRUE(ops.softClipTransparency->run(device, split, 3, &split, nullptr));
    QList<QVariant> back{QVariant::fromValue(alpha), QVariant::fromValue(work)};
    ASSERT_TRUE(ops.addTransparencyBack->run(device, back, 3, &back, nullptr));

    std::vector<float> const result = readBack(device, work, 4);
    float worstColour = 0.0f, worstAlpha = 0.0f;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            size_t const i = size_t(y * kWidth + x);
            for (int c = 0; c < 3; ++c)
                worstColour = std::max(worstColour,
                                       std::fabs(result[i * 4 + size_t(c)] - softClip(input[i][size_t(c)], 1.8f, 0.6f)));
            // This is the expression hostImage() used for the fourth channel, so the check can
            // demand equality instead of a tolerance.
            worstAlpha = std::max(worstAlpha, std::fabs(result[i * 4 + 3] - 0.01f * float(x)));
        }
    EXPECT_LE(worstColour, 1e-5f);
    EXPECT_EQ(worstAlpha, 0.0f);
}

TEST_F(BasicPanelSteps, ClarityAddsTheDetailTheRecursiveSmoothingRemoves)
{
    // A soft ramp with a hard edge: the smoothing stops at the edge.
    std::vector<Pixel> list(size_t(kWidth * kHeight));
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            float const v = (x < 17 ? 0.2f : 0.75f) + 0.01f * float((x * 7 + y * 3) % 9);
            list[size_t(y * kWidth + x)] = {v, 0.9f * v, 0.8f * v + 0.05f};
        }
    float const sigmaRatio = 12.0f, vcoef = 0.35f, shscale = 0.8f;
    GPImagePtr const work = device->uploadImage(hostImage(list), 3);
    GPImagePtr planes[4];
    for (GPImagePtr& plane : planes)
        plane = device->uploadImage(planeImage(), 3);
    // The four planes carry results from one pass to the next. The first pass gets the work image
    // in front of them, the last gets it behind them.
    QList<QVariant> util;
    for (GPImagePtr const& plane : planes)
        util.append(QVariant::fromValue(plane));
    QList<QVariant> load = QList<QVariant>{QVariant::fromValue(work)} + util;
    QList<QVariant> final = util + QList<QVariant>{QVariant::fromValue(work)};
    // Order matters: luma first, then the gradients taken from it, the horizontal and the vertical
    // smoothing, and last the pass that changes the work image.
    struct Launch
    {
        BaseBasicPanelOp<BasicPanel_ClarityStruct>* op;
        QList<QVariant>* arguments;
    } launches[] = {{ops.clarityLumaLoad.get(), &load},
                    {ops.clarityGradients.get(), &util},
                    {ops.clarityBlurH.get(), &util},
                    {ops.clarityBlurV.get(), &util},
                    {ops.clarityFinal.get(), &final}};
    for (Launch& l : launches)
    {
        l.op->record = {sigmaRatio, vcoef, shscale};
        ASSERT_TRUE(l.op->run(device, *l.arguments, 3, l.arguments, nullptr)) << l.op->kernelName().toStdString();
    }

    // The same filter as plain loops.
    auto at = [](std::vector<float>& plane, int x, int y) -> float& { return plane[size_t(y * kWidth + x)]; };
    std::vector<float> luma(size_t(kWidth * kHeight)), sharp, xg(luma.size()), yg(luma.size());
    for (size_t i = 0; i < list.size(); ++i)
        luma[i] = 0.299f * list[i][0] + 0.587f * list[i][1] + 0.114f * list[i][2];
    sharp = luma;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            // Weights come from the unsmoothed luma. In flat areas the value is 1 and a neighbour
            // counts exp(-0.35) = 0.70; across a step of 0.5 it is 7 and the neighbour counts
            // exp(-2.45) = 0.09, which stops the smoothing. At the last column the neighbour is
            // the pixel itself, so the difference is 0.
            at(xg, x, y) = 1.0f + sigmaRatio * std::fabs(at(luma, std::min(x + 1, kWidth - 1), y) - at(luma, x, y));
            at(yg, x, y) = 1.0f + sigmaRatio * std::fabs(at(luma, x, std::min(y + 1, kHeight - 1)) - at(luma, x, y));
        }
    for (int y = 0; y < kHeight; ++y)
    {
        // Works in place: each pixel takes in the left neighbour already smoothed, so the
        // direction of the loop is part of the filter. The second sweep runs back from the right
        // and stops at x = 2. The first and last columns keep their luma.
        for (int x = 1; x <= kWidth - 2; ++x)
            at(sharp, x, y) += std::exp(-at(xg, x, y) * vcoef) * (at(sharp, x - 1, y) - at(sharp, x, y));
        for (int x = kWidth - 2; x >= 2; --x)
            at(sharp, x, y) += std::exp(-at(xg, x, y) * vcoef) * (at(sharp, x + 1, y) - at(sharp, x, y));
    }
    for (int x = 0; x < kWidth; ++x)
    {
        // The vertical sweeps start from the result of the horizontal ones and leave the first and
        // last rows as they are.
        for (int y = 1; y <= kHeight - 2; ++y)
            at(sharp, x, y) += std::exp(-at(yg, x, y) * vcoef) * (at(sharp, x, y - 1) - at(sharp, x, y));
        for (int y = kHeight - 2; y >= 2; --y)
            at(sharp, x, y) += std::exp(-at(yg, x, y) * vcoef) * (at(sharp, x, y + 1) - at(sharp, x, y));
    }
    std::vector<Pixel> expected = list;
    // What smoothing removed from the luma is added equally to all three channels, scaled by
    // shscale.
    for (size_t i = 0; i < expected.size(); ++i)
        for (float& v : expected[i])
            v = clamp01(v + (luma[i] - sharp[i]) * shscale);
    // Pixel (0, 0) lies in a column and a row that the sweeps leave out, so its luma difference is
    // exactly 0 and the last check can ask for equality.
    std::vector<float> const result = readBack(device, work, 3);
    EXPECT_LE(worst(result, flatten(expected)), 1e-5f);
    // The corners are never smoothed, so they keep their colour.
    for (size_t c = 0; c < 3; ++c)
        EXPECT_EQ(result[c], list[0][c]);
}

TEST_F(BasicPanelSteps, DeviceCompilerSeesTheHostRecordLayouts)
{
    // 32 is two numbers for each of the 16 records below. A new record needs an entry in the list,
    // in the order the kernel writes them, and a larger count here.
    std::vector<int> const seen = probeDeviceLayout(device, QStringLiteral(":kernels/BasicPanel.cl"),
                                                    QStringLiteral("BasicPanelStepRecordLayout"), 32);
// The size together with the offset of the named field shows when padding or field widths differ
// between host and device, where the kernel would otherwise read parameters from the wrong place.
#define SIZE_AND_LAST(T, f) int(sizeof(T)), int(offsetof(T, f))
    std::vector<int> const expected = {
        SIZE_AND_LAST(BasicPanel_SoftClipStruct, applySoftClip),
        SIZE_AND_LAST(BasicPanel_ExposureGainStruct, pos_b),
        SIZE_AND_LAST(BasicPanel_ContrastStruct, clip_point),
        SIZE_AND_LAST(BasicPanel_BlacksAndWhitesStruct, m_UnitWhite),
        SIZE_AND_LAST(BasicPanel_KeepRatioAndUnitStruct, dummy),
        SIZE_AND_LAST(BasicPanel_ExposureRampStruct, expRamp_fQScale),
        SIZE_AND_LAST(BasicPanel_deHazeStruct, chromeGainMax),
        SIZE_AND_LAST(BasicPanel_SaturationStruct, saturation),
        SIZE_AND_LAST(BasicPanel_VibrancyStruct, c22),
        SIZE_AND_LAST(BasicPanel_ToneStruct, dummy),
        SIZE_AND_LAST(BasicPanel_AcrStruct, dummy),
        SIZE_AND_LAST(BasicPanel_GammaStruct, dummy),
        SIZE_AND_LAST(BasicPanel_ClarityStruct, shscale),
        SIZE_AND_LAST(BasicPanel_ApplyLUTKeepRatio_2018, dummy),
        SIZE_AND_LAST(BasicPanel_HSVParameters, vScale),
        SIZE_AND_LAST(HSBModify_GPU, fValScale),
    };
#undef SIZE_AND_LAST
    EXPECT_EQ(seen, expected);
}
