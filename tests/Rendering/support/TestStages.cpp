/*
 * Provides small stages with results that can be worked out by hand, plus the images and run
 * request to drive them. A per-pixel stage is split into tile tasks, and each task calls back into
 * the stage's Compute for its samples. The bump stage instead adds one to samples already in the
 * buffer. The pipeline lets a test choose the stages and blocks, and counts Process calls by stage
 * name.
 */
#include "TestStages.h"

#include "AbortTester.h"
#include "MakeTileTasks.h"
#include "MediaParams.h"
#include "PipelineRunRequest.h"
#include "ProgressAbortDelegate.h"
#include "ProgressUpdateSink.h"
#include "RenderParameters.h"

#include <algorithm>
#include <cstring>

namespace {

// Takes image coordinates, not offsets from the area's corner, and assumes float samples without
// checking. The result is writable even though the image is const.
float* SamplePtr(const BFImageBuffer& image, int x, int y, int c)
{
    return static_cast<float*>(image(Vector2<int>(x, y), c));
}

class PerPixelTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;

    void Run() override
    {
        RenderParameters& p = *renderParameters;
        // Checked once per tile, before the hook below. An abort requested by the hook or during
        // the loops does not stop this tile here.
        p.abortTester->ThrowIfAbortRequested();
        auto& owner = static_cast<PerPixelStage&>(*stage);
        if (owner.beforeTile)
            owner.beforeTile(p, tileIndex);
        // Read once, so the whole tile uses one amount.
        double const amount = owner.Amount(p);
        BFImageBuffer const& input = *p.currentInput;
        IntRect const& r = tile->area;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                for (int c = 0; c < 3; ++c)
                    *SamplePtr(*tile, x, y, c) = owner.Compute(input, x, y, c, amount);
        if (progressSink)
            progressSink->UpdateProgress(1.0);
    }
};

class BumpTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;

    // Reads and writes the same samples, so tiles must not overlap: a sample in two tiles would be
    // raised by 2.
    void Run() override
    {
        IntRect const& r = tile->area;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                for (int c = 0; c < 3; ++c)
                    *SamplePtr(*tile, x, y, c) += 1.0f;
    }
};

}  // namespace

BFImageBufferPtr MakeFloatImage(const IntRect& area, float value)
{
    auto image = std::make_shared<BFImageBuffer>(PixelOrganization(), area, 4, false);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < 3; ++c)
                *SamplePtr(*image, x, y, c) = value;
    return image;
}

// Gives neighbouring samples different values, so shifted or swapped pixels are noticed. For x =
// 10, y = 3, c = 1 the sum is 70 + 39 + 5 = 114, the remainder 13, and the sample 0.13 + 0.001 =
// 0.131. Negative coordinates can give negative samples.
BFImageBufferPtr MakePatternImage(const IntRect& area)
{
    auto image = MakeFloatImage(area);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < 3; ++c)
                *SamplePtr(*image, x, y, c) = float((x * 7 + y * 13 + c * 5) % 101) / 100.0f + 0.001f * float(x % 3);
    return image;
}

float SampleAt(const BFImageBuffer& image, int x, int y, int c)
{
    return *SamplePtr(image, x, y, c);
}

// Compares bits, not values: 0.0 and -0.0 differ, while NaNs with equal bits match. The area check
// comes first because the loops use a's coordinates to read b.
bool SameSamples(const BFImageBuffer& a, const BFImageBuffer& b)
{
    if (!(a.area == b.area))
        return false;
    for (int y = a.area.top; y < a.area.bottom; ++y)
        for (int x = a.area.left; x < a.area.right; ++x)
            for (int c = 0; c < 3; ++c)
                if (std::memcmp(SamplePtr(a, x, y, c), SamplePtr(b, x, y, c), sizeof(float)) != 0)
                    return false;
    return true;
}

PerPixelStage::PerPixelStage(RenderPipeline* pipeline_, const QString& name_, int key, int layer_, bool cacheable_)
    : RenderStage(pipeline_, name_)
{
    layer = layer_;
    cacheable = cacheable_;
    // Key 0 means no parameter. Amount then returns 0, so an offset stage passes its input through
    // and a gain stage yields zeros.
    if (key != 0)
        parameterKeys.append(key);
}

