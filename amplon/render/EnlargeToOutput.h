#pragma once

#include "AbortTester.h"
#include "EnlargeWithMesh.h"
#include "GrayGuidedBilateralFilter.h"
#include "Image.h"
#include "JpegRepairSmoothing.h"
#include "OriginView.h"
#include "ParameterKeys.h"
#include "ParameterReaders.h"
#include "PremultiplyAlpha.h"
#include "ProgressRange.h"
#include "RenderContext.h"
#include "RepairJpegBlocks.h"
#include "ResizeRequiredInputArea.h"
#include "SingleChannelImage.h"
#include "WholeImageAnalysisResult.h"

namespace amplon {

// The enlargement of the source into the working buffer through the
// triangle mesh, over the part of the source the buffer needs. With JPEG
// repair on (modes 0 and 2), that part is copied, its block edges repaired
// and smoothed first. A source with alpha is premultiplied, and so is the
// working buffer then.
template <typename T>
void EnlargeToOutput(RenderContext<T> const& context, WholeImageAnalysisResult const& analysis, Image<T>& work,
                     Image<T> const& source, SingleChannelImage<T> const& grey, IntRect const& sourceArea,
                     IntRect const& outputArea, ProgressUpdateSink& progress, AbortTester& abort)
{
    FilterParameters const& parameters = *context.parameters;
    ProgressRange repairRange(progress, 0.0, 0.1);
    ProgressRange meshRange(progress, 0.1, 1.0);
    IntRect const needed = ResizeRequiredInputArea(work.area, context, analysis).Intersection(source.area);
    if (needed.IsEmpty())
        throw RenderException();
    Image<T> const view = OriginView(source, needed);
    SingleChannelImage<T> const greyView = OriginView(grey, needed);
    int const textureAmount = parameterAsAmount(parameters, keys::TextureAmount);
    int const amount = parameterAsAmount(parameters, keys::JpegRepairAmount);
    bool const repair = (context.mode == 0 || context.mode == 2) && amount >= 1;
    bool const alpha = source.organization.hasAlpha;
    if (!repair && !alpha)
    {
        // The grey plane was made from this same input.
        EnlargeWithMesh(textureAmount, work, view, greyView, sourceArea, outputArea, needed, meshRange, abort, true);
        return;
    }
    abort.ThrowIfAbortRequested();
    Image<T> copy(view.organization, view.area);
    copy.CopyFrom(view, view.area);
    if (repair)
    {
        ProgressRange blocks(repairRange, 0.0, 0.1);
        RepairJpegBlocks(needed, analysis.gridOrigin, copy, analysis.blockGridOffset, 8, float(amount * 0.01),
                         analysis.blockiness, abort, blocks);
    }
    if (alpha)
    {
        PremultiplyAlpha(copy);
        work.organization.alphaMode = 0;
    }
    if (repair)
    {
        ProgressRange smoothing(repairRange, 0.1, 1.0);
        JpegRepairSmoothing const s = JpegRepairSmoothing::ForAmount<T>(amount);
        GrayGuidedBilateralFilter<T> filter(s.window, s.spatialSigma, s.rangeSigma);
        filter.Apply(copy, copy, copy.area, &abort, &smoothing, 0.0, 1.0);
    }
    EnlargeWithMesh(textureAmount, work, copy, greyView, sourceArea, outputArea, needed, meshRange, abort);
}

} // namespace amplon
