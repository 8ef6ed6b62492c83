#pragma once

#include "AbortTester.h"
#include "ApplySharpenRatio.h"
#include "ChannelAverageImage.h"
#include "GaussianBlur.h"
#include "GreyPlaneFromImage.h"
#include "Image.h"
#include "ProgressRange.h"
#include "SingleChannelImage.h"

namespace amplon {

// The two planes of the luminance sharpening: L the luminance (the grey
// plane, or the channel mean when useChannelAverage is 1) and B its blur,
// both over the image's area.
template <typename T>
void LuminanceSharpenPlanes(Image<T> const& image, int useChannelAverage, ProgressUpdateSink& progress,
                            AbortTester& abort, float sigma, SingleChannelImage<T>& L, SingleChannelImage<T>& B)
{
    if (useChannelAverage == 1)
        ChannelAverageImage(image, L, abort);
    else
        GreyPlaneFromImage(image, L, abort);
    B.CopyFrom(L);
    GaussianBlur(B, abort, true, &progress, sigma, 0.0, 1.0);
}

// Unsharp mask on a one-channel luminance (the grey plane, or the channel
// mean when useChannelAverage is 1) applied to the colour as a ratio, which
// keeps hue and saturation. In place.
template <typename T>
void LuminanceSharpen(Image<T>& image, int useChannelAverage, ProgressUpdateSink& progress, AbortTester& abort,
                      float amount, float sigma)
{
    ProgressRange blurRange(progress, 0.0, 0.2);
    ProgressRange ratioRange(progress, 0.2, 1.0);
    SingleChannelImage<T> L(image.area);
    SingleChannelImage<T> B(image.area);
    LuminanceSharpenPlanes(image, useChannelAverage, blurRange, abort, sigma, L, B);
    ApplySharpenRatio(image, L, B, image.area, ratioRange, amount);
}

} // namespace amplon
