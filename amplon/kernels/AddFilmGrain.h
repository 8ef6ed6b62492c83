#pragma once

#include <algorithm>
#include <vector>

#include "AbortTester.h"
#include "FBMFieldFast.h"
#include "Image.h"
#include "ProgressUpdateSink.h"
#include "SampleTraits.h"

namespace amplon {

// Grain cell size in pixels from the output resolution: 1.5 at 100 ppi and
// below, 3.0 at 300 and above, linear between.
inline float GrainCellSize(float resolution)
{
    float const t = (resolution - 100.0f) / 200.0f;
    return t < 0.0f ? 1.5f : (t > 1.0f ? 3.0f : t * 1.5f + 1.5f);
}

// Grain amplitude in sample units: min(1 / d, 1) * 0.001 * g * 100 * full.
template <typename T>
float GrainAmplitude(float grain, double scaleDivisor)
{
    return float(std::min(1.0 / scaleDivisor, 1.0)) * 0.001f * grain * 100.0f * float(SampleTraits<T>::kFullScale);
}

// Adds fractal grain to the colour channels of every pixel of the image's
// area, the same value to every channel of a pixel, in output-image
// coordinates so that neighbouring strips continue one pattern. grain is the
// amount as a fraction (0 .. 1).
template <typename T>
void AddFilmGrain(Image<T>& image, int seedBase, ProgressUpdateSink& progress, AbortTester& abort, float resolution,
                  float grain, double scaleDivisor)
{
    float const cell = GrainCellSize(resolution);
    float const A = GrainAmplitude<T>(grain, scaleDivisor);
    FBMFieldFast const field(seedBase + 31, Vector2<float>(cell, cell), A);
    PixelOrganization const& org = image.organization;
    IntRect const& r = image.area;
    double const rows = r.Height();
    std::vector<float> noiseRow(size_t(std::max(r.Width(), 0)));
    for (int y = r.top; y < r.bottom; ++y)
    {
        abort.ThrowIfAbortRequested();
        field.OctaveSumRow(y, r.left, r.Width(), noiseRow.data());
        T* p = image.PixelAt(r.left, y);
        for (int x = r.left; x < r.right; ++x, p += image.pixelStep)
        {
            float const noise = noiseRow[size_t(x - r.left)];
            float const g = noise < -A ? -A : std::min(noise, A);
            for (int i = 0; i < org.colorChannels; ++i)
            {
                T& c = p[org.ColorStart() + i];
                c = SampleTraits<T>::FromReal(double(float(c) + g));
            }
        }
        progress.UpdateProgress(double(y - r.top + 1) / rows);
    }
}

} // namespace amplon
