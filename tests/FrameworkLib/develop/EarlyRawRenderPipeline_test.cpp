/*
 * Runs the raw develop stages on small synthetic mosaics and compares the pixels with values
 * worked out by hand or with one whole-image run of LSLCDFastFloat. Most tests build a Rig, which
 * joins settings, pipeline, stage and parameters, then set the input and output images. From there
 * they either make a task list and run it in order, or call the stage's Process, which chooses
 * binning and the demosaic engine itself. Static helpers such as binBayer and targetOf are called
 * directly. Outputs are often filled beforehand with a small odd value, so that pixels left
 * unwritten stand out.
 */
#include "BFImageBuffer.h"
#include "ComputeDataMaximumStage.h"
#include "DemosaicTask.h"
#include "DummyAbortTester.h"
#include "EarlyRawRenderPipeline.h"
#include "EarlyRawStage.h"
#include "FujiRotate45Task.h"
#include "FujiRotateBackTask.h"
#include "LSLCDFastFloat.h"
#include "LensCorrection.h"
#include "LinearizeRawTask.h"
#include "ActiveItemRenderCacheInterface.h"
#include "MediaParams.h"
#include "RenderParameters.h"

#include <QStringList>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Pattern = std::vector<std::vector<int>>;

const Pattern kRGGB = {{0, 1}, {1, 2}};
// The same grid as kRGGB moved by one column, so each row starts with the other colour of its
// pair.
const Pattern kGRBG = {{1, 0}, {2, 1}};

BFImageBufferPtr mosaic(const IntRect& area, uint16_t fill = 0)
{
    auto buffer = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelSingleChannel, 1, false), area, 2);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            *TypedSample<uint16_t>(*buffer, x, y, 0) = fill;
    return buffer;
}

// An empty area is allowed: the loops then write nothing. One test passes such an image to see
// that no tasks are made for it.
BFImageBufferPtr rgb(const IntRect& area, uint16_t fill = 0)
{
    auto buffer = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false), area, 2);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < 3; ++c)
                *TypedSample<uint16_t>(*buffer, x, y, c) = fill;
    return buffer;
}

// The channel defaults to 0, the only one a mosaic has.
uint16_t at(const BFImageBuffer& b, int x, int y, int c = 0)
{
    return *TypedSample<uint16_t>(b, x, y, c);
}

// An RGGB mosaic of slanted stripes two to three pixels apart over a colour
// ramp: fine detail where tiles meet.
BFImageBufferPtr stripedMosaic(const IntRect& area)
{
    auto source = mosaic(area);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            const int colour = kRGGB[size_t(y & 1)][size_t(x & 1)];
            // The stripe value lies in 0..1. Its frequency factor grows with x, so the stripes
            // keep shifting against the two-pixel cells and the tile cuts instead of lining up
            // with them.
            const double stripe = 0.5 + 0.5 * std::cos((x + 0.3 * y) * (2.0 + 0.004 * x));
            *TypedSample<uint16_t>(*source, x, y, 0) = uint16_t(6000 + 30000 * stripe + 4000 * colour + 40 * x);
        }
    return source;
}

// A pipeline with its stage and the parameters its tasks read.
struct Rig {
    // The stage holds the address of the pipeline and the parameters hold the address of the
    // tester, both members of this object. A copied or moved Rig would still point into the old
    // one, so use it where it was built.
    explicit Rig(const EarlyRawPipelineSettings& settings) : pipeline(settings), stage(&pipeline)
    {
        parameters.abortTester = &tester;
        // A default for tests that do not care; those that do set their own count or pass one to
        // makeTasks.
        parameters.taskCount = 4;
    }
    // A Bayer pipeline of pattern over input.
    Rig(const Pattern& pattern, BFImageBufferPtr input) : Rig(bayerSettings(pattern))
    {
        parameters.currentInput = std::move(input);
    }
    // Static because the delegating constructor calls it before the members exist.
    static EarlyRawPipelineSettings bayerSettings(const Pattern& pattern)
    {
        EarlyRawPipelineSettings settings;
        settings.cfaPattern = pattern;
        return settings;
    }
    // Runs the tasks one after another on the calling thread, in list order. Tasks that share the
    // stage's work buffers therefore never overlap here.
    void runAll(std::vector<std::shared_ptr<RenderStageTask>> tasks)
    {
        for (auto& task : tasks)
            task->Run();
    }
    DummyAbortTester tester;
    // Members are initialised in the order of declaration, so the pipeline has to stay above the
    // stage that takes its address.
    EarlyRawRenderPipeline pipeline;
    EarlyRawStage stage;
    RenderParameters parameters;
};

} // namespace

