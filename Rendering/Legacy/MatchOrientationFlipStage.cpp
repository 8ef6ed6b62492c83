/*
 * Turns an overlay by a quarter-turn code and mirrors the result, pixel by pixel. DivideIntoTasks
 * creates the output buffer if there is none and cuts it into tiles; each task then walks the
 * pixels of its tile, undoes the flips, undoes the turn and copies the source pixel it arrives at.
 * Code and flips are read from the owning pipeline through an unchecked cast, so the stage must
 * belong to a ProcessOverlayPipeline.
 */
#include "MatchOrientationFlipStage.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "MakeTileTasks.h"
#include "ProcessOverlayPipeline.h"
#include "RenderParameters.h"
#include "TileRenderStageTask.h"

#include <cstring>
#include <stdexcept>

class MatchOrientationFlipStage::ThisTask : public TileRenderStageTask
{
public:
    ThisTask(RenderStage* stage_, RenderParameters* parameters_) : TileRenderStageTask(stage_, parameters_) {}

    void Run() override
    {
        renderParameters->abortTester->ThrowIfAbortRequested();
        auto const* overlay = static_cast<ProcessOverlayPipeline const*>(stage->pipeline);
        BFImageBuffer const& input = *renderParameters->currentInput;
        BFImageBuffer const& output = *renderParameters->currentOutput;
        int const code = overlay->orientation;
        // Codes 6 and 8 swap the sides: a 3 by 2 input gives an output 2 wide and 3 high.
        bool const turned = code == 6 || code == 8;

        int const W = input.Width();
        int const H = input.Height();
        int const L = input.area.left;
        int const T = input.area.top;
        int const Wo = output.Width();
        int const Ho = output.Height();
        // Every output pixel must have a source pixel of the same layout.
        if ((turned ? (Wo > H || Ho > W) : (Wo > W || Ho > H)) ||
            input.bytesPerSample != tile->bytesPerSample ||
            input.organization.totalChannels != tile->organization.totalChannels)
            throw std::invalid_argument("overlay: turned image does not match its source");

        int const channels = input.organization.totalChannels;
        size_t const sampleBytes = size_t(input.bytesPerSample);
        for (int y = tile->area.top; y < tile->area.bottom; ++y)
        {
            int const b = y - output.area.top;
            // Flips apply to the turned image, so they are undone before the turn. They mirror
            // across the whole output, not the tile: with Ho = 4, row 0 reads turned row 3.
            int const bf = overlay->flipVertical ? Ho - 1 - b : b;
            for (int x = tile->area.left; x < tile->area.right; ++x)
            {
                int const a = x - output.area.left;
                int const af = overlay->flipHorizontal ? Wo - 1 - a : a;
                Vector2<int> from;
                switch (code)
                {
                case 3:
                    from = Vector2<int>(L + W - 1 - af, T + H - 1 - bf);
                    break;
                case 6:
                    // A clockwise quarter turn: with W = 3, H = 2 and no offset, output (0, 0)
                    // reads source (0, 1), the bottom left pixel.
                    from = Vector2<int>(L + bf, T + H - 1 - af);
                    break;
                case 8:
                    // The counterclockwise turn: in the same 3 by 2 image, output (0, 0) reads
                    // source (2, 0), the top right pixel.
                    from = Vector2<int>(L + W - 1 - bf, T + af);
                    break;
                default:
                    from = Vector2<int>(L + af, T + bf);
                    break;
                }
                Vector2<int> const to(x, y);
                // Copying each channel by its own address doesn't rely on a pixel's channels lying
                // side by side.
                for (int c = 0; c < channels; ++c)
                    std::memcpy((*tile)(to, c), input(from, c), sampleBytes);
            }
        }
    }
};

MatchOrientationFlipStage::MatchOrientationFlipStage(RenderPipeline* pipeline)
    : RenderStage(pipeline, QStringLiteral("MatchOrientationFlip"))
{
}

void MatchOrientationFlipStage::RequiredInputArea(const IntRect&, const IntRect&, const RenderParameters& parameters,
                                                  Vector2<int>& inputImageSize, IntRect& inputArea)
{
    // A turn or flip can fetch a pixel from the opposite edge, so the whole source is needed.
    inputArea = parameters.fullSourceArea;
    inputImageSize = Vector2<int>(inputArea.Width(), inputArea.Height());
}

std::vector<std::shared_ptr<RenderStageTask>> MatchOrientationFlipStage::DivideIntoTasks(int taskCount,
                                                                                         RenderParameters* p)
{
    auto const* overlay = static_cast<ProcessOverlayPipeline const*>(pipeline);
    BFImageBuffer const& input = *p->currentInput;
    if (!p->currentOutput)
    {
        // The area is turned by the same code that Run uses; an output larger than the turned
        // source would make its size check throw.
        IntRect const turned = ProcessOverlayPipeline::OrientedArea(input.area, overlay->orientation);
        p->currentOutput = std::make_shared<BFImageBuffer>(input.organization, turned, input.bytesPerSample, false);
    }
    return MakeTileTasks<ThisTask>(taskCount, p, p->currentOutput.get(), this);
}
