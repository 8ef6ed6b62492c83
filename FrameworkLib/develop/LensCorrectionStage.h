#pragma once

#include "IntRect.h"
#include "RenderStage.h"

#include <memory>

class LensCorrection;

// Corrects the whole image for its lens in parallel tiles. A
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

    // The output areas of the profile corrector's tasks for that many
    // threads: every pixel of area in exactly one, each thread's share (a
    // strip of the left or right half) in bands that shrink towards its end;
    // for one thread, four equal pieces.
    static std::vector<IntRect> TaskAreas(const IntRect& area, int threads);

    std::shared_ptr<LensCorrection> lensCorrection;

private:
    static constexpr int kBandsAShare = 5;
};