TEST(EarlyRawRenderPipeline, StagesAndAreas)
{
    EarlyRawPipelineSettings settings;
    settings.cfaPattern = kRGGB;
    EarlyRawRenderPipeline pipeline(settings);
    pipeline.BuildStages(MediaParams(), 0);
    ASSERT_EQ(pipeline.stages.size(), 2u);
    EXPECT_EQ(pipeline.stages[0]->name, "DataMax");
    EXPECT_EQ(pipeline.stages[1]->name, "EarlyRaw");
    EXPECT_EQ(pipeline.stages[1]->cacheName(), "EarlyRaw0");
    EXPECT_EQ(pipeline.stages[0]->index, 0);
    EXPECT_EQ(pipeline.stages[1]->index, 0);

    IntRect input;
    // The answer does not depend on the output area: a request for pixels 5 to 10 at 4.0 still
    // gives the all-covering rectangle.
    pipeline.InputAreaForOutputArea(IntRect(5, 5, 10, 10), IntRect(), MediaParams(), input, 4.0);
    EXPECT_EQ(input, IntRect(0, 0, 1000000, 1000000));
    // The area comes back as one block, uncut; the splitting into tiles happens later, in the
    // stage's tasks.
    EXPECT_EQ(pipeline.DivideIntoBlocks(IntRect(1, 2, 3, 4), MediaParams()),
              (std::vector<IntRect>{IntRect(1, 2, 3, 4)}));

    // A lens correction adds its stage after the demosaic.
    settings.extra = std::make_shared<LensCorrection>(1.5, 50.0f, 8.0f, 3.0f);
    EarlyRawRenderPipeline withLens(settings);
    withLens.BuildStages(MediaParams(), 0);
    ASSERT_EQ(withLens.stages.size(), 3u);
    ASSERT_NE(withLens.stages[2], nullptr);
    EXPECT_EQ(withLens.stages[2]->name, "LensCorrection");
    EXPECT_EQ(withLens.stages[2]->index, 0);
}

// The stage bins when the block is at most the source area divided by the
// period, in each direction.
TEST(EarlyRawRenderPipeline, BinningFollowsTheBlockAgainstTheSourceArea)
{
    const Pattern xTrans = {{1, 1, 0, 1, 1, 2}, {1, 1, 2, 1, 1, 0}, {2, 0, 1, 0, 2, 1},
                            {1, 1, 2, 1, 1, 0}, {1, 1, 0, 1, 1, 2}, {0, 2, 1, 2, 0, 1}};
    struct Case {
        Pattern pattern;
        IntRect block;
        bool binning;
    };
    // With a source of 4000 by 3000, the period 2 gives a limit of 2000 by 1500, and one pixel
    // more in either direction turns binning off. The period 6 gives 666.67 by 500: 666 columns
    // still fit, as 6 * 666 = 3996, but 667 would need 4002.
    const Case cases[] = {
        {kRGGB, IntRect(0, 0, 2000, 1500), true},  {kRGGB, IntRect(0, 0, 2001, 1500), false},
        {kRGGB, IntRect(0, 0, 2000, 1501), false}, {kRGGB, IntRect(0, 0, 4000, 3000), false},
        {xTrans, IntRect(0, 0, 666, 500), true},   {xTrans, IntRect(0, 0, 667, 500), false},
    };
    for (const Case& c : cases) {
        EarlyRawPipelineSettings settings;
        settings.cfaPattern = c.pattern;
        // With this layout the stage decides on binning but has no demosaic to run, so a mosaic of
        // 12 by 12 is enough although the areas below speak of thousands of pixels.
        settings.cfaLayout = EarlyRawRenderPipeline::kLineariseOnly;
        Rig rig(settings);
        // Starts from the opposite answer, so a Process that left the flag alone would fail.
        rig.stage.useBinning = !c.binning;
        rig.parameters.currentInput = mosaic(IntRect(0, 0, 12, 12), 100);
        rig.parameters.sourceArea = IntRect(0, 0, 4000, 3000);
        rig.parameters.outputArea = c.block;
        ActiveItemRenderCacheInterface cache;
        ASSERT_TRUE(rig.stage.Process(rig.parameters, nullptr, cache).Succeeded());
        EXPECT_EQ(rig.stage.useBinning, c.binning) << c.block.Width() << "x" << c.block.Height();
    }
}

