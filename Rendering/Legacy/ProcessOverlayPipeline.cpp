/*
 * Queues the three stages that turn an overlay into its destination image, and works out the
 * rectangle that destination gets. The area functions are static, so a caller can size the
 * destination before it creates a pipeline.
 */
#include "ProcessOverlayPipeline.h"

#include "BitDepthColorSpaceStage.h"
#include "MatchOrientationFlipStage.h"
#include "OffsetRotateScaleStage.h"
#include "PipelineRunHelpers.h"

#include <algorithm>

void ProcessOverlayPipeline::BuildStages(const MediaParams&, int)
{
    ReleaseStages();
    stages.push_back(std::make_shared<BitDepthColorSpaceStage>(this));
    stages.push_back(std::make_shared<MatchOrientationFlipStage>(this));
    stages.push_back(std::make_shared<OffsetRotateScaleStage>(this));
}

IntRect ProcessOverlayPipeline::OrientedArea(const IntRect& sourceArea, int orientation)
{
    if (orientation == 6 || orientation == 8)
        return IntRect(sourceArea.top, sourceArea.left, sourceArea.bottom, sourceArea.right);
    return sourceArea;
}

IntRect ProcessOverlayPipeline::OutputArea(const IntRect& sourceArea, const IntRect& targetArea, int fitMode,
                                           int orientation)
{
    unsigned const mode = unsigned(fitMode);
    if (mode <= 1)
        return targetArea;
    IntRect const r = OrientedArea(sourceArea, orientation);
    // An empty source leaves here too, which keeps zero out of the divisors below.
    if (mode >= 5 || r.IsEmpty())
        return r;
    double const sx = double(targetArea.Width()) / double(r.Width());
    double const sy = double(targetArea.Height()) / double(r.Height());
    // A 4000 by 3000 source and a 1000 by 1000 target give 0.25 and 0.333: mode 3 takes 0.333,
    // modes 2 and 4 take 0.25.
    double const f = mode == 3 ? std::max(sx, sy) : std::min(sx, sy);
    return ScaleRect(r, f, f);
}
