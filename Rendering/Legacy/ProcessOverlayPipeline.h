#pragma once

#include "CropAndRotationParameters.h"
#include "RenderPipeline.h"

// Brings an overlay image into the frame of the image it covers: converts it
// to the destination's sample size and ProPhoto RGB, turns it by quarter turns
// and mirrors it, then scales, crops and rotates it into the destination.
// Stages keep index 0 and are never cached.
class ProcessOverlayPipeline : public RenderPipeline
{
public:
    void BuildStages(const MediaParams& params, int kind) override;

    // The output area of an overlay over sourceArea for a target and fit mode:
    // 0 and 1 the target itself; 2 and 4 the oriented source scaled to fit
    // inside the target's size, 3 scaled to cover it; 5 and above (negative
    // values included) the oriented source.
    static IntRect OutputArea(const IntRect& sourceArea, const IntRect& targetArea, int fitMode, int orientation);
    // sourceArea with x and y exchanged for the quarter-turn codes 6 and 8.
    static IntRect OrientedArea(const IntRect& sourceArea, int orientation);

    // 1 none, 3 half turn, 6 quarter turn clockwise, 8 counter-clockwise;
    // other codes act as 1.
    int orientation = 1;
    bool flipHorizontal = false;
    bool flipVertical = false;
    // Recorded for the caller; no stage reads them.
    float scale = 1.0f;
    float angle = 0.0f;
    float offset[2] = {0.0f, 0.0f};
    CropAndRotationParameters cropAndRotation;
};
