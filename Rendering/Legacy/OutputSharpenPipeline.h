#pragma once

#include "RenderPipeline.h"

// Output sharpening: an unsharp mask of the luminance applied as a gain to
// the colour samples, for the medium a finished render is written to. One
// stage over the whole area.
class OutputSharpenPipeline : public RenderPipeline
{
public:
    // level 1, 2, 3 give the amounts 1, 3 and 6; any other level 0.
    OutputSharpenPipeline(int level, float radius);
    ~OutputSharpenPipeline() override;

    void BuildStages(const MediaParams& params, int kind) override;

    static float AmountForLevel(int level);

    float amount;
    float radius;
};
