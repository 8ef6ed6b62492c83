// The row and image operations that apply tone tables.

#include "BasicRenderDNG.h"

#include <cmath>
#include <new>
#include <stdexcept>

#include "BFImageBuffer.h"
#include "RawCurveTables.h"
#include "ToneCurveMath.h"

using namespace ToneCurveMath;

namespace
{

// Non-finite values count as 0; the rest is limited to [lo, hi].
inline float FiniteClamp(float v, float lo, float hi)
{
    // Infinity is caught here as well as NaN: limiting alone would turn +infinity into hi, while
    // this gives 0.
    return std::isfinite(v) ? Clamp(v, lo, hi) : 0.0f;
}

void RequireFloatRgb(char const* who, BFImageBuffer const& image)
{
    // ForEachPixel casts the samples to float and reads p[2 * c], so both conditions have to hold
    // before it runs.
    if (image.bytesPerSample != 4 || image.organization.totalChannels < 3)
        throw std::invalid_argument(std::string(who) + ": needs 32-bit float samples with three channels");
}

// Calls f(r, g, b) with references to the three channels of every pixel of the
// image's area.
template <typename F>
void ForEachPixel(BFImageBuffer& image, F&& f)
{
    int const width = image.Width();
    int const height = image.Height();
    float* const origin = static_cast<float*>(image.Values(0));
    // The steps are added to a float pointer, so they count floats, not bytes. Going through
    // channelStep and pixelStep lets the same loop serve interleaved and planar layouts.
    int64_t const c = image.channelStep;
    for (int y = 0; y < height; ++y)
    {
        // Each row starts again from origin because the inner loop has moved p; widening y first
        // keeps the product from overflowing int on large images.
        float* p = origin + int64_t(y) * image.rowStep;
        for (int x = 0; x < width; ++x, p += image.pixelStep)
            f(p[0], p[c], p[2 * c]);
    }
}

}  // namespace

void BasicRenderDNG::ApplyToneLutPair(float const* inRed,
                                      float const* inGreen,
                                      float const* inBlue,
                                      float* outRed,
                                      float* outGreen,
                                      float* outBlue,
                                      uint32_t count,
                                      std::vector<float> const& lowHalf,
                                      std::vector<float> const& highHalf,
                                      int n)
{
    // An empty row returns before the table checks, so it never throws, even with tables that are
    // too short.
    if (count == 0)
        return;
    RequireEntries("BasicRenderDNG::ApplyToneLutPair", lowHalf.size(), n, 1);
    RequireEntries("BasicRenderDNG::ApplyToneLutPair", highHalf.size(), n, 1);
    float const* const low = lowHalf.data();
    float const* const high = highHalf.data();
    float const last = float(n - 1);
    // The tables hold gains, so the entry read is multiplied by v. Each half spans an interval of
    // length 1 with n entries: for n = 1025, v = 1.5 reads highHalf at 0.5 * 1024 = 512, while v =
    // 1 still reads the last entry of lowHalf.
    auto map = [low, high, last](float v) {
        bool const lower = v <= 1.0f;
        float const* const table = lower ? low : high;
        float const position = (lower ? v : v - 1.0f) * last;
        return v * ReadTable(table, ClampPosition(position, last));
    };
    for (uint32_t i = 0; i < count; ++i)
    {
        // All three inputs are copied before any output is written, which is what allows the
        // output rows to be the input rows.
        float const r = FiniteClamp(inRed[i], 0.0f, 2.0f);
        float const g = FiniteClamp(inGreen[i], 0.0f, 2.0f);
        float const b = FiniteClamp(inBlue[i], 0.0f, 2.0f);
        float R = map(r);
        float G = map(g);
        float B = map(b);
        // Mapping each channel on its own would shift the hue, so KeepRatio corrects the results
        // using the unmapped values. KeepUnit has to come before the final Clamp: cutting single
        // channels at 1 first would change the hue again.
        KeepRatio(r, g, b, R, G, B);
        KeepUnit(R, G, B);
        outRed[i] = Clamp(R, 0.0f, 1.0f);
        outGreen[i] = Clamp(G, 0.0f, 1.0f);
        outBlue[i] = Clamp(B, 0.0f, 1.0f);
    }
}

void BasicRenderDNG::ApplyToneCurve16(float* red, float* green, float* blue, uint32_t count, std::vector<int> const& curve, int n)
{
    if (count == 0)
        return;
    RequireEntries("BasicRenderDNG::ApplyToneCurve16", curve.size(), n, 1);
    int const* const table = curve.data();
    float const last = float(n - 1);
    for (uint32_t i = 0; i < count; ++i)
    {
        // Clamp gives 0 for NaN, so every position is valid.
        float const r = Clamp(red[i], 0.0f, 1.0f);
        float const g = Clamp(green[i], 0.0f, 1.0f);
        float const b = Clamp(blue[i], 0.0f, 1.0f);
        // Two scales meet here: n - 1 spreads the input over the table, 65535 scales the level
        // back. With n = 4096, an input of 0.5 reads position 2047.5, and a level of 32768 there
        // gives about 0.5.
        float R = ReadTable(table, r * last) / 65535.0f;
        float G = ReadTable(table, g * last) / 65535.0f;
        float B = ReadTable(table, b * last) / 65535.0f;
        KeepRatio(r, g, b, R, G, B);
        red[i] = Clamp(R, 0.0f, 1.0f);
        green[i] = Clamp(G, 0.0f, 1.0f);
        blue[i] = Clamp(B, 0.0f, 1.0f);
    }
}