// Layout 0: the output is the mosaic, into the caller's image when the
// stage is the last; an image that cannot hold a mosaic is a failure, not
// an unwritten success.
TEST(EarlyRawRenderPipeline, TheLineariseOnlyLayoutHandsOnTheMosaic)
{
    EarlyRawPipelineSettings settings;
    settings.cfaPattern = kRGGB;
    settings.cfaLayout = EarlyRawRenderPipeline::kLineariseOnly;
    Rig rig(settings);
    auto source = mosaic(IntRect(0, 0, 8, 8), 1234);
    rig.parameters.currentInput = source;
    ActiveItemRenderCacheInterface cache;
    ASSERT_TRUE(rig.stage.Process(rig.parameters, nullptr, cache).Succeeded());
    // Without an output from the caller, the result is the source buffer itself, not a copy: the
    // pointers are equal.
    EXPECT_EQ(rig.parameters.currentOutput, source);

    auto given = mosaic(IntRect(2, 2, 6, 6), 0);
    // The input is set again before each run, so the test does not depend on what Process left
    // there.
    rig.parameters.currentInput = source;
    rig.parameters.currentOutput = given;
    ASSERT_TRUE(rig.stage.Process(rig.parameters, nullptr, cache).Succeeded());
    // The caller's image is kept and filled. It covers only 2 to 6 in both directions, and the
    // sample at (3, 5) lies inside it.
    EXPECT_EQ(rig.parameters.currentOutput, given);
    EXPECT_EQ(at(*given, 3, 5), 1234);

    rig.parameters.currentInput = source;
    // Three channels cannot hold a mosaic, so this has to fail.
    rig.parameters.currentOutput = rgb(IntRect(0, 0, 8, 8));
    EXPECT_FALSE(rig.stage.Process(rig.parameters, nullptr, cache).Succeeded());
}

TEST(EarlyRawRenderPipeline, DevelopablePatterns)
{
    Pattern xtrans = {{1, 1, 0, 1, 1, 2}, {1, 1, 2, 1, 1, 0}, {2, 0, 1, 0, 2, 1},
                      {1, 1, 2, 1, 1, 0}, {1, 1, 0, 1, 1, 2}, {0, 2, 1, 2, 0, 1}};
    EXPECT_TRUE(EarlyRawRenderPipeline::isDevelopablePattern(kRGGB));
    EXPECT_TRUE(EarlyRawRenderPipeline::isDevelopablePattern(kGRBG));
    EXPECT_TRUE(EarlyRawRenderPipeline::isDevelopablePattern({{0, 1}, {3, 2}}));  // second green
    EXPECT_TRUE(EarlyRawRenderPipeline::isDevelopablePattern(xtrans));
    // One entry for each rule. The four-row pattern is plain RGGB repeated and is refused for its
    // size, not its colours; the last one has its greens on a diagonal and fails only for want of
    // blue.
    const Pattern bad[] = {
        {},                                            // empty: no period to divide by
        {{}, {}},                                      // empty rows
        {{0, 1}, {1}},                                 // ragged
        {{0, 1, 0, 1}, {1, 2, 1, 2}, {0, 1, 0, 1}, {1, 2, 1, 2}},  // period 4
        {{0, 1}, {1, 5}},                              // colour code out of range
        {{0, 0}, {1, 2}},                              // no green diagonal
        {{1, 0}, {0, 1}},                              // no blue
    };
    for (const Pattern& p : bad)
        EXPECT_FALSE(EarlyRawRenderPipeline::isDevelopablePattern(p)) << p.size();
    // The code 3 at the top right becomes 1. This matters further on, because binPeriod throws on
    // a code above 2.
    EXPECT_EQ(EarlyRawRenderPipeline::normalizedPattern({{0, 3}, {1, 2}}), kRGGB);
}

