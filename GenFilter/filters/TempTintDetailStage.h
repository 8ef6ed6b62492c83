#pragma once

#include "RenderStage.h"

class LumivaneRenderPipeline;
class MediaParams;

// Turns a layer's image into float linear ProPhoto with the edit's white
// balance: camera-native data (1006) through the image's raw colour model,
// any other input through a colour transform and a white-balance matrix.
// Then it runs the layer's detail step (noise reduction and sharpening), or
// in statistics mode computes the image's basic statistics into the owning
// pipeline.
//
// When the detail step runs, the white-balanced image covers the input area
// (the output area with the step's margin) and the step writes a separate
// output over the output area, so that tiles at block edges see the same
// neighbours as inside a block.
class TempTintDetailStage : public RenderStage
{
public:
    TempTintDetailStage(LumivaneRenderPipeline* pipeline, int layer, bool computeStatistics);

    std::vector<std::shared_ptr<RenderStageTask>> DivideIntoTasks(int taskCount,
                                                                  RenderParameters* parameters) override;
    void RequiredInputArea(const IntRect& outputArea, const IntRect& requestedArea, const RenderParameters& parameters,
                           Vector2<int>& inputImageSize, IntRect& inputArea) override;
    double RelativeCost(const RenderParameters& parameters) override;
    BFResult Process(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> progress,
                     ActiveItemRenderCacheInterface& cache) override;

    LumivaneRenderPipeline* owner() const;

    // The kelvin of a temperature slider amount of a rendered image: the
    // Robertson row (amount / -100) * 12 + 14 (clamped to 2..26), read
    // between rows: 100 gives 50000 K, 0 gives 5000 K, -100 gives 2000 K.
    static double TemperatureForSlider(double amount);

    // Whether the stage of layer converts its input outside statistics mode:
    // with the basic panel, sharpening or noise reduction switched on there.
    // Otherwise its input is handed on as it is.
    static bool HasWork(const MediaParams& params, int layer);

    // The nine noise-reduction keys appended to every stage's key list.
    static QList<int> const& NoiseKeys();

    bool computeStatistics = false;

private:
    // The detail step from the balanced image (a view of the input when the
    // balance changes nothing), its progress from start to 1.
    BFResult RunDetailStep(RenderParameters& parameters, std::shared_ptr<BFImageBuffer> input,
                           std::shared_ptr<BFImageBuffer> const& balanced,
                           std::shared_ptr<ProgressUpdateSink> const& progress, ActiveItemRenderCacheInterface& cache,
                           double start);
};