void BasicRenderDNG::ApplyToneCurveToImage(BFImageBuffer& image, std::vector<float> const& curve, int n)
{
    RequireFloatRgb("BasicRenderDNG::ApplyToneCurveToImage", image);
    RequireEntries("BasicRenderDNG::ApplyToneCurveToImage", curve.size(), n, 1);
    float const* const table = curve.data();
    float const last = float(n - 1);
    ForEachPixel(image, [table, last](float& red, float& green, float& blue) {
        float const r = Clamp(red, 0.0f, 1.0f);
        float const g = Clamp(green, 0.0f, 1.0f);
        float const b = Clamp(blue, 0.0f, 1.0f);
        // The table holds output values, so nothing is multiplied by the input. The limit to [0,
        // 1] above already keeps the position within 0..n-1.
        float R = ReadTable(table, r * last);
        float G = ReadTable(table, g * last);
        float B = ReadTable(table, b * last);
        KeepRatio(r, g, b, R, G, B);
        red = Clamp(R, 0.0f, 1.0f);
        green = Clamp(G, 0.0f, 1.0f);
        blue = Clamp(B, 0.0f, 1.0f);
    });
}

void BasicRenderDNG::ApplyToneGainToImage(BFImageBuffer& image, std::vector<float> const& gains, int n)
{
    RequireFloatRgb("BasicRenderDNG::ApplyToneGainToImage", image);
    RequireEntries("BasicRenderDNG::ApplyToneGainToImage", gains.size(), n, 1);
    float const* const table = gains.data();
    float const last = float(n - 1);
    ForEachPixel(image, [table, last](float& red, float& green, float& blue) {
        // Values are meant to lie in [0, 1]; others keep their value but read
        // the table at its nearest end.
        float const r = std::isfinite(red) ? red : 0.0f;
        float const g = std::isfinite(green) ? green : 0.0f;
        float const b = std::isfinite(blue) ? blue : 0.0f;
        // The input is not limited above, so the position must be, or the read would leave the
        // table. An input of 1.5 with a last gain of 0.8 gives 1.2, which KeepUnit then brings
        // down.
        float R = r * ReadTable(table, ClampPosition(r * last, last));
        float G = g * ReadTable(table, ClampPosition(g * last, last));
        float B = b * ReadTable(table, ClampPosition(b * last, last));
        KeepRatio(r, g, b, R, G, B);
        KeepUnit(R, G, B);
        red = Clamp(R, 0.0f, 1.0f);
        green = Clamp(G, 0.0f, 1.0f);
        blue = Clamp(B, 0.0f, 1.0f);
    });
}

void BasicRenderDNG::RebaseToneLutPair(std::vector<float>& lowHalf,
                                       std::vector<float>& highHalf,
                                       uint32_t n,
                                       std::vector<int> const& outputTable)
{
    if (n == 0)
        return;
    // At least two entries are needed here: with one, last would be 0 and the division by it below
    // would fail.
    RequireEntries("BasicRenderDNG::RebaseToneLutPair", lowHalf.size(), n, 2);
    RequireEntries("BasicRenderDNG::RebaseToneLutPair", highHalf.size(), n, 2);
    RequireEntries("BasicRenderDNG::RebaseToneLutPair", outputTable.size(), n, 2);
    // The new low curve is built aside because each entry reads lowHalf at a position moved by the
    // base curve; writing in place would mix new entries into later reads.
    std::vector<float> work;
    try
    {
        work.assign(n, 0.0f);
    }
    catch (std::bad_alloc const&)
    {
        // Neither half has been touched yet, so the pair stays consistent.
        return;
    }
    float const last = float(n - 1);
    for (uint32_t j = 0; j < n; ++j)
    {
        float const h = SamplePoint(j, n);
        float const d = RawCurveTables::baseToneCurve(h);
        // With n = 1025, d = 0.5 and a gain m of 1.2, the output table is read at 0.6 * 1024 =
        // 614.4; a level of 700 there is stored as 700 / 1024, about 0.684.
        float const m = ReadTable(lowHalf.data(), ClampPosition(d * last, last));
        float const o = ClampPosition(d * m * last, last);
        work[j] = ReadTable(outputTable.data(), o) / last;
    }
    // The first sample point is 0, so dividing by it would give no usable gain; 1 is stored
    // instead.
    lowHalf[0] = 1.0f;
    for (uint32_t i = 1; i < n; ++i)
        lowHalf[i] = work[i] / SamplePoint(i, n);
    // Shift the high curve by a constant so that it meets the new low curve at 1.
    float const diff = lowHalf[n - 1] - highHalf[0];
    for (uint32_t i = 0; i < n; ++i)
    {
        float const X = 1.0f + SamplePoint(i, n);
        // The shift applies to the curve value, so the gain is multiplied by X first and divided
        // by it afterwards. With diff = -0.05, a gain of 0.6 at X = 2 becomes (1.2 - 0.05) / 2 =
        // 0.575.
        highHalf[i] = (highHalf[i] * X + diff) / X;
    }
}