TEST(EarlyRawRenderPipeline, BayerBinningTakesOneCellPerPixel)
{
    auto source = mosaic(IntRect(0, 0, 4, 2));
    // Two cells side by side: the left one holds four different values, so that each output
    // channel shows which site it came from.
    const uint16_t block[2][4] = {{100, 200, 7, 7}, {301, 400, 7, 7}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            *TypedSample<uint16_t>(*source, x, y, 0) = block[y][x];
    // Output pixel x takes mosaic columns 2x and 2x + 1. Pixel 2 would need columns 4 and 5 of a
    // mosaic four wide, and the fill of 9 shows whether it was written at all.
    auto out = rgb(IntRect(0, 0, 3, 1), 9);
    DemosaicTask::binBayer(*source, *out, 74);  // RGGB
    EXPECT_EQ(at(*out, 0, 0, 0), 100);
    EXPECT_EQ(at(*out, 0, 0, 1), 251);  // (200 + 301 + 1) >> 1
    EXPECT_EQ(at(*out, 0, 0, 2), 400);
    // The third pixel's cell lies outside the mosaic: black, not stale.
    EXPECT_EQ(at(*out, 2, 0, 0), 0);
    EXPECT_EQ(at(*out, 2, 0, 2), 0);

    // Same cell, other phase: 100 and 400 are now the greens, 200 the red and 301 the blue.
    DemosaicTask::binBayer(*source, *out, 1021);  // GRBG
    EXPECT_EQ(at(*out, 0, 0, 0), 200);
    EXPECT_EQ(at(*out, 0, 0, 1), 250);  // (100 + 400 + 1) >> 1
    EXPECT_EQ(at(*out, 0, 0, 2), 301);
}

TEST(EarlyRawRenderPipeline, BayerBinningRowsAgreeWithThePlainLoop)
{
    // Wide rows take the vector form; it must give what the plain loop gives,
    // for every phase, over areas that start off the cell grid and reach
    // past the mosaic.
    auto source = mosaic(IntRect(0, 0, 75, 9));
    uint32_t seed = 12345;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 75; ++x) {
            // The unsigned product wraps by definition, so the sequence is the same everywhere.
            // Every seventh column has its high byte set to 0xFF, giving values from 65280 up,
            // where the sum of two greens no longer fits 16 bits.
            seed = seed * 1103515245u + 12345u;
            *TypedSample<uint16_t>(*source, x, y, 0) = uint16_t(seed >> 16 | (x % 7 == 0 ? 0xFF00u : 0u));
        }
    // A mosaic of 75 by 9 has 37 whole cells across and 4 down. The first area is exactly that,
    // the second starts off the origin and runs past it on the right and below, and the third is
    // only nine pixels wide and one high.
    const IntRect areas[] = {IntRect(0, 0, 37, 4), IntRect(3, 1, 40, 5), IntRect(1, 0, 10, 1)};
    for (int phase : {74, 1021, 1201, 2110}) {
        for (const IntRect& area : areas) {
            auto vector = rgb(area, 9);
            auto plain = rgb(area, 9);
            // The last argument picks the form: true for the vector one, false for the plain loop.
            // Both outputs start at 9, so a pixel skipped by one form alone is caught.
            DemosaicTask::binBayerRows(*source, *vector, phase, true);
            DemosaicTask::binBayerRows(*source, *plain, phase, false);
            for (int y = area.top; y < area.bottom; ++y)
                for (int x = area.left; x < area.right; ++x)
                    for (int c = 0; c < 3; ++c)
                        ASSERT_EQ(at(*vector, x, y, c), at(*plain, x, y, c))
                            << phase << " at " << x << "," << y << " channel " << c;
            // Past the mosaic's last whole cell (column 37 onwards) is black.
            if (area.right > 37) {
                // The column checked is 39, which would need mosaic columns 78 and 79; the two
                // forms agreeing is not enough if both left the 9 there.
                EXPECT_EQ(at(*vector, area.right - 1, area.top, 0), 0);
            }
        }
    }
    // The greens of the widest sums still round up: 65535 and 65534.
    auto bright = mosaic(IntRect(0, 0, 40, 2), 65535);
    for (int x = 0; x < 40; x += 2)
        *TypedSample<uint16_t>(*bright, x, 1, 0) = 65534;  // bottom-left of every cell
    auto out = rgb(IntRect(0, 0, 20, 1));
    // The sum with its rounding 1 is 131070. Held in 16 bits it would wrap to 65534, and the
    // result would be 32767.
    DemosaicTask::binBayer(*bright, *out, 74);
    EXPECT_EQ(at(*out, 17, 0, 1), 65535);  // (65535 + 65534 + 1) >> 1
}

