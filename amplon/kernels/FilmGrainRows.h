#pragma once

#include <algorithm>
#include <vector>

#include "FBMFieldFast.h"
#include "PixelOrganization.h"
#include "RoundedSamples.h"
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

// The grain of one run, added a row at a time: the fractal field in
// output-image coordinates, the same value to every colour channel of a
// pixel, limited to the amplitude. Rows may come in any order and from any
// strip; one object per thread.
template <typename T>
class FilmGrainRows
{
public:
    FilmGrainRows(int seedBase, float resolution, float grain, double scaleDivisor)
        : amplitude(GrainAmplitude<T>(grain, scaleDivisor)),
          field(seedBase + 31, Vector2<float>(GrainCellSize(resolution), GrainCellSize(resolution)), amplitude)
    {
    }

    // Adds the grain to count pixels from p on, pixel (x0, y) first, pixelStep samples apart.
    void AddToRow(PixelOrganization const& org, T* p, int64_t pixelStep, int x0, int y, int count)
    {
        if (count <= 0)
            return;
        noise.resize(size_t(count));
        field.OctaveSumRow(y, x0, count, noise.data());
        float const A = amplitude;
        int const first = org.ColorStart(), channels = org.colorChannels;
        if constexpr (SampleTraits<T>::kInteger)
        {
            // Packed colour without alpha: one vector loop over the row's samples.
            if (!org.hasAlpha && pixelStep == channels && channels >= 1)
            {
                terms.resize(size_t(count) * size_t(channels));
                float* t = terms.data();
                for (int n = 0; n < count; ++n)
                {
                    float const g = noise[size_t(n)] < -A ? -A : std::min(noise[size_t(n)], A);
                    for (int i = 0; i < channels; ++i)
                        *t++ = g;
                }
                RoundedSamples::Add(p, terms.data(), int64_t(terms.size()));
                return;
            }
        }
        for (int n = 0; n < count; ++n, p += pixelStep)
        {
            float const g = noise[size_t(n)] < -A ? -A : std::min(noise[size_t(n)], A);
            for (int i = 0; i < channels; ++i)
            {
                T& c = p[first + i];
                c = SampleTraits<T>::FromFloat(float(c) + g);
            }
        }
    }

private:
    float amplitude;
    FBMFieldFast field;
    std::vector<float> noise;
    std::vector<float> terms;
};

} // namespace amplon
