/*
 * Adds noise to the blurred pixels of a tile, in place. The cell size and amplitude are fixed
 * first for the whole call, then each pixel gets one noise value, scaled by its blur and added
 * alike to its colour planes. Because the noise is looked up by image position, tiles processed
 * separately continue the same pattern as long as they share seed, size and diagonal.
 */
#include "BlurGrain.h"

#include "AbortTester.h"
#include "FBMField.h"
#include "ProgressUpdateSink.h"
#include "SingleChannelImage.h"

#include <algorithm>
#include <cmath>

void addBlurGrain(BlurPlaneList const& planes, int colourPlanes, BlurPlane const& depth, float radius,
                  float diagonal, float strength, float size, int seed, float gamma, AbortTester* abort,
                  ProgressUpdateSink* progress)
{
    if (planes.empty())
        return;
    const float cellRaw = (size * 0.9f + 0.1f) * diagonal * 0.005f;
    // A cell cannot be finer than one pixel, so a smaller one fades instead: a raw size of 0.5
    // gives a cell of 1 at half the amplitude.
    const float cell = std::max(1.0f, cellRaw);
    const float amplitude = strength * 0.2f * std::min(1.0f, cellRaw);
    FBMField<float> field(seed, false, Vector2<int>(0, 0), true, Vector2<float>(cell, cell), amplitude, 1.0f);
    static const float weights[5] = {0.5266011f, 0.3422907f, 0.2224889f, 0.1446178f, 0.0940016f};
    static const Vector2<float> offsets[5] = {Vector2<float>(0.0f, 0.0f), Vector2<float>(23.1f, 32.3f),
                                              Vector2<float>(57.5f, 69.2f), Vector2<float>(117.4f, 138.6f),
                                              Vector2<float>(202.2f, 277.7f)};
    field.SetOctaves(5, weights, offsets, 0.65f);

    const IntRect area = planes[0]->area.Intersection(depth.area);
    // Planes after the colour planes, such as alpha, get no grain.
    const int colours = std::min(colourPlanes, int(planes.size()));
    const float inverse = gamma > 0.0f ? 1.0f / gamma : 1.0f;
    const float halfCell = cell / 2.0f;
    for (int y = area.top; y < area.bottom; ++y) {
        if (abort)
            abort->ThrowIfAbortRequested();
        const float* f = depth.SampleAt(area.left, y);
        for (int i = 0; i < area.Width(); ++i) {
            float w = (1.0f - f[i]) * radius;
            // The weight rises linearly with the blur radius and stays at 1 from half a cell on:
            // with a cell of 4, a blur of 1 pixel gives 0.5. Sharp pixels get 0 and are skipped,
            // which also spares them the rounding of the gamma round trip.
            w = w < 0.0f ? 0.0f : (w >= halfCell ? 1.0f : w / halfCell);
            if (w == 0.0f)
                continue;
            const int x = area.left + i;
            w *= field.Value(Vector2<int>(x, y));
            for (int c = 0; c < colours; ++c) {
                float& v = *planes[size_t(c)]->SampleAt(x, y);
                // Both clamps keep a negative base out of pow, which would give NaN for a
                // fractional exponent.
                v = std::pow(std::max(0.0f, std::pow(std::max(0.0f, v), inverse) + w), gamma);
            }
        }
        // A single row would divide by zero here.
        if (progress && area.Height() > 1)
            progress->UpdateProgress(double(y - area.top) / double(area.Height() - 1));
    }
}