TEST(EarlyRawRenderPipeline, PeriodBinningAveragesEachColour)
{
    // 8 red, 20 green and 8 blue sites.
    Pattern pattern(6, std::vector<int>(6, 1));
    int red = 0, blue = 0;
    // Sites 0, 9, 18 and 27 and sites 4, 13, 22 and 31, counted row by row, become red: eight in
    // all.
    for (int i = 0; i < 36; ++i) {
        int& cell = pattern[size_t(i / 6)][size_t(i % 6)];
        if (i % 9 == 0 || (i % 9 == 4 && red < 8))
            cell = 0;
        if (cell == 0)
            ++red;
    }
    // Walks back from the last site and turns greens into blue until there are eight, stepping
    // over the reds at 31 and 27. That leaves 20 greens.
    for (int i = 35; i >= 0 && blue < 8; --i) {
        int& cell = pattern[size_t(i / 6)][size_t(i % 6)];
        if (cell == 1) {
            cell = 2;
            ++blue;
        }
    }
    ASSERT_EQ(red, 8);
    auto source = mosaic(IntRect(0, 0, 6, 6));
    // Each site gets its colour code times 1000 plus its own number, so a sample counted for the
    // wrong colour or read from the wrong place changes a mean.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            *TypedSample<uint16_t>(*source, x, y, 0) = uint16_t(pattern[size_t(y)][size_t(x)] * 1000 + y * 6 + x);
    uint64_t sums[3] = {0, 0, 0};
    int counts[3] = {0, 0, 0};
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            const int code = pattern[size_t(y)][size_t(x)];
            sums[code] += at(*source, x, y);
            ++counts[code];
        }
    EXPECT_EQ(counts[1], 20);
    auto out = rgb(IntRect(0, 0, 1, 1));
    DemosaicTask::binPeriod(*source, *out, pattern);
    // The mean is cut, not rounded, unlike the Bayer greens. The reds add up to 124, and 124 / 8 =
    // 15.5 gives 15; the blues add up to 16247 and give 2030.
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(at(*out, 0, 0, c), sums[c] / uint64_t(counts[c]));

    pattern[0][0] = 3;  // codes index the offset lists: only 0 to 2
    EXPECT_THROW(DemosaicTask::binPeriod(*source, *out, pattern), std::invalid_argument);
}

TEST(EarlyRawRenderPipeline, BayerTasksGiveTheWholeImageLumaChromaDemosaic)
{
    // Fine detail cut into tiles at odd places: every tile holds exactly the
    // luma-chroma demosaic's pixels of one whole-image run, nothing after it.
    const IntRect area(0, 0, 201, 151);
    auto source = stripedMosaic(area);
    Rig rig(kRGGB, source);
    // The area has 30351 pixels, less than one full tile, so the size limit adds no tiles and the
    // counts asked for decide the cuts.
    for (int taskCount : {1, 7, 12}) {
        auto tiled = rgb(area, 9);
        rig.runAll(DemosaicTask::makeTasks(taskCount, &rig.parameters, tiled.get(), &rig.stage));
        auto whole = rgb(area, 9);
        ASSERT_TRUE(LSLCDFastFloat(source.get(), whole.get(), kRGGB, rig.tester));
        // Differing samples are counted, so a bad seam gives one number instead of thousands of
        // messages.
        int differ = 0;
        for (int y = 0; y < area.bottom; ++y)
            for (int x = 0; x < area.right; ++x)
                for (int c = 0; c < 3; ++c)
                    differ += at(*tiled, x, y, c) != at(*whole, x, y, c);
        EXPECT_EQ(differ, 0) << taskCount << " tasks";
    }
}

