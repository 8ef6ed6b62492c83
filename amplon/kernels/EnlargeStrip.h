#pragma once

#include <algorithm>
#include <cmath>
#include <memory>

#include "AbortTester.h"
#include "FilmGrainRows.h"
#include "EdgeWarpSharpen.h"
#include "EnlargeWithMesh.h"
#include "GreyPlaneFromImage.h"
#include "Image.h"
#include "LuminanceSharpen.h"
#include "ProgressRange.h"
#include "ResizeInputArea.h"
#include "SampleTraits.h"
#include "UnpremultiplyAlpha.h"

namespace amplon {

// The amounts of one enlargement run, as plain values.
struct StripSettings
{
    InputAreaSettings area;   // output image, crop, sharpening method, amounts
    int sharpenAmount = 25;   // 0 .. 100
    int grainAmount = 15;     // 0 .. 100
    int seedBase = 0;
    double scaleDivisor = 1.0;
};

// The enlargement of one output strip: the strip's input area (with the
// sharpening margin around the strip, so strips meet without seams), the
// mesh enlargement, edge-warp and luminance sharpening, un-premultiplication
// and grain, copied into strip (output-image coordinates). Strips of one image
// can run on separate threads; they share only the input, which is read.
template <typename T>
void EnlargeStrip(Image<T> const& input, Image<T>& strip, StripSettings const& settings, ProgressUpdateSink& progress,
                  AbortTester& abort)
{
    IntRect const& outputImage = settings.area.outputImage;
    IntRect const& crop = settings.area.crop;
    double const factors[2] = {double(outputImage.Width()) / std::max(crop.Width(), 1),
                               double(outputImage.Height()) / std::max(crop.Height(), 1)};
    double const f = std::max(factors[0], factors[1]);
    int const margin = int(std::ceil(std::max(8.0, 4.0 * std::sqrt(f))));
    IntRect const workArea = strip.area.Expanded(margin).Intersection(outputImage);
    IntRect const inputArea = ResizeInputArea(workArea, settings.area).Intersection(input.area);
    if (inputArea.IsEmpty() || workArea.IsEmpty())
        throw RenderException();

    // The working copy of the input, moved to (0, 0), premultiplied when it has alpha.
    Image<T> source(input.organization, IntRect(0, 0, inputArea.Width(), inputArea.Height()));
    for (int y = 0; y < inputArea.Height(); ++y)
        std::copy_n(input.PixelAt(inputArea.left, inputArea.top + y), size_t(inputArea.Width()) * size_t(input.pixelStep),
                    source.PixelAt(0, y));
    PixelOrganization& org = source.organization;
    if (org.hasAlpha && org.alphaMode != 0)
    {
        for (int y = 0; y < source.area.bottom; ++y)
            for (int x = 0; x < source.area.right; ++x)
            {
                T* p = source.PixelAt(x, y);
                for (int i = 0; i < org.colorChannels; ++i)
                    p[org.ColorStart() + i] = T(SampleTraits<T>::Premultiply(p[org.ColorStart() + i], p[org.AlphaIndex()]));
            }
        org.alphaMode = 0;
    }
    SingleChannelImage<T> guide(source.area);
    GreyPlaneFromImage(source, guide, abort);

    Image<T> work(org, workArea);
    ProgressRange meshRange(progress, 0.0, 0.7);
    EnlargeWithMesh(settings.area.textureAmount, work, source, guide, crop, outputImage, inputArea, meshRange, abort,
                    true);

    // The luminance sharpening's planes over the whole working area (the
    // blur needs the margin); the per-pixel steps after it are needed on the
    // strip's rows only, and run row by row while the row is in the cache.
    bool const sharpen = f > 1.0 && inputArea.Width() >= 2 && inputArea.Height() >= 2;
    float sharpenAmount = 0.0f;
    std::unique_ptr<SingleChannelImage<T>> L, B;
    if (sharpen)
    {
        L = std::make_unique<SingleChannelImage<T>>(workArea);
        B = std::make_unique<SingleChannelImage<T>>(workArea);
        double const a = settings.sharpenAmount * 0.01;
        double const d = settings.scaleDivisor;
        Image<T> copy(work.organization, work.area);
        copy.CopyFrom(work, work.area);
        ProgressRange warpRange(progress, 0.7, 0.8);
        EdgeWarpSharpen(copy, work, factors, warpRange, abort, float((a * a * 4.9 + 0.1) / d));
        ProgressRange lumaRange(progress, 0.8, 0.9);
        LuminanceSharpenPlanes(work, 0, lumaRange, abort, float(f * 0.4 / d), *L, *B);
        sharpenAmount = float((a * a * 1.35 + 0.15) / d);
    }
    bool const grain = settings.grainAmount >= 1 && f > 1.0;
    FilmGrainRows<T> grainRows(settings.seedBase, settings.area.resolution, float(settings.grainAmount * 0.01),
                               settings.scaleDivisor);
    PixelOrganization const premultiplied = work.organization;
    // The result is straight colour; a strip that holds premultiplied colour
    // gets it premultiplied again, with its alpha (a copy between the two
    // arrangements would write the colour only and leave alpha unwritten).
    bool const premultiplyOut = premultiplied.hasAlpha && strip.organization.hasAlpha &&
                                strip.organization.alphaMode == 0;
    if (work.organization.hasAlpha)
        work.organization.alphaMode = premultiplyOut ? 0 : 1;
    IntRect const& r = strip.area;
    ProgressRange finishRange(progress, 0.9, 1.0);
    for (int y = r.top; y < r.bottom; ++y)
    {
        abort.ThrowIfAbortRequested();
        IntRect const row(r.left, y, r.right, y + 1);
        if (sharpen)
            ApplySharpenRatio(work, *L, *B, row, finishRange, sharpenAmount);
        T* p = work.PixelAt(r.left, y);
        UnpremultiplyRow(premultiplied, p, work.pixelStep, r.Width());
        if (grain)
            grainRows.AddToRow(work.organization, p, work.pixelStep, r.left, y, r.Width());
        if (premultiplyOut)
            PremultiplyRow(premultiplied, p, work.pixelStep, r.Width());
        strip.CopyFrom(work, row);
        finishRange.UpdateProgress(double(y - r.top + 1) / r.Height());
    }
}

} // namespace amplon
