#pragma once

#include "RenderStage.h"

// The stage of OutputSharpenPipeline: writes straight into the run's
// destination, one task per square tile.
class OutputSharpenStage : public RenderStage
{
public:
    explicit OutputSharpenStage(RenderPipeline* pipeline);

    std::vector<std::shared_ptr<RenderStageTask>> DivideIntoTasks(int taskCount,
                                                                  RenderParameters* parameters) override;
    void RequiredInputArea(const IntRect& outputArea, const IntRect& requestedArea,
                           const RenderParameters& parameters, Vector2<int>& inputImageSize,
                           IntRect& inputArea) override;

    // The blur sigma for a tile, from the radius (relative to a 7000 pixel
    // long side), the size of the whole output (fullArea) and the run's
    // inverse scale; never below 0.35.
    static float SigmaFor(float radius, IntRect const& fullArea, double inverseScale);
    // The margin a tile reads around itself: 2 ceil(max(sigma, 2)).
    static int MarginFor(float sigma);

    class ThisTask;

    float amount = 0.0f;
    float radius = 0.0f;
};