TEST(EarlyRawRenderPipeline, BayerTilesAreBoundedInSizeAndGiveTheWholeImage)
{
    struct Case {
        int taskCount;
        IntRect area;
        int tiles;
    };
    // 256 x 256 pixels at most; never fewer than asked.
    const Case cases[] = {{15, IntRect(0, 0, 6000, 4000), 367}, {5, IntRect(0, 0, 512, 512), 5},
                          {1, IntRect(0, 0, 257, 256), 2},       {0, IntRect(0, 0, 256, 256), 1},
                          {3, IntRect(), 3},                     {1, IntRect(0, 0, 1100, 600), 11}};
    // The count is the larger of the tasks asked for and the area divided by 65536, rounded up:
    // 6000 * 4000 gives 366.2 and so 367, while 512 * 512 gives 4 and the 5 asked for wins. With
    // nothing asked, one full tile still gives 1.
    for (const Case& c : cases)
        EXPECT_EQ(DemosaicTask::bayerTileCount(c.taskCount, c.area), c.tiles) << c.area.right << "x" << c.area.bottom;

    // Through the stage: one task asked, several tiles made, all sharing the
    // stage's work buffers in turn, and the whole-image demosaic's pixels.
    const IntRect area(0, 0, 1100, 600);
    auto source = stripedMosaic(area);
    Rig rig(kRGGB, source);
    // DivideIntoTasks is given no image, so the output has to be in the parameters before the
    // call.
    rig.parameters.currentOutput = rgb(area, 9);
    rig.parameters.taskCount = 1;
    const auto tasks = rig.stage.DivideIntoTasks(1, &rig.parameters);
    // 1100 * 600 is 660000 pixels, a little over ten full tiles, hence eleven.
    ASSERT_EQ(tasks.size(), 11u);
    for (const auto& task : tasks)
        EXPECT_LE(static_cast<TileRenderStageTask&>(*task).tile->area.Area(), DemosaicTask::kBayerTilePixels);
    rig.runAll(tasks);
    auto whole = rgb(area, 9);
    ASSERT_TRUE(LSLCDFastFloat(source.get(), whole.get(), kRGGB, rig.tester));
    int differ = 0;
    for (int y = 0; y < area.bottom; ++y)
        for (int x = 0; x < area.right; ++x)
            for (int c = 0; c < 3; ++c)
                differ += at(*rig.parameters.currentOutput, x, y, c) != at(*whole, x, y, c);
    EXPECT_EQ(differ, 0);
}

TEST(EarlyRawRenderPipeline, TaskListsFollowTheCuts)
{
    EarlyRawPipelineSettings settings;
    settings.cfaPattern = kRGGB;
    Rig rig(settings);
    // An empty output gives no tasks, although bayerTileCount on its own answers 3 for an empty
    // area and three tasks.
    auto empty = rgb(IntRect());
    EXPECT_TRUE(DemosaicTask::makeTasks(8, &rig.parameters, empty.get(), &rig.stage).empty());
    auto strips = mosaic(IntRect(0, 0, 10, 3));
    const auto tasks = LinearizeRawTask::makeTasks(8, &rig.parameters, strips.get(), &rig.stage);
    // Eight strips are asked for, but there are only three rows and a strip is at least one row
    // high.
    ASSERT_EQ(tasks.size(), 3u);
    for (const auto& task : tasks)
        EXPECT_EQ(static_cast<TileRenderStageTask&>(*task).tile->Height(), 1);
    // The temporary image is gone after this statement, so the tasks may be counted but not run.
    EXPECT_FALSE(DemosaicTask::makeTasks(4, &rig.parameters, rgb(IntRect(0, 0, 40, 40)).get(), &rig.stage).empty());
}

