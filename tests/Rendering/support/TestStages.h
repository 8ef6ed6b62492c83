#pragma once

#include "BFImageBuffer.h"
#include "RenderPipeline.h"
#include "RenderStage.h"
#include "TileRenderStageTask.h"

#include <QMap>
#include <QString>

#include <functional>

// Small float stages and a configurable pipeline for the framework's tests.

// A float RGB image whose samples follow (x, y, c) without repeating.
BFImageBufferPtr MakePatternImage(const IntRect& area);
BFImageBufferPtr MakeFloatImage(const IntRect& area, float value = 0.0f);
// Same area and every sample bit for bit equal.
bool SameSamples(const BFImageBuffer& a, const BFImageBuffer& b);
float SampleAt(const BFImageBuffer& image, int x, int y, int c);

// A stage that computes every output sample from the current input. Makes
// its output over the stage's output area unless it is the last stage.
class PerPixelStage : public RenderStage
{
public:
    PerPixelStage(RenderPipeline* pipeline, const QString& name, int key, int layer, bool cacheable);

    std::vector<std::shared_ptr<RenderStageTask>> DivideIntoTasks(int taskCount,
                                                                  RenderParameters* parameters) override;
    BFResult Process(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> progress,
                     ActiveItemRenderCacheInterface& cache) override;

    // The value the stage's key holds in its layer (0 when none).
    double Amount(const RenderParameters& parameters) const;
    virtual float Compute(const BFImageBuffer& input, int x, int y, int c, double amount) const = 0;

    // Called by every task before it works, on a pool thread.
    std::function<void(RenderParameters&, int tileIndex)> beforeTile;
};

// in + amount
class OffsetStage : public PerPixelStage
{
public:
    using PerPixelStage::PerPixelStage;
    float Compute(const BFImageBuffer& input, int x, int y, int c, double amount) const override;
};

// in * amount
class GainStage : public PerPixelStage
{
public:
    using PerPixelStage::PerPixelStage;
    float Compute(const BFImageBuffer& input, int x, int y, int c, double amount) const override;
};

// Mean of the 3 x 3 neighbourhood, the edge repeated; needs one pixel more
// on every side.
class BoxBlurStage : public PerPixelStage
{
public:
    using PerPixelStage::PerPixelStage;
    void RequiredInputArea(const IntRect& outputArea, const IntRect& requestedArea,
                           const RenderParameters& parameters, Vector2<int>& inputImageSize,
                           IntRect& inputArea) override;
    float Compute(const BFImageBuffer& input, int x, int y, int c, double amount) const override;
};

// Adds 1 to its input in place and hands the input on as its output.
class InPlaceBumpStage : public RenderStage
{
public:
    explicit InPlaceBumpStage(RenderPipeline* pipeline);
    std::vector<std::shared_ptr<RenderStageTask>> DivideIntoTasks(int taskCount,
                                                                  RenderParameters* parameters) override;
};

// Stages made by a function; blocks as horizontal strips.
class TestPipeline : public RenderPipeline
{
public:
    using Builder = std::function<void(TestPipeline& pipeline, const MediaParams& params)>;
    explicit TestPipeline(Builder builder_, int stripCount_ = 1) : builder(std::move(builder_)), stripCount(stripCount_) {}

    void BuildStages(const MediaParams& params, int kind) override;
    std::vector<IntRect> DivideIntoBlocks(const IntRect& area, const MediaParams& params) override;

    Builder builder;
    int stripCount = 1;
    std::vector<IntRect> fixedBlocks;  // used instead of strips when not empty
    QMap<QString, int> processed;      // Process calls per stage name
};

class ActiveItemRenderCacheInterface;
class PipelineRunRequest;
class ProgressAbortDelegate;

// A request that renders the whole source at its own scale into destination.
PipelineRunRequest MakeRunRequest(const BFImageBufferPtr& source, const BFImageBufferPtr& destination,
                                  ActiveItemRenderCacheInterface* cache, int taskCount, const MediaParams& params,
                                  const std::shared_ptr<ProgressAbortDelegate>& progressAbort = nullptr,
                                  int kind = 1);
