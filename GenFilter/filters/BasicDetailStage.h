#pragma once

#include "BasicDetailStatistics.h"
#include "CurveTable.h"
#include "DngMatrix.h"
#include "RenderStage.h"

class DngCameraProfile;

// A stage that callers run directly: converts its input into a linear
// three-channel float working image, measures it, bends its luminance by the
// shadows and highlights sliders, soft-clips its highlights and converts it
// back through the tone curve into gamma-1.8 ProPhoto in the input's pixel
// layout, carrying the input's opacity over. Every step runs as strips.
class BasicDetailStage : public RenderStage
{
public:
    BasicDetailStage(RenderPipeline* pipeline, int layer, bool alwaysRun);

    std::vector<std::shared_ptr<RenderStageTask>> DivideIntoTasks(int taskCount,
                                                                  RenderParameters* parameters) override;
    void RequiredInputArea(const IntRect& outputArea, const IntRect& requestedArea, const RenderParameters& parameters,
                           Vector2<int>& inputImageSize, IntRect& inputArea) override;
    double RelativeCost(const RenderParameters& parameters) override;
    BFResult Process(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> progress,
                     ActiveItemRenderCacheInterface& cache) override;

    // The task groups, in the order Process runs them. Each divides the
    // run's current output into strips and returns the tasks' result.
    static BFResult ConvertAbcToLinearProPhotoTask(BasicDetailStage* stage, RenderParameters& parameters,
                                                   std::shared_ptr<ProgressUpdateSink> progress,
                                                   ActiveItemRenderCacheInterface& cache);
    static BFResult RunComputeStatisticsTask(BasicDetailStage* stage, RenderParameters& parameters,
                                             std::shared_ptr<ProgressUpdateSink> progress,
                                             ActiveItemRenderCacheInterface& cache);
    static BFResult AdjustLuminanceTask(BasicDetailStage* stage, RenderParameters& parameters,
                                        std::shared_ptr<ProgressUpdateSink> progress,
                                        ActiveItemRenderCacheInterface& cache);
    static BFResult RunSoftClipTask(BasicDetailStage* stage, RenderParameters& parameters,
                                    std::shared_ptr<ProgressUpdateSink> progress, ActiveItemRenderCacheInterface& cache);
    static BFResult ConvertToProPhotoTask(BasicDetailStage* stage, RenderParameters& parameters,
                                          std::shared_ptr<ProgressUpdateSink> progress,
                                          ActiveItemRenderCacheInterface& cache);
    static BFResult CopyOpacityTask(BasicDetailStage* stage, RenderParameters& parameters,
                                    std::shared_ptr<ProgressUpdateSink> progress, ActiveItemRenderCacheInterface& cache);

    // The luminance curve in the encoded domain for shadows s and highlights
    // h (slider / 100) and the statistics; u outside the curve's points
    // passes unchanged.
    static float LuminanceCurve(BasicDetailStatistics const& statistics, float s, float h, float u);

    // Camera values (0..1 scale) with the highlights rebuilt: when a channel
    // exceeds its white, the channel with the largest excess keeps its value
    // and the others keep the colour ratio of the clipped values.
    static void RebuildHighlights(float c[3], float const white[3]);

    // Builds both tone tables from the profile's tone curve when it is
    // valid; otherwise the identity for rendered (output-referred) data, else
    // the default tone curve.
    void BuildToneTables(DngCameraProfile const& profile, bool renderedData);

    bool cameraInput = false;
    CurveTable inverseToneTable;
    DngMatrix cameraToProPhoto = DngMatrix::identity(3);
    DngVector cameraWhite{1.0, 1.0, 1.0};
    CurveTable forwardToneTable;
    CurveTable softClipTable;
    BasicDetailStatistics statistics;
    CurveTable luminanceTable;
    bool alwaysRun = false;
};
