#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "DemosaicWorkBuffer.h"
#include "RenderStage.h"

class BFImageBuffer;
class EarlyRawRenderPipeline;

// "EarlyRaw", the working stage of the early raw pipeline: linearises the
// mosaic's active area, then demosaics it (or bins one period per output
// pixel for a reduced development), or for staggered sensors turns it
// upright, demosaics and turns it back. Needs the whole mosaic as input.
class EarlyRawStage : public RenderStage
{
public:
    explicit EarlyRawStage(EarlyRawRenderPipeline* pipeline);

    // The DemosaicTask list over the current output.
    std::vector<std::shared_ptr<RenderStageTask>> DivideIntoTasks(int taskCount,
                                                                  RenderParameters* parameters) override;
    void RequiredInputArea(const IntRect& outputArea, const IntRect& requestedArea,
                           const RenderParameters& parameters, Vector2<int>& inputImageSize,
                           IntRect& inputArea) override;
    // Fails (-1) for patterns that cannot be developed, unknown layouts and
    // buffers of the wrong sample size. The linearise-only layout hands on
    // the linearised mosaic (active area at the origin), into the caller's
    // image when it is the last stage.
    BFResult Process(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> progress,
                     ActiveItemRenderCacheInterface& cache) override;

    // Set at the start of every Process: the block is at most the source
    // area divided by the period, so each output pixel bins one period.
    bool useBinning = false;
    // Set while the CPU demosaic tiles run: each tile takes its channels
    // back from the white balance of the mosaic as soon as it is demosaiced,
    // while its pixels are still in the cache, instead of a pass over the
    // whole image after them.
    bool restoreInTiles = false;

    // The compute-engine demosaic tried before the CPU one for rectangular
    // layouts: 0 when it filled the output (DemosaicOnGPU by default).
    using GpuDemosaic = int (*)(EarlyRawStage&, RenderParameters&);
    GpuDemosaic gpuDemosaic;

    // Work buffers for the demosaic tiles: a tile takes one (an idle one
    // when there is) and gives it back, so there are no more than tiles in
    // flight. Process frees them all before it returns.
    std::unique_ptr<DemosaicWorkBuffer> takeWorkBuffer();
    void giveBackWorkBuffer(std::unique_ptr<DemosaicWorkBuffer> buffer) noexcept;

private:
    EarlyRawRenderPipeline& owner() const;
    BFResult processStage(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> progress,
                          ActiveItemRenderCacheInterface& cache);
    // The linearise-only layout: the mosaic, linearised when there are
    // tables, as the stage's output (copied into given when there is one).
    BFResult keepMosaic(RenderParameters& parameters, const std::shared_ptr<BFImageBuffer>& given,
                        const std::shared_ptr<ProgressUpdateSink>& progress, ActiveItemRenderCacheInterface& cache);
    // The mosaic the demosaic reads (the run's input) with its colours at one
    // response to white: over itself when writable, else in a new image
    // that becomes the input. Nothing for a neutral balance.
    BFResult balanceColours(RenderParameters& parameters, bool writable,
                            const std::shared_ptr<ProgressUpdateSink>& progress,
                            ActiveItemRenderCacheInterface& cache);
    // The developed image's channels taken back from that balance.
    BFResult restoreColours(RenderParameters& parameters, BFImageBuffer& developed,
                            const std::shared_ptr<ProgressUpdateSink>& progress,
                            ActiveItemRenderCacheInterface& cache);

    std::mutex workMutex;
    std::vector<std::unique_ptr<DemosaicWorkBuffer>> idleWork;
};