std::vector<std::shared_ptr<RenderStageTask>> PerPixelStage::DivideIntoTasks(int taskCount, RenderParameters* p)
{
    // An output that is already set is written directly. Otherwise one is allocated before the
    // split, because the tiles are made from it.
    if (!p->currentOutput)
        p->currentOutput = MakeFloatImage(p->stageOutputArea);
    return MakeTileTasks<PerPixelTask>(taskCount, p, p->currentOutput.get(), this);
}

BFResult PerPixelStage::Process(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> progress,
                                ActiveItemRenderCacheInterface& cache)
{
    // Counted before the base class runs, so a Process call that throws is counted too. Stages
    // with the same name share one count.
    if (auto* owner = dynamic_cast<TestPipeline*>(pipeline))
        owner->processed[name] += 1;
    return RenderStage::Process(parameters, std::move(progress), cache);
}

double PerPixelStage::Amount(const RenderParameters& parameters) const
{
    if (parameterKeys.isEmpty() || !parameters.params)
        return 0.0;
    return parameters.params->value(parameterKeys.front(), layer).toDouble();
}

float OffsetStage::Compute(const BFImageBuffer& input, int x, int y, int c, double amount) const
{
    return SampleAt(input, x, y, c) + float(amount);
}

float GainStage::Compute(const BFImageBuffer& input, int x, int y, int c, double amount) const
{
    return SampleAt(input, x, y, c) * float(amount);
}

void BoxBlurStage::RequiredInputArea(const IntRect& outputArea, const IntRect&, const RenderParameters&,
                                     Vector2<int>&, IntRect& inputArea)
{
    // The blur reads one pixel beyond each side, so output columns 10..20 need input columns
    // 9..21.
    inputArea = outputArea.Expanded(1);
}

float BoxBlurStage::Compute(const BFImageBuffer& input, int x, int y, int c, double) const
{
    IntRect const& a = input.area;
    float sum = 0.0f;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
        {
            // Clamping repeats edge pixels, so there are nine samples to sum everywhere. At the
            // top left corner, offsets -1 and 0 both land on the corner pixel, which is counted
            // four times.
            int const sx = std::min(std::max(x + dx, a.left), a.right - 1);
            int const sy = std::min(std::max(y + dy, a.top), a.bottom - 1);
            sum += SampleAt(input, sx, sy, c);
        }
    return sum / 9.0f;
}

InPlaceBumpStage::InPlaceBumpStage(RenderPipeline* pipeline_) : RenderStage(pipeline_, QStringLiteral("Bump"))
{
    writesInputInPlace = true;
}

std::vector<std::shared_ptr<RenderStageTask>> InPlaceBumpStage::DivideIntoTasks(int taskCount, RenderParameters* p)
{
    // With no destination set, the output shares the input's buffer, and any other holder of that
    // image sees the bumped values.
    if (!p->currentOutput)
    {
        p->currentOutput = p->currentInput;
        return MakeTileTasks<BumpTask>(taskCount, p, p->currentOutput.get(), this);
    }
    // Last stage: copy into the destination, then bump there.
    p->currentOutput->CopyFrom(p->currentOutput->area, *p->currentInput);
    // The tasks add to what is already in the output, so the copy has to be complete before they
    // run.
    return MakeTileTasks<BumpTask>(taskCount, p, p->currentOutput.get(), this);
}

void TestPipeline::BuildStages(const MediaParams& params, int)
{
    // Old stages go first so a rebuild does not add to them, and numbering waits until the builder
    // has added the new ones.
    ReleaseStages();
    if (builder)
        builder(*this, params);
    NumberStages();
}

std::vector<IntRect> TestPipeline::DivideIntoBlocks(const IntRect& area, const MediaParams& params)
{
    // Fixed blocks win over stripCount and are returned whatever area is asked for.
    if (!fixedBlocks.empty())
        return fixedBlocks;
    if (stripCount <= 1)
        return RenderPipeline::DivideIntoBlocks(area, params);
    return area.DivideIntoHorizontalStrips(static_cast<unsigned int>(stripCount));
}

PipelineRunRequest MakeRunRequest(const BFImageBufferPtr& source, const BFImageBufferPtr& destination,
                                  ActiveItemRenderCacheInterface* cache, int taskCount, const MediaParams& params,
                                  const std::shared_ptr<ProgressAbortDelegate>& progressAbort, int kind)
{
    // The source must not be null: its area serves as all four rectangles of the request, so a run
    // covers the whole image.
    IntRect const frame = source->area;
    return PipelineRunRequest(progressAbort, 1, 0, nullptr, taskCount, params, false, false, true, frame, frame,
                              frame, frame, 1, kind, source, nullptr, destination, cache);
}
