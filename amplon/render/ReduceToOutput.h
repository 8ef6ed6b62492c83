#pragma once

#include <cmath>

#include "AbortTester.h"
#include "BandedScale.h"
#include "ChannelPlanes.h"
#include "GaussianBlur.h"
#include "Image.h"
#include "ProgressRange.h"
#include "RenderContext.h"
#include "ResizeRequiredInputArea.h"
#include "WholeImageAnalysisResult.h"

namespace amplon {

// The reduction of the source into the working buffer: every channel plane
// (colour premultiplied when the source has straight alpha) is blurred in
// proportion to the reduction (sigma 0.3 / factor per direction) and scaled
// with the 4-tap cubic. The working buffer ends premultiplied when it has
// alpha.
template <typename T>
void ReduceToOutput(RenderContext<T> const& context, WholeImageAnalysisResult const& analysis, Image<T> const& source,
                    Image<T>& work, IntRect const& sourceArea, IntRect const& outputArea, ProgressUpdateSink& progress)
{
    AbortTester& abort = *context.abortTester;
    ProgressRange blurs(progress, 0.2, 0.9);
    IntRect const needed = ResizeRequiredInputArea(work.area, context, analysis).Intersection(source.area);
    int const n = source.organization.totalChannels;
    ChannelPlanes<T> in(n, needed, 1);
    progress.UpdateProgress(0.08);
    ChannelPlanes<T> out(n, work.area, 1);
    progress.UpdateProgress(0.16);
    in.Split(source, abort);
    progress.UpdateProgress(0.2);
    double const sigmaX = double(0.3f) / (double(outputArea.Width()) / std::max(sourceArea.Width(), 1));
    double const sigmaY = double(0.3f) / (double(outputArea.Height()) / std::max(sourceArea.Height(), 1));
    for (int i = 0; i < n; ++i)
    {
        ProgressRange plane(blurs, double(i) / n, double(i + 1) / n);
        SingleChannelImage<T>& p = *in.planes[size_t(i)];
        if (std::fabs(sigmaX - sigmaY) < 0.1)
        {
            GaussianBlur(p, abort, true, &plane, sigmaX, 0.0, 1.0);
            continue;
        }
        ProgressRange rows(plane, 0.0, 0.4), columns(plane, 0.4, 1.0);
        GaussianBlurRows(p, abort, true, &rows, sigmaX, 0.0, 1.0);
        GaussianBlurColumns(p, abort, true, &columns, sigmaY, 0.0, 1.0);
    }
    for (int i = 0; i < n; ++i)
    {
        Image<T> to(*out.planes[size_t(i)]);
        Image<T> const from(*in.planes[size_t(i)]);
        BandedScale(to, from, sourceArea, outputArea, BFImageUtils::Bicubic, 64,
                    [&abort] { abort.ThrowIfAbortRequested(); });
    }
    if (work.organization.hasAlpha)
        work.organization.alphaMode = 0;
    out.Merge(work, abort);
}

} // namespace amplon
