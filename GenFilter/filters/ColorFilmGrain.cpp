/*
 * Reads one row of RGB at a time into a float buffer, jitters each pixel in HSV with three noise
 * values, and writes the row back with the source's alpha. The lattice is shuffled once per call
 * from the seed and addressed by absolute image position, as is the hue of gray pixels, so
 * neighbouring tiles continue the same grain. A row is read completely before it is written, which
 * is what lets source and destination share memory.
 */
#include "ColorFilmGrain.h"

#include "BFImageBuffer.h"
#include "BFMath.h"
#include "ColorConversions.h"
#include "EditValue.h"
#include "FilmRows.h"
#include "FilmToneFunctions.h"
#include "FourCharCode.h"
#include "GrainNoise.h"
#include "MediaParams.h"
#include "MinimalStandardRandom.h"
#include "RenderParameters.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

float grayPixelHue(int seed, int x, int y)
{
    // A mixed hash of the three numbers starts one draw of the generator.
    uint32_t h = uint32_t(seed) * 0x9E3779B1u;
    h ^= uint32_t(x) * 0x85EBCA77u + 0x165667B1u + (h << 6) + (h >> 2);
    h ^= uint32_t(y) * 0xC2B2AE3Du + 0x27D4EB2Fu + (h << 6) + (h >> 2);
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    // The mask drops the top bit, so the generator's int seed is never negative.
    MinimalStandardRandom random(int(h & 0x7FFFFFFFu));
    float const u = random.NextFloat();
    // A draw of 1 becomes 0, the same point on the hue circle, which keeps the result below 1.
    return u < 1.0f ? u : 0.0f;
}

void applyColorGrain(RenderParameters const& parameters, int seed, ProgressUpdateSink* progress,
                     BFImageBuffer const& source, BFImageBuffer& destination)
{
    MediaParams const& params = *parameters.params;
    float factor = 1.0f;
    float const period = grainSize(params, factor, parameters, parameters.inverseScale);
    GrainBands const bands = GrainBands::fromParams(params, factor);
    float const roughness = grainRoughness(params);
    float const gain = grainGain(roughness);
    // The slider becomes 0..1: at 50, variation is 0.5, hueGain 0.2 and saturationGain 0.4.
    float const variation = float(EditValue::readSlider(params, fourCharCode("CGgc"), 0.0, 100.0)) * 0.01f;
    float const hueGain = 0.4f * variation;
    float const saturationGain = 0.8f * variation;

    int const s = seed + EditValue::readInt(params, fourCharCode("RndS"));
    auto noise = std::make_unique<GrainNoise>();
    noise->shuffleLattice(s + 31);
    noise->initialize(s + 31, 0, period, period, 1.0f, 0.5f, 1.0f, 1.0f);

    IntRect const& area = destination.area;
    if (area.IsEmpty())
        return;
    int const width = destination.Width();
    std::size_t const n = static_cast<std::size_t>(width);
    std::vector<float> hueNoise(n), saturationNoise(n), brightnessNoise(n), row(n * 3);
    for (int y = area.top; y < area.bottom; ++y)
    {
        FilmRows::startRow(parameters, progress, y, area.top, destination.Height());
        noise->fillColorRow(area.left, y, hueNoise, saturationNoise, brightnessNoise);
        FilmRows::readRgb(source, area.left, y, width, row.data());
        for (int i = 0; i < width; ++i)
        {
            float* rgb = &row[std::size_t(3 * i)];
            float hsv[3];
            RGBToHSV(rgb, hsv);
            // Taken from the value before the jitter, so all three noises share one weight.
            float const weight = bands.weight(hsv[2]);
            float const nh = hueNoise[std::size_t(i)] * weight;
            float const ns = saturationNoise[std::size_t(i)] * weight;
            float const nv = shapeGrainNoise(brightnessNoise[std::size_t(i)], roughness) * weight;
            // Gray has no hue of its own, but the saturation noise below may give it colour, so a
            // hue must be in place before the jitter.
            if (hsv[1] == 0.0f)
                hsv[0] = grayPixelHue(s + 101, area.left + i, y);
            // Hue is circular and wraps: 0.95 + 0.1 gives 0.05.
            hsv[0] = Positive_fMod(hsv[0] + nh * hueGain, 1.0f);
            // Written as a negated range test so that NaN is caught too.
            if (!(hsv[0] >= 0.0f && hsv[0] < 1.0f))
                hsv[0] = 0.0f;
            hsv[1] = std::min(1.0f, std::max(0.0f, hsv[1] + ns * saturationGain));
            hsv[2] = std::min(1.0f, std::max(0.0f, hsv[2] + nv * gain));
            HSVToRGB(hsv, rgb);
        }
        FilmRows::copyAlpha(source, destination, area.left, y, width);
        FilmRows::writeRgb(destination, area.left, y, width, row.data());
    }
}