TEST(EarlyRawRenderPipeline, FujiTurnPlacesPhotosites)
{
    struct Case {
        int layout, c, r, column, row;
    };
    // With layout 1, a step right in the read-out goes one column right and one row up, and the
    // first step down goes one column right. With layout 0, the first step right changes only the
    // column and the second only the row.
    const Case cases[] = {
        {1, 0, 0, 0, 3}, {1, 1, 0, 1, 2}, {1, 0, 1, 1, 3},  // second read-out order
        {0, 0, 0, 0, 3}, {0, 1, 0, 1, 3}, {0, 2, 0, 1, 2},  // first read-out order
    };
    for (const Case& k : cases) {
        // Starting at -1, a target that was never written cannot pass for a real one.
        int column = -1, row = -1;
        ASSERT_TRUE(FujiRotate45Task::targetOf(k.c, k.r, 4, k.layout, column, row));
        EXPECT_EQ(column, k.column) << k.layout << " " << k.c << "," << k.r;
        EXPECT_EQ(row, k.row) << k.layout << " " << k.c << "," << k.r;
    }
    int column = 0, row = 0;
    // With a width of 4, column 4 is already outside for layout 1, while layout 0 is tested with
    // column 8.
    EXPECT_FALSE(FujiRotate45Task::targetOf(4, 0, 4, 1, column, row));
    EXPECT_FALSE(FujiRotate45Task::targetOf(8, 0, 4, 0, column, row));

    // Through the task: one strip, the intermediate written where mapped.
    EarlyRawPipelineSettings settings;
    settings.cfaPattern = kRGGB;
    settings.fujiWidth = 4;
    settings.fujiLayout = 1;
    Rig rig(settings);
    auto source = mosaic(IntRect(0, 0, 4, 2));
    *TypedSample<uint16_t>(*source, 1, 0, 0) = 77;
    rig.parameters.currentInput = source;
    rig.parameters.currentOutput = mosaic(IntRect(0, 0, 6, 6), 5);
    // The tasks are cut over the source: each photosite is pushed to its target. The one at (1, 0)
    // lands at (1, 2), as in the table above.
    rig.runAll(FujiRotate45Task::makeTasks(1, &rig.parameters, source.get(), &rig.stage));
    EXPECT_EQ(at(*rig.parameters.currentOutput, 1, 2), 77);
    EXPECT_EQ(at(*rig.parameters.currentOutput, 5, 0), 5);  // never mapped: untouched
}

TEST(EarlyRawRenderPipeline, FujiTurnBackInterpolatesInsideOnly)
{
    EarlyRawPipelineSettings settings;
    settings.cfaPattern = kRGGB;
    settings.fujiWidth = 4;
    Rig rig(settings);
    auto source = rgb(IntRect(0, 0, 10, 10), 1000);
    *TypedSample<uint16_t>(*source, 0, 4, 1) = 3000;  // read by output (0, 0): row W, column 0
    rig.parameters.currentInput = source;
    // Larger than the turned picture, so the corners fall outside it and have to keep the 7.
    auto out = rgb(IntRect(0, 0, 12, 12), 7);
    // Here the tasks are cut over the output, and each output pixel reads its place in the source,
    // the reverse of the forward turn.
    rig.runAll(FujiRotateBackTask::makeTasks(3, &rig.parameters, out.get(), &rig.stage));
    EXPECT_EQ(at(*out, 0, 0, 1), 3000);
    // Only green was changed at that site, so red stays at 1000: the channels do not mix.
    EXPECT_EQ(at(*out, 0, 0, 0), 1000);
    EXPECT_EQ(at(*out, 1, 1, 0), 1000);
    EXPECT_EQ(at(*out, 0, 11, 0), 7);   // towards the bottom-left: R above h - 2
    EXPECT_EQ(at(*out, 11, 0, 0), 7);   // towards the top-right: R below 0
    EXPECT_EQ(at(*out, 11, 11, 0), 7);  // towards the bottom-right: Q above w - 2
}

