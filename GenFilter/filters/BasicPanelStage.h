#pragma once

#include "BasicDngTables.h"
#include "BasicPanelGpuArguments.h"
#include "BasicToneParameters.h"
#include "RenderStage.h"

#include <memory>
#include <vector>

class DngCameraProfile;
class DngColorRender;
class LumivaneRenderPipeline;

// The basic panel of one layer ("BasicPanel"): exposure, contrast,
// highlights, shadows, whites, blacks, temperature and tint, vibrance,
// saturation, dehaze, the profile tone curve and clarity, on a linear
// ProPhoto float image (1103). The passes work in linear light; their result
// is encoded into ProPhoto's gamma and labelled ProPhoto (1003). A failed
// pass leaves linear samples, labelled 1103.
//
// Engines 1 and 2 run one pixel pass and the clarity pass; engine 3 and later
// run ProcessWithToneScale: a pixel pass, the whole-image tone-scale step, a
// second pixel pass and the clarity pass. Each run first offers the layer to
// the GPU engine and renders on the CPU when it declines.
//
// Process writes the two blocks before any task starts; tasks only read them.
class BasicPanelStage : public RenderStage
{
public:
    BasicPanelStage(LumivaneRenderPipeline* pipeline, int layer);
    ~BasicPanelStage() override;

    // All work is divided in Process.
    std::vector<std::shared_ptr<RenderStageTask>> DivideIntoTasks(int taskCount,
                                                                  RenderParameters* parameters) override;
    // The output area grown by the largest of the tone-scale, defringe and
    // clarity margins.
    void RequiredInputArea(IntRect const& outputArea, IntRect const& requestedArea, RenderParameters const& parameters,
                           Vector2<int>& inputImageSize, IntRect& inputArea) override;
    // 11 with clarity, else 1.
    double RelativeCost(RenderParameters const& parameters) override;
    BFResult Process(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> progress,
                     ActiveItemRenderCacheInterface& cache) override;
    // The split path of engine 3 and later.
    virtual BFResult ProcessWithToneScale(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> progress,
                                          ActiveItemRenderCacheInterface& cache);

    // Strip and square dividers over output (no tasks for an empty area).
    std::vector<std::shared_ptr<RenderStageTask>> DivideIntoPixelTasks(int stripCount, RenderParameters* parameters,
                                                                       BFImageBuffer* output);
    std::vector<std::shared_ptr<RenderStageTask>> DivideIntoClarityTasks(int count, RenderParameters* parameters,
                                                                         BFImageBuffer* output);
    std::vector<std::shared_ptr<RenderStageTask>> DivideIntoBeforeShadowHighlightTasks(int stripCount,
                                                                                       RenderParameters* parameters,
                                                                                       BFImageBuffer* output);
    std::vector<std::shared_ptr<RenderStageTask>> DivideIntoAfterShadowHighlightTasks(int stripCount,
                                                                                      RenderParameters* parameters,
                                                                                      BFImageBuffer* output);

    // The owning full-edit pipeline (null when the stage runs on its own).
    LumivaneRenderPipeline* lumivanePipeline = nullptr;
    // Layer 0 of a camera-raw source: the raw variant of every kernel.
    bool useRawColor = false;
    BasicDngTables dng;
    BasicToneParameters tone;
    // Image key values from the basic statistics.
    float toneAnalysis[8] = {0.0f, 1.0f, 0.5f, 0.3f, 0.7f, 0.0f, 1.0f, 1.0f};
    // The record offered to the GPU engine by the last run.
    BasicPanelGpuArguments gpuArguments;

private:
    enum class Path { Single, Split };

    BFResult ProcessSinglePass(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> progress,
                               ActiveItemRenderCacheInterface& cache);
    BFResult ProcessSplit(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> progress,
                          ActiveItemRenderCacheInterface& cache);
    // The steps of both paths around their CPU passes: preparation, the tone
    // block, the GPU offer, clarity and the timing log.
    BFResult ProcessPath(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> progress,
                         ActiveItemRenderCacheInterface& cache, Path path);
    BFResult RunPixelPass(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> progress,
                          ActiveItemRenderCacheInterface& cache);
    // Before-pass, the tone-scale step and after-pass.
    BFResult RunSplitPasses(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> progress,
                            ActiveItemRenderCacheInterface& cache);

    // Steps shared by both paths up to the tone block: false when the input is
    // not linear ProPhoto (the output is then cleared). Throws on failure.
    bool Prepare(RenderParameters& parameters, DngColorRender& render, Path path);
    void PrepareRaw(RenderParameters& parameters, DngColorRender& render, Path path);
    void PrepareRendered(RenderParameters& parameters);
    // The profile's hue/saturation map for the white (x, y) and its look
    // table, with their encoding tables; a map that makes no grid is logged
    // and skipped.
    void PrepareProfileMaps(DngCameraProfile const& profile, double whiteX, double whiteY);
    // The clarity squares over the output, reading a snapshot of it.
    BFResult RunClarity(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> progress,
                        ActiveItemRenderCacheInterface& cache);
    // The passes compute in linear light; their result, encoded in place into
    // ProPhoto's gamma, is labelled ProPhoto (1003) once it holds ProPhoto.
    // Makes the writable input the output (on the processor only).
    void WriteOverWritableInput(RenderParameters& p);
    BFResult EncodeProPhotoGamma(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> progress,
                                 ActiveItemRenderCacheInterface& cache);
    void LogTiming(RenderParameters const& parameters, BFImageBuffer const* input, qint64 elapsed, bool gpu) const;
    void ResetBlocks();
};
