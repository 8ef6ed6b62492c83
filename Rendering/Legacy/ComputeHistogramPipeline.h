#pragma once

#include "HistogramData.h"
#include "RenderPipeline.h"

// Computes the 256-bin histograms of the three colour channels of an area
// after converting it to 16-bit ProPhoto RGB and softening it with a small
// Gaussian blur. The run has no destination: every stage works on the run's
// whole area and the last one leaves its counts in `histogram`.
class ComputeHistogramPipeline : public RenderPipeline
{
public:
    void BuildStages(const MediaParams& params, int kind) override;
    // Empty: there is no destination to render.
    void InputAreaForOutputArea(const IntRect& outputArea, const IntRect& inputAreaHint, const MediaParams& params,
                                IntRect& inputArea, double inverseScale) override;

    HistogramData histogram;
};