TEST(EarlyRawRenderPipeline, DataMaximumOfAStrip)
{
    auto source = mosaic(IntRect(0, 0, 40, 3), 10);
    *TypedSample<uint16_t>(*source, 37, 1, 0) = 3900;
    EXPECT_EQ(ComputeDataMaximumStage::maximumOver(*source, IntRect(0, 0, 40, 3)), 3900);
    // This strip is row 2 alone; the 3900 lies in row 1 and must not count.
    EXPECT_EQ(ComputeDataMaximumStage::maximumOver(*source, IntRect(0, 2, 40, 3)), 10);
    EXPECT_EQ(ComputeDataMaximumStage::maximumOver(*source, IntRect(50, 0, 60, 3)), 0);  // no overlap
}

namespace {

// Qt takes a plain function as message handler, which cannot capture a local list, so the lines
// are kept in a static one. It outlives a test and has to be cleared before use.
QStringList& debugLines()
{
    static QStringList lines;
    return lines;
}

void keepDebugLine(QtMsgType, const QMessageLogContext&, const QString& text)
{
    debugLines().append(text);
}

// A compute engine that fills the output with 7s and says so.
int gpuThatFills(EarlyRawStage&, RenderParameters& parameters)
{
    // Needs an output already in the parameters, with three 16-bit channels.
    BFImageBuffer& out = *parameters.currentOutput;
    for (int y = out.area.top; y < out.area.bottom; ++y)
        for (int x = out.area.left; x < out.area.right; ++x)
            for (int c = 0; c < 3; ++c)
                *TypedSample<uint16_t>(out, x, y, c) = 7;
    return 0;
}

int gpuThatDeclines(EarlyRawStage&, RenderParameters&)
{
    // A result other than 0 means not done, and the output is left as it was; the stage then has
    // to demosaic on the processor.
    return 1;
}

} // namespace

TEST(EarlyRawRenderPipeline, GpuAnswerChoosesTheDemosaicAndItsMessage)
{
    struct Case {
        EarlyRawStage::GpuDemosaic gpu;
        const char* message;
        uint16_t green;
    };
    const Case cases[] = {
        {&gpuThatFills, "DemosaicTask in GPU ", 7},
        {&gpuThatDeclines, "DemosaicTask in CPU ", 2000},
        {nullptr, "DemosaicTask in CPU ", 2000},
    };
    for (const Case& c : cases) {
        EarlyRawPipelineSettings settings;
        settings.cfaPattern = kRGGB;
        Rig rig(settings);
        rig.stage.gpuDemosaic = c.gpu;
        auto source = mosaic(IntRect(0, 0, 24, 24), 2000);  // flat: every site 2000
        rig.parameters.currentInput = source;
        rig.parameters.currentOutput = rgb(IntRect(0, 0, 24, 24));
        // Block and source area are equal, so the block is above the binning limit of 12 by 12 and
        // the full demosaic runs.
        rig.parameters.stageOutputArea = IntRect(0, 0, 24, 24);
        rig.parameters.sourceArea = IntRect(0, 0, 24, 24);  // a full-size run
        rig.parameters.outputArea = IntRect(0, 0, 24, 24);
        ActiveItemRenderCacheInterface cache;
        debugLines().clear();
        // The handler is in place only around Process, with no assertion in between that could
        // return before the old one is back.
        const QtMessageHandler previous = qInstallMessageHandler(keepDebugLine);
        const BFResult result = rig.stage.Process(rig.parameters, nullptr, cache);
        qInstallMessageHandler(previous);
        EXPECT_TRUE(result.Succeeded()) << c.message;
        // Exactly one line is expected, and the fatal form keeps front() from being called on an
        // empty list.
        ASSERT_EQ(debugLines().size(), 1) << c.message;
        EXPECT_TRUE(debugLines().front().startsWith(QLatin1String(c.message))) << debugLines().front().toStdString();
        // The time between the two fixed parts changes from run to run and is not checked.
        EXPECT_TRUE(debugLines().front().endsWith(QLatin1String(" ms")));
        // The fills 7 and 2000 are far apart, so a tolerance of 2 cannot confuse the two engines.
        EXPECT_NEAR(at(*rig.parameters.currentOutput, 12, 12, 1), c.green, 2) << c.message;
    }
}
