#pragma once

#include "AbortTester.h"
#include "FilmGrainRows.h"
#include "Image.h"
#include "ProgressUpdateSink.h"
#include "SampleTraits.h"

namespace amplon {

// Adds fractal grain to the colour channels of every pixel of the image's
// area, the same value to every channel of a pixel, in output-image
// coordinates so that neighbouring strips continue one pattern. grain is the
// amount as a fraction (0 .. 1).
template <typename T>
void AddFilmGrain(Image<T>& image, int seedBase, ProgressUpdateSink& progress, AbortTester& abort, float resolution,
                  float grain, double scaleDivisor)
{
    FilmGrainRows<T> rowsGrain(seedBase, resolution, grain, scaleDivisor);
    IntRect const& r = image.area;
    double const rows = r.Height();
    for (int y = r.top; y < r.bottom; ++y)
    {
        abort.ThrowIfAbortRequested();
        rowsGrain.AddToRow(image.organization, image.PixelAt(r.left, y), image.pixelStep, r.left, y, r.Width());
        progress.UpdateProgress(double(y - r.top + 1) / rows);
    }
}

} // namespace amplon
