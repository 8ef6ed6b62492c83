#pragma once

#include "RenderStage.h"

class DisplayParams;

// Shows clipped tones in the preview: a copy of the rendered float image in
// which, by the display mode, pixels at or below the shadow threshold are
// painted blue ("PVob"), pixels with a channel at or above the highlight
// threshold red ("PVow"), both ("PVbo"), or the image becomes a threshold
// map of its dark ("PVsb") or bright ("PVsw") channels. One task per
// horizontal strip.
class ClipWarningStage : public RenderStage
{
public:
    ClipWarningStage(RenderPipeline* pipeline, int mode, float shadowThreshold, float highlightThreshold);
    // The thresholds are the clip black and white thresholds of the display
    // parameters.
    ClipWarningStage(RenderPipeline* pipeline, int mode, DisplayParams const& display);

    std::vector<std::shared_ptr<RenderStageTask>> DivideIntoTasks(int taskCount,
                                                                  RenderParameters* parameters) override;

    int mode;
    float shadowThreshold;
    float highlightThreshold;
};
