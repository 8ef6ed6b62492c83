/*
 * Turns a sharpening level into an amount and hands it, with the radius, to the one stage it
 * builds. The stage holds copies, so later changes to the pipeline's fields count only after
 * another BuildStages.
 */
#include "OutputSharpenPipeline.h"

#include "OutputSharpenStage.h"

OutputSharpenPipeline::OutputSharpenPipeline(int level, float radius_) : amount(AmountForLevel(level)), radius(radius_)
{
}

OutputSharpenPipeline::~OutputSharpenPipeline() = default;

float OutputSharpenPipeline::AmountForLevel(int level)
{
    switch (level)
    {
    case 1:
        return 1.0f;
    case 2:
        return 3.0f;
    case 3:
        return 6.0f;
    default:
        return 0.0f;
    }
}

void OutputSharpenPipeline::BuildStages(const MediaParams&, int)
{
    ReleaseStages();
    auto stage = std::make_shared<OutputSharpenStage>(this);
    stage->amount = amount;
    stage->radius = radius;
    stages.push_back(stage);
}
