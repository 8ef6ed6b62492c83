/*
 * Builds the lookup tables that carry samples into the demosaic's working scale and back, and
 * applies an inverse table to a finished image. The constructor first samples the tone functions
 * as integer codes, then inverts the tone curve, then chains those tables into the combined ones.
 * Every code is held to 0..65535, which is what lets one table's entry index the next without a
 * check. The shared set is built once, either by the pooled task or by the first caller that needs
 * it.
 */
#include "DemosaicToneTables.h"

#include <QThreadPool>

#include <cmath>
#include <mutex>
#include <new>

#include "BFImageBuffer.h"
#include "RawCurveTables.h"

namespace {

constexpr float kMax = 65535.0f;

// floor(65535 v), kept inside the table range so that every entry is a valid
// index of the next table.
int32_t ToCode(float v)
{
    float const p = v * kMax;
    // Written as a negated test so that a NaN also ends up as code 0. For ordinary values, 0.5
    // gives 32767.5 and so code 32767.
    if (!(p > 0.0f))
        return 0;
    if (p >= kMax)
        return 65535;
    return int32_t(std::floor(p));
}

float UnitValue(int k)
{
    return float(k) / kMax;
}

}  // namespace

float DemosaicToneTables::ToneCurve_ACRCubic(float x)
{
    if (x < 0.0f)
        return 0.0f;
    if (x > 1.0f)
        return 1.0f;
    return RawCurveTables::baseToneCurve(x);
}

float DemosaicToneTables::sRGBLUT(float x)
{
    if (x <= 0.0031308f)
        return 12.92f * x;
    return 1.055f * std::pow(x, 0.41666666f) - 0.055f;
}

float DemosaicToneTables::inverse_sRGBLUT(float x)
{
    if (x <= 0.040449936f)
        return x * 0.07739938f;
    return std::pow((x + 0.055f) * 0.94786733f, 2.4f);
}

std::vector<int32_t> DemosaicToneTables::invertCurve(const std::vector<int32_t>& curve)
{
    std::vector<int32_t> result(kSize, 0);
    if (curve.size() != size_t(kSize))
        return result;
    // Single precision throughout, as the tables' other arithmetic.
    float const scale = 65535.0f;
    for (int k = 0; k < kSize; ++k)
    {
        float const t = float(k) / scale;
        float x0 = 0.0f;
        float y0 = float(curve[0]) / scale;
        float x1 = 1.0f;
        float y1 = float(curve[kSize - 1]) / scale;
        int32_t found = 0;
        // Secant search for the position where the curve reaches t, starting from the table's two
        // ends. On an identity curve with k = 0 the first step goes from 1 to 0, the second stays
        // at 0, and the third pass finds two equal heights and stops with 0.
        for (int iteration = 0; iteration < 30; ++iteration)
        {
            // Equal heights would make the division below blow up. The latest position is taken as
            // the answer; a curve whose ends are equal stops here at once with 65535.
            if (std::fabs(y1 - y0) < 1e-10f)
            {
                found = int32_t(std::floor(x1 * scale));
                break;
            }
            float x2 = x1 + (x1 - x0) * (t - y1) / (y1 - y0);
            // A secant step can overshoot either end, and the clamp keeps both indices below
            // inside the table.
            x2 = x2 < 0.0f ? 0.0f : (x2 > 1.0f ? 1.0f : x2);
            float const p = x2 * scale;
            float const i0 = std::floor(p);
            float const i1 = std::ceil(p);
            float y2;
            // On a whole position both interpolation weights would be 0, so the entry is read
            // directly.
            if (i0 == i1)
                y2 = float(curve[size_t(i0)]) / scale;
            else
                y2 = (float(curve[size_t(i1)]) * (p - i0) + float(curve[size_t(i0)]) * (i1 - p)) / scale;
            // Remembered on each pass, so a search that uses up its 30 steps still returns its
            // last position.
            found = int32_t(i0);
            x0 = x1;
            y0 = y1;
            x1 = x2;
            y1 = y2;
        }
        result[size_t(k)] = found;
    }
    return result;
}

DemosaicToneTables::DemosaicToneTables()
    : forwardCurve(kSize), srgbEncode(kSize), srgbDecode(kSize), forward(kSize), inverse(kSize), linearForward(kSize),
      linearInverse(kSize)
{
    for (int k = 0; k < kSize; ++k)
    {
        float const x = UnitValue(k);
        forwardCurve[size_t(k)] = ToCode(ToneCurve_ACRCubic(x));
        srgbEncode[size_t(k)] = ToCode(sRGBLUT(x));
        srgbDecode[size_t(k)] = ToCode(inverse_sRGBLUT(x));
    }
    inverseCurve = invertCurve(forwardCurve);
    // A second loop is needed because each combined entry reads the first tables at other indices
    // than k, so they must be complete by now.
    for (int k = 0; k < kSize; ++k)
    {
        forward[size_t(k)] = float(srgbEncode[size_t(forwardCurve[size_t(k)])]);
        inverse[size_t(k)] = uint16_t(inverseCurve[size_t(srgbDecode[size_t(k)])]);
        linearForward[size_t(k)] = float(k);
        linearInverse[size_t(k)] = uint16_t(k);
    }
}

const DemosaicToneTables& DemosaicToneTables::shared()
{
    // A function-local static: built once, concurrent first callers wait.
    static const DemosaicToneTables tables;
    return tables;
}

void DemosaicToneTables::prepareShared()
{
    static std::once_flag started;
    std::call_once(started, [] {
        // The once flag covers only the start of the task, so a build that runs out of memory is
        // not started again from here. The catch keeps that exception from leaving the pooled
        // thread.
        QThreadPool::globalInstance()->start([] {
            try {
                shared();
            } catch (const std::bad_alloc&) {
                // The first tile builds the set then, or says it cannot.
            }
        });
    });
}

IntRect DemosaicToneTables::workArea(const IntRect& output,
                                     const IntRect& source,
                                     const std::vector<std::vector<int>>& pattern)
{
    int const rows = int(pattern.size());
    int const columns = pattern.empty() ? 0 : int(pattern[0].size());
    // With a 6 by 6 pattern, output (100, 100, 200, 200) becomes (94, 94, 206, 206) if source
    // reaches that far. An empty pattern adds no margin.
    return output.Expanded(rows, columns).Intersection(source);
}

void DemosaicToneTables::applyInverse(BFImageBuffer& output, const std::vector<uint16_t>& inverse)
{
    // A table of exactly kSize entries covers every 16-bit sample, so the lookups below need no
    // bounds check.
    if (inverse.size() != size_t(kSize) || output.bytesPerSample != 2 || !output.data || output.area.IsEmpty())
        return;
    uint16_t const* table = inverse.data();
    if (output.IsPlanar())
    {
        for (int c = 0; c < output.organization.totalChannels; ++c)
            for (int y = output.area.top; y < output.area.bottom; ++y)
            {
                uint16_t* row = TypedSample<uint16_t>(output, output.area.left, y, c);
                for (int x = 0; x < output.Width(); ++x)
                    row[x] = table[row[x]];
            }
        return;
    }
    // Interleaved rows are mapped as one run of samples, so whatever lies within pixelStep is
    // mapped too, extra channels included.
    int64_t const count = int64_t(output.Width()) * output.pixelStep;
    for (int y = output.area.top; y < output.area.bottom; ++y)
    {
        uint16_t* row = TypedSample<uint16_t>(output, output.area.left, y, 0);
        for (int64_t i = 0; i < count; ++i)
            row[i] = table[row[i]];
    }
}
