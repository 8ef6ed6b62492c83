// The adjustments the automatic analysis applies to its analysis image
// between estimates: exposure, haze, saturation and the final clamp.
#include "AutoAnalysis.h"

#include "AutoAnalysisTools.h"
#include "BFImageBuffer.h"
#include "ColorManager.h"
#include "ColorSpaceConversion.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMinimumParallelPixels = 25000;

// body(p) for the three colour samples p of every pixel of the area, rows in
// parallel.
template <typename Body>
void forPixels(Computational& owner, BFImageBuffer& image, int requested, Body body)
{
    IntRect const area = image.area;
    int const threads = owner.threadsForArea(area, requested, kMinimumParallelPixels);
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int y = area.top; y < area.bottom; ++y)
    {
        // p is a float pointer, so pixelStep counts samples, not bytes. Rows run concurrently, so
        // body may write only to the pixel it is handed; whatever it captures by reference has to
        // stay unchanged during the loop.
        float* p = TypedSample<float>(image, area.left, y, 0);
        for (int x = area.left; x < area.right; ++x, p += image.pixelStep)
            body(p);
    }
}

}  // namespace

// The offset is in code values, where one stop is codeValuesPerStop. RLSE images take it as an
// addition; other colour spaces fall to the default case and get the equivalent gain.
bool AutoAnalysis::apply_ExposureBalance(BFImageBuffer& image, int channels)
{
    float const offset = exposureOffset;
    // analyze() passes 3 for the RLSE image but 1 for the luminance-chroma image. setInputImage
    // tags that one kRLSE too, and under that tag only the count of 1 keeps the offset off its two
    // chroma channels.
    int const n = std::min(channels, image.organization.totalChannels);
    switch (image.organization.colorSpace)
    {
    case ColorManager::kRLSE:
        forPixels(*tools, image, 2, [&](float* p) {
            for (int c = 0; c < n; ++c)
                p[c] += offset;
        });
        break;
    case ColorManager::kRLSELcc:
        forPixels(*tools, image, 2, [&](float* p) { p[0] += offset; });
        break;
    default:
    {
        // With 1000 codes per stop, an offset of 1000 gives a gain of 2 and an offset of -500
        // gives about 0.71.
        float const gain = std::exp2(offset / tools->codeValuesPerStop);
        forPixels(*tools, image, 2, [&](float* p) {
            for (int c = 0; c < n; ++c)
                p[c] *= gain;
        });
    }
    }
    return true;
}

void AutoAnalysis::apply_HazeLevel(BFImageBuffer& image)
{
    // The shift is made on camera values, so an RLSE sample is converted, shifted and converted
    // back. It darkens deep shadows by far more codes than highlights, which no constant offset in
    // RLSE could do.
    float const shift = hazeShift;
    if (image.organization.colorSpace == ColorManager::kRLSE)
        forPixels(*tools, image, 8, [&](float* p) {
            for (int c = 0; c < 3; ++c)
            {
                float const x = ColorSpaceConversion::RLSEToCameraValue(p[c]) + shift;
                // A negative shift can push a dark sample to zero or below; the floor is applied
                // before the conversion back to a code value.
                p[c] = ColorSpaceConversion::cameraToRLSEValue(std::max(x, ColorSpaceConversion::RLSE_linear_min));
            }
        });
    else
        forPixels(*tools, image, 8, [&](float* p) {
            for (int c = 0; c < 3; ++c)
                p[c] = std::min(std::max(p[c] + shift, 0.0f), 1.0f);
        });
}

// Each channel's distance from the pixel's mean is scaled, so the mean itself stays put. A factor
// below 1 moves colours towards grey and a factor above 1 moves them away from it.
void AutoAnalysis::apply_Saturation(BFImageBuffer& image)
{
    float const s = saturationFactor;
    if (s == 1.0f)
        return;
    switch (image.organization.colorSpace)
    {
    case ColorManager::kLinearProPhotoRGB:
        forPixels(*tools, image, 8, [&](float* p) {
            float const m = (p[0] + p[1] + p[2]) / 3.0f;
            float k = s;
            for (int c = 0; c < 3; ++c)
            {
                // Lowers k until the channel just reaches the end of the range. With mean 0.5,
                // channel 0.8 and factor 2, k becomes 0.5 / 0.3 = 1.67 and the channel lands on 1.
                // One k serves all three channels, so their differences keep their proportions. A
                // channel equal to the mean is skipped, as it would divide by zero.
                if (p[c] > m)
                    k = std::min(k, (1.0f - m) / (p[c] - m));
                else if (p[c] < m)
                    k = std::min(k, -m / (p[c] - m));
            }
            for (int c = 0; c < 3; ++c)
                p[c] = std::min(std::max((p[c] - m) * k + m, 0.0f), 1.0f);
        });
        break;
    case ColorManager::kRLSE:
        forPixels(*tools, image, 2, [&](float* p) {
            float const m = (p[0] + p[1] + p[2]) / 3.0f;
            // Nothing limits the result here; apply_ToneScale runs apply_ExposureWarp afterwards
            // for that.
            for (int c = 0; c < 3; ++c)
                p[c] = (p[c] - m) * s + m;
        });
        break;
    case ColorManager::kRLSELcc:
        forPixels(*tools, image, 2, [&](float* p) {
            p[1] *= s;
            p[2] *= s;
        });
        break;
    default:
        break;
    }
}

void AutoAnalysis::apply_ExposureWarp(BFImageBuffer& image)
{
    bool const rlse = image.organization.colorSpace == ColorManager::kRLSE;
    float const low = rlse ? ColorSpaceConversion::RLSE_code_low : 0.0f;
    float const high = rlse ? ColorSpaceConversion::RLSE_code_white : 1.0f;
    forPixels(*tools, image, 4, [&](float* p) {
        // A NaN fails both comparisons and would pass through unchanged, which is why
        // apply_ToneScale checks for non-finite samples before it gets here.
        for (int c = 0; c < 3; ++c)
            p[c] = std::min(std::max(p[c], low), high);
    });
}

bool AutoAnalysis::containsNonFinite(BFImageBuffer const& image)
{
    // Images whose samples are not four bytes wide are not scanned and count as having no such
    // sample.
    if (image.bytesPerSample != 4)
        return false;
    int const channels = image.organization.totalChannels;
    for (int y = image.area.top; y < image.area.bottom; ++y)
        for (int x = image.area.left; x < image.area.right; ++x)
        {
            float const* p = TypedSample<float>(image, x, y, 0);
            for (int c = 0; c < channels; ++c)
                if (!std::isfinite(p[c]))
                    return true;
        }
    return false;
}
