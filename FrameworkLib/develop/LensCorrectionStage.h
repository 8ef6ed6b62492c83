#pragma once

#include "RenderStage.h"

#include <memory>

class LensCorrection;

// Corrects the whole image for its lens in parallel near-square tiles. A
// corrected pixel may come from anywhere in the image, so the stage always
// takes the whole image as input; the corrector is set up once per run.
class LensCorrectionStage : public RenderStage
{
public:
    LensCorrectionStage(RenderPipeline* pipeline, std::shared_ptr<LensCorrection> correction);

    std::vector<std::shared_ptr<RenderStageTask>> DivideIntoTasks(int taskCount,
                                                                  RenderParameters* parameters) override;
    void RequiredInputArea(const IntRect& outputArea, const IntRect& requestedArea,
                           const RenderParameters& parameters, Vector2<int>& inputImageSize,
                           IntRect& inputArea) override;

    std::shared_ptr<LensCorrection> lensCorrection;
};
