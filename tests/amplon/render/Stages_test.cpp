// The two stages of the enlargement's pipeline and the pieces of the resize
// task: strips, the analysis stage's input and findings, the texture mask,
// the nearest-neighbour path for tiny areas and the alpha helpers.

#include <gtest/gtest.h>

#include <atomic>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>

#include "Amplon.h"
#include "CreateFilter.h"
#include "EnlargementRows.h"
#include "MeshEnlargeRenderStage.h"
#include "OutputRowSink.h"
#include "FinalRenderingAbort.h"
#include "GaussianBlur.h"
#include "ParameterKeys.h"
#include "PremultiplyAlpha.h"
#include "RectDivision.h"
#include "RenderJob.h"
#include "RenderTestSupport.h"
#include "ResizeRenderStageTask.h"
#include "SyntheticImages.h"
#include "TextureMask.h"
#include "UnpremultiplyAlpha.h"

using namespace amplon;
using namespace amplon::test;

namespace {

struct StageFixture
{
    StageFixture()
    {
        filter = std::dynamic_pointer_cast<Amplon>(CreateFilter());
        filter->setDefaultParameters(parameters);
        context.parameters = &parameters;
        context.abortTester = &abortTester;
        context.wholeSourceArea = context.sourceArea = context.scaledSourceArea = IntRect(0, 0, 4000, 3000);
        context.outputArea = IntRect(0, 0, 8000, 6000);
    }
    RenderStage<unsigned char>& Analysis() { return *filter->eightBitPipeline.stages[0]; }
    RenderStage<unsigned char>& Resize() { return *filter->eightBitPipeline.stages.back(); }
    // The input the analysis stage asks for, with the driver's presets.
    std::pair<Vector2<int>, IntRect> AnalysisInput()
    {
        Vector2<int> size = context.scaledSourceArea.Size();
        IntRect area;
        Analysis().RequiredInputArea(IntRect(0, 0, 100, 100), IntRect(), context, size, area);
        return {size, area};
    }

    std::shared_ptr<Amplon> filter;
    FilterParameters parameters;
    NoAbort abortTester;
    RenderContext<unsigned char> context;
};

std::vector<int> Heights(std::vector<IntRect> const& strips)
{
    std::vector<int> h;
    for (IntRect const& s : strips)
        h.push_back(s.IsEmpty() ? 0 : s.Height());
    return h;
}

} // namespace

TEST(ResizeStage, CutsABlockIntoFullWidthStripsTheLastTakingTheRest)
{
    EXPECT_EQ(Heights(HorizontalStrips(IntRect(0, 10, 50, 20), 4)), (std::vector<int>{2, 2, 2, 4}));
    EXPECT_EQ(Heights(HorizontalStrips(IntRect(0, 0, 50, 3), 4)), (std::vector<int>{0, 0, 0, 3}));

    StageFixture f;
    auto output = std::make_shared<Image<unsigned char>>(Rgb(), IntRect(100, 10, 150, 20));
    f.context.output = output;
    auto tasks = f.Resize().DivideIntoTasks(4, f.context);
    ASSERT_EQ(tasks.size(), 4u);
    int top = 10;
    for (size_t i = 0; i < tasks.size(); ++i)
    {
        auto tile = std::dynamic_pointer_cast<TileRenderStageTask<unsigned char>>(tasks[i])->tile;
        ASSERT_TRUE(tile);
        EXPECT_EQ(tile->area, IntRect(100, top, 150, i == 3 ? 20 : top + 2));
        // A view into the block's output, owning nothing of its own.
        EXPECT_EQ(tile->data, output->PixelAt(100, top));
        top += 2;
    }
    auto one = f.Resize().DivideIntoTasks(1, f.context);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(std::dynamic_pointer_cast<TileRenderStageTask<unsigned char>>(one[0])->tile->area, output->area);

    EXPECT_DOUBLE_EQ(f.Resize().RelativeCost(f.context), 1.0);
    Vector2<int> size(123, 45);
    IntRect area;
    f.Resize().RequiredInputArea(IntRect(0, 0, 800, 600), IntRect(), f.context, size, area);
    EXPECT_EQ(size, Vector2<int>(123, 45));
    EXPECT_FALSE(area.IsEmpty());
}

TEST(ResizeStage, AnEmptyStripOnlyReportsCompletion)
{
    StageFixture f;
    auto output = std::make_shared<Image<unsigned char>>(Rgb(), IntRect(0, 0, 20, 3));
    f.context.output = output;
    auto tasks = f.Resize().DivideIntoTasks(4, f.context);
    auto sink = std::make_shared<RecordedProgress>();
    tasks[0]->SetProgressSink(sink);
    tasks[0]->Run();
    EXPECT_EQ(sink->reports, std::vector<double>{1.0});
}

namespace {

class CountedRows : public OutputRowSink
{
public:
    void Rows(BFImageBuffer const&) override { ++bands; }
    int bands = 0;
};

} // namespace

// A strip that fails to render lets go of the strips held below it for the
// sink, and the strips not yet started end at once without rendering.
TEST(ResizeStage, AFailedStripDropsTheHeldStripsAndEndsTheOthers)
{
    StageFixture f;
    auto output = std::make_shared<Image<unsigned char>>(Rgb(), IntRect(0, 0, 20, 40));
    f.context.output = output;
    auto rows = std::make_shared<CountedRows>();
    f.context.rowSink = rows;
    auto tasks = f.Resize().DivideIntoTasks(4, f.context);
    ASSERT_EQ(tasks.size(), 4u);
    auto const& first = dynamic_cast<ResizeRenderStageTask<unsigned char>&>(*tasks[0]);
    ASSERT_TRUE(first.delivery);
    // The third strip is done and waits for the first two.
    auto held = std::make_shared<BFImageBuffer>(Rgb(), IntRect(0, 20, 20, 30), 1);
    first.delivery->Finished(2, held);
    ASSERT_EQ(held.use_count(), 2);
    std::vector<std::shared_ptr<RecordedProgress>> progress;
    for (auto const& task : tasks)
    {
        progress.push_back(std::make_shared<RecordedProgress>());
        task->SetProgressSink(progress.back());
    }
    // No input: the first strip cannot render.
    EXPECT_ANY_THROW(tasks[0]->Run());
    EXPECT_EQ(held.use_count(), 1);
    for (size_t i : {1, 3})
    {
        EXPECT_NO_THROW(tasks[i]->Run()) << i;
        EXPECT_TRUE(progress[i]->reports.empty()) << i;
    }
    EXPECT_EQ(rows->bands, 0);
}

// The enlargement's rows go back only once every strip up to the first that
// still reads them has read, whatever order the strips end in, and the rows
// still to be read keep their pixels to the byte.
// Two strips a task only where the strips' working buffers would outweigh
// the block's meshes: at 4x (meshes over a sixteenth of the output's
// pixels), not at 2x of 8-bit samples (meshes of 40 bytes over a quarter of
// them against 5 bytes over the strips' rows and margins).
TEST(ResizeStage, TwoStripsATaskOnlyWhereTheStripsOutweighTheMeshes)
{
    for (auto const& [factor, strips] : {std::pair{2, 15u}, std::pair{4, 30u}})
    {
        StageFixture f;
        IntRect const source(0, 0, 6000 / factor, 4000 / factor);
        f.context.wholeSourceArea = f.context.sourceArea = f.context.scaledSourceArea = source;
        f.context.outputArea = IntRect(0, 0, 6000, 4000);
        f.context.input = std::make_shared<Image<unsigned char>>(Rgb(), source);
        f.context.output = std::make_shared<Image<unsigned char>>(Rgb(), f.context.outputArea);
        EXPECT_EQ(f.Resize().DivideIntoTasks(15, f.context).size(), strips) << factor << "x";
    }
}

TEST(ResizeStage, GivesBackOnlyTheRowsNoStripStillReads)
{
    IntRect const area(0, 100, 4001, 300);
    auto image = std::make_shared<Image<unsigned char>>(Rgb(), area);
    auto level = [](int x, int y, int c) { return static_cast<unsigned char>(1 + (x * 7 + y * 13 + c) % 250); };
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < 3; ++c)
                *TypedSample<unsigned char>(*image, x, y, c) = level(x, y, c);
    EnlargementRows<unsigned char> rows(image, {100, 100, 140, 190, 230});
    struct Step
    {
        size_t strip;
        int releasedTo;
    };
    for (Step const& step : {Step{2, 100}, Step{0, 100}, Step{4, 100}, Step{2, 100}, Step{1, 190}, Step{3, 300}})
    {
        if (step.strip == 3)
        {
            // Before the last pending strip: rows from its first on are whole.
            bool whole = true;
            for (int y = 190; y < area.bottom && whole; ++y)
                for (int x = 0; x < area.right && whole; ++x)
                    whole = *TypedSample<unsigned char>(*image, x, y, 1) == level(x, y, 1);
            EXPECT_TRUE(whole);
        }
        rows.Read(step.strip);
        EXPECT_EQ(rows.ReleasedTo(), step.releasedTo) << "after strip " << step.strip;
    }
}

// The mesh tiles of a final render: four a task, or more where the meshes
// of one tile a task (about 40 bytes a source pixel each) would pass half
// the bytes of the enlargement; none under 32 pixels a side unless a task
// would go without one. The preview and the thumbnail, one task with the
// stages one after another, take one tile a task unless memory asks more.
TEST(MeshStage, TilesKeepTheMeshesHeldAtOnceWithinHalfTheEnlargement)
{
    using Stage = MeshEnlargeRenderStage<unsigned char>;
    using Stage16 = MeshEnlargeRenderStage<unsigned short>;
    IntRect const area(0, 0, 6000, 4000);
    // 2x: 240 MB of meshes, fifteen tiles at once within 36 MB.
    EXPECT_EQ(Stage::TileCount(area, 3, 2.0, 2.0, 15, 4), 100);
    // Sixteen bits: the same meshes in twice the bytes.
    EXPECT_EQ(Stage16::TileCount(area, 3, 2.0, 2.0, 15, 4), 60);
    // 4x: a sixteenth of the source, four tiles a task.
    EXPECT_EQ(Stage::TileCount(area, 3, 4.0, 4.0, 15, 4), 60);
    // 1.25x in one task: 25.6 MB of meshes in tiles of 1.5 MB at most.
    EXPECT_EQ(Stage::TileCount(IntRect(0, 0, 1000, 1000), 3, 1.25, 1.25, 1, 4), 18);
    EXPECT_EQ(Stage::TileCount(IntRect(0, 0, 1000, 1000), 3, 1.25, 1.25, 1, 1), 18);
    // 4x: 2.5 MB of meshes, four tiles in a final render, two otherwise.
    EXPECT_EQ(Stage::TileCount(IntRect(0, 0, 1000, 1000), 3, 4.0, 4.0, 1, 4), 4);
    EXPECT_EQ(Stage::TileCount(IntRect(0, 0, 1000, 1000), 3, 4.0, 4.0, 1, 1), 2);
    // Room for six tiles of 32 pixels, a task for each of fifteen.
    EXPECT_EQ(Stage::TileCount(IntRect(0, 0, 100, 64), 3, 2.0, 2.0, 15, 4), 15);

    // The tiles the stage makes for a block, its margin included, at 4x:
    // finer in the final render only.
    StageFixture f;
    RenderStage<unsigned char>& mesh = *f.filter->eightBitPipeline.stages[1];
    f.context.outputArea = IntRect(0, 0, 16000, 12000);
    f.context.input = std::make_shared<Image<unsigned char>>(Rgb(), IntRect(0, 0, 10, 10));
    f.context.output = std::make_shared<Image<unsigned char>>(Rgb(), IntRect(0, 1000, 16000, 1400));
    f.context.mode = 0;
    size_t const final = mesh.DivideIntoTasks(1, f.context).size();
    IntRect const enlarged = f.filter->eightBitPipeline.enlarged->area;
    f.context.mode = 1;
    size_t const preview = mesh.DivideIntoTasks(1, f.context).size();
    EXPECT_EQ(f.filter->eightBitPipeline.enlarged->area, enlarged);
    EXPECT_GE(final, 4u);
    EXPECT_LT(preview, final) << final;
    EXPECT_GE(preview, 1u);
}

// The mesh stage enlarges a block once, over the block grown by the resize
// strips' working margin, in tiles of its own; the resize stage then reads
// no second input and its tasks take the enlargement over. A reduction has
// no mesh: no tasks and nothing to read.
TEST(MeshStage, EnlargesTheBlockAndItsMarginOnceForTheResizeTasks)
{
    StageFixture f;
    RenderStage<unsigned char>& mesh = *f.filter->eightBitPipeline.stages[1];
    f.context.input = std::make_shared<Image<unsigned char>>(Rgb(), IntRect(0, 0, 10, 10));
    auto output = std::make_shared<Image<unsigned char>>(Rgb(), IntRect(0, 1000, 8000, 1100));
    f.context.output = output;
    Vector2<int> size = f.context.scaledSourceArea.Size();
    IntRect meshInput;
    mesh.RequiredInputArea(output->area, IntRect(), f.context, size, meshInput);
    EXPECT_FALSE(meshInput.IsEmpty());

    auto tasks = mesh.DivideIntoTasks(4, f.context);
    EXPECT_GE(tasks.size(), 16u);
    std::shared_ptr<Image<unsigned char>> const enlarged = f.filter->eightBitPipeline.enlarged;
    ASSERT_TRUE(enlarged);
    int const margin = output->area.top - enlarged->area.top;
    EXPECT_GE(margin, 8);
    EXPECT_EQ(enlarged->area, IntRect(0, 1000 - margin, 8000, 1100 + margin));
    // The tiles lie in the enlargement and add up to it.
    int64_t covered = 0;
    for (auto const& task : tasks)
    {
        IntRect const tile = std::dynamic_pointer_cast<MeshEnlargeRenderStageTask<unsigned char>>(task)->tile->area;
        EXPECT_TRUE(tile.EnclosedBy(enlarged->area));
        covered += int64_t(tile.Width()) * tile.Height();
    }
    EXPECT_EQ(covered, int64_t(enlarged->area.Width()) * enlarged->area.Height());

    f.context.input = std::make_shared<Image<unsigned char>>(Rgb(), meshInput);
    IntRect resizeInput;
    f.Resize().RequiredInputArea(output->area, IntRect(), f.context, size, resizeInput);
    EXPECT_TRUE(resizeInput.IsEmpty());
    auto resizeTasks = f.Resize().DivideIntoTasks(2, f.context);
    ASSERT_EQ(resizeTasks.size(), 2u);
    EXPECT_FALSE(f.filter->eightBitPipeline.enlarged);
    EXPECT_EQ(std::dynamic_pointer_cast<ResizeRenderStageTask<unsigned char>>(resizeTasks[1])->enlarged, enlarged);

    f.context.outputArea = IntRect(0, 0, 2000, 1500);
    EXPECT_TRUE(mesh.DivideIntoTasks(4, f.context).empty());
    EXPECT_FALSE(f.filter->eightBitPipeline.enlarged);
    IntRect none;
    mesh.RequiredInputArea(IntRect(0, 0, 2000, 100), IntRect(), f.context, size, none);
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_DOUBLE_EQ(mesh.RelativeCost(f.context), 0.0);
}

namespace {

// A block at the source's bottom edge, whose input reaches past the
// source: the driver reads what the mesh stage asks for only as far as the
// source reaches, and the resize stage, with the enlargement made from that
// input, asks for nothing of its own (a read while the meshes wait would
// end the render). Without an enlargement it asks for the same area as the
// mesh stage.
template <typename T>
void ExpectTheResizeReadsTheMeshesInput(AmplonRenderPipeline<T>& pipeline, FilterParameters& parameters)
{
    NoAbort abort;
    RenderContext<T> context;
    context.parameters = &parameters;
    context.abortTester = &abort;
    context.wholeSourceArea = context.sourceArea = context.scaledSourceArea = IntRect(0, 0, 400, 300);
    context.outputArea = IntRect(0, 0, 800, 600);
    RenderStage<T>& mesh = *pipeline.stages[1];
    RenderStage<T>& resize = *pipeline.stages.back();
    auto output = std::make_shared<Image<T>>(Rgb(), IntRect(0, 500, 800, 600));
    context.output = output;
    Vector2<int> size = context.scaledSourceArea.Size();
    IntRect asked;
    mesh.RequiredInputArea(output->area, IntRect(), context, size, asked);
    IntRect const read = asked.Intersection(IntRect(0, 0, size.x, size.y));
    ASSERT_NE(read, asked);
    ASSERT_FALSE(read.IsEmpty());
    context.input = std::make_shared<Image<T>>(Rgb(), read);
    ASSERT_FALSE(mesh.DivideIntoTasks(2, context).empty());
    ASSERT_TRUE(pipeline.enlarged);

    IntRect again;
    resize.RequiredInputArea(output->area, IntRect(), context, size, again);
    EXPECT_TRUE(again.IsEmpty()) << again.left << ", " << again.top << ", " << again.right << ", " << again.bottom;
    resize.DivideIntoTasks(2, context);
    ASSERT_FALSE(pipeline.enlarged);
    resize.RequiredInputArea(output->area, IntRect(), context, size, again);
    EXPECT_EQ(again, asked);
}

} // namespace

TEST(ResizeStage, ReadsTheInputOfTheEnlargementWhereTheSourceEndsAtEitherDepth)
{
    StageFixture f;
    // Margins that follow the depth: the output sharpening's reach does.
    f.parameters.insert(keys::OutputSharpeningMethod, 2);
    ExpectTheResizeReadsTheMeshesInput(f.filter->eightBitPipeline, f.parameters);
    ExpectTheResizeReadsTheMeshesInput(f.filter->sixteenBitPipeline, f.parameters);
}

TEST(AnalysisStage, AsksForTheWholeSourceOnlyWhileItHasWorkToDo)
{
    StageFixture f;
    // Mode 1 with repair and a scripted run: nothing to analyse.
    f.context.mode = 1;
    f.parameters.insert(keys::JpegRepairAmount, 50);
    f.parameters.insert(keys::Scripted, true);
    EXPECT_TRUE(f.AnalysisInput().second.IsEmpty());
    EXPECT_DOUBLE_EQ(f.Analysis().RelativeCost(f.context), 0.0);

    // The focus analysis reads the source reduced to 1024 on its long side:
    // 4000 x 3000 / 3.90625 = 1024 x 768.
    f.context.mode = 0;
    f.parameters.insert(keys::JpegRepairAmount, 0);
    EXPECT_EQ(f.AnalysisInput().first, Vector2<int>(1024, 768));
    EXPECT_EQ(f.AnalysisInput().second, IntRect(0, 0, 1024, 768));
    EXPECT_DOUBLE_EQ(f.Analysis().RelativeCost(f.context), 0.1);
    {
        ScopedAmplonSetting crop(QStringLiteral("FilterDialog/Crop Mode"), 1);
        EXPECT_TRUE(f.AnalysisInput().second.IsEmpty());
    }
    f.context.wholeSourceArea = IntRect(0, 0, 1000, 800);
    EXPECT_EQ(f.AnalysisInput().first, Vector2<int>(1000, 800));

    // The repair's analysis reads it at full size.
    f.context.mode = 2;
    f.parameters.insert(keys::JpegRepairAmount, 1);
    EXPECT_EQ(f.AnalysisInput().second, IntRect(0, 0, 1000, 800));
    // Once the analysis of this render is done, later blocks read nothing.
    f.filter->eightBitPipeline.analysis.valid = true;
    EXPECT_TRUE(f.AnalysisInput().second.IsEmpty());
    EXPECT_DOUBLE_EQ(f.Analysis().RelativeCost(f.context), 0.0);
}

TEST(AnalysisStage, FindsTheJpegGridOnceAndLeavesTheFocusCentred)
{
    StageFixture f;
    f.context.mode = 2;
    f.parameters.insert(keys::JpegRepairAmount, 1);
    f.parameters.insert(keys::Scripted, true);
    // Flat 8 x 8 blocks whose edges fall after columns 4, 12, ... and rows 2, 10, ...
    f.context.input = std::make_shared<Image<unsigned char>>(
        MakeImage<unsigned char>(Rgb(), IntRect(0, 0, 64, 48), [](int x, int y, int c) {
            // A level per block and a gentle slope inside it.
            return 40 + ((x + 3) / 8 * 37 + (y + 5) / 8 * 11 + c * 5) % 7 * 20 + (x + 3) % 8 + (y + 5) % 8;
        }));
    auto tasks = f.Analysis().DivideIntoTasks(8, f.context);
    ASSERT_EQ(tasks.size(), 1u);
    tasks[0]->SetProgressSink(std::make_shared<NoProgress>());
    tasks[0]->Run();
    WholeImageAnalysisResult& result = f.filter->eightBitPipeline.analysis;
    EXPECT_TRUE(result.valid);
    EXPECT_EQ(result.blockGridOffset[0], 4);
    EXPECT_EQ(result.blockGridOffset[1], 2);
    EXPECT_GE(result.blockiness, 1.5f);
    EXPECT_EQ(result.focusPoint, Vector2<double>(0.5, 0.5));
    // A second block leaves the finding alone.
    result.blockiness = 99.0f;
    tasks[0]->Run();
    EXPECT_EQ(result.blockiness, 99.0f);
}

TEST(AnalysisStage, FindsTheFocusOfAScriptedRun)
{
    StageFixture f;
    f.parameters.insert(keys::Scripted, true);
    // Detail only in the lower right quarter.
    f.context.input = std::make_shared<Image<unsigned char>>(
        MakeImage<unsigned char>(Rgb(), IntRect(0, 0, 80, 60), [](int x, int y, int) {
            return x >= 60 && y >= 45 ? ((x + y) % 2) * 200 : 100;
        }));
    auto tasks = f.Analysis().DivideIntoTasks(1, f.context);
    tasks[0]->SetProgressSink(std::make_shared<NoProgress>());
    tasks[0]->Run();
    WholeImageAnalysisResult const& result = f.filter->eightBitPipeline.analysis;
    EXPECT_TRUE(result.valid);
    EXPECT_GT(result.focusPoint.x, 0.7);
    EXPECT_GT(result.focusPoint.y, 0.7);
}

TEST(TextureMask, MarksNothingOnFlatPlanesAndZeroesPlanesTooSmallToMeasure)
{
    NoAbort abort;
    auto const flat = MakePlane<unsigned char>(IntRect(0, 0, 20, 20), [](int, int) { return 90; });
    SingleChannelImage<unsigned char> mask(flat.area);
    TextureMask(flat, mask, abort, 0.5f);
    EXPECT_TRUE(mask.IsUniform(0));

    // Under 3 x 3 there is no inner pixel: the mask is cleared, never left
    // as the memory held it.
    auto const tiny = MakePlane<unsigned short>(IntRect(5, 5, 7, 7), [](int x, int y) { return x * 1000 + y; });
    SingleChannelImage<unsigned short> small(tiny.area);
    std::memset(small.data, 0xAB, size_t(small.rowStride) * 2);
    TextureMask(tiny, small, abort, 1.0f);
    EXPECT_TRUE(small.IsUniform(0));

    // Fine texture is marked; the 16-bit mask stays within full scale.
    std::mt19937 random(3);
    std::uniform_int_distribution<int> grain(0, 3000);
    auto const busy = MakePlane<unsigned short>(IntRect(0, 0, 32, 32), [&](int x, int) {
        return 10000 + (x < 16 ? grain(random) * x / 16 : 0);
    });
    SingleChannelImage<unsigned short> marks(busy.area);
    TextureMask(busy, marks, abort, 1.0f);
    int largest = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            largest = std::max(largest, int(*marks.SampleAt(x, y)));
    EXPECT_GT(largest, 0);
    EXPECT_LE(largest, 32768);
}

// The mask's passes cut into bands on several threads: the same mask for
// any count, the largest response (a lone corner in the bottom band) still
// scaling every band; an abort in any band ends the whole call.
TEST(TextureMask, AnyThreadCountGivesTheSameMaskAndAnAbortStopsIt)
{
    NoAbort abort;
    std::mt19937 random(5);
    std::uniform_int_distribution<int> grain(0, 40);
    auto const plane = MakePlane<unsigned char>(IntRect(0, 0, 90, 400), [&](int x, int y) {
        if (y > 370 && x > 60)
            return (x / 3 + y / 3) % 2 ? 250 : 5;
        return 100 + grain(random);
    });
    SingleChannelImage<unsigned char> one(plane.area);
    TextureMask(plane, one, abort, 0.5f, 1);
    for (int threads : {2, 3, 6, 16})
    {
        SingleChannelImage<unsigned char> many(plane.area);
        TextureMask(plane, many, abort, 0.5f, threads);
        bool same = true;
        for (int y = 0; y < 400; ++y)
            same = same && std::memcmp(one.SampleAt(0, y), many.SampleAt(0, y), 90) == 0;
        EXPECT_TRUE(same) << threads << " threads";
    }

    class AbortAfter : public AbortTester
    {
    public:
        bool AbortRequested() override { return ++asked > 300; }
        std::atomic<int> asked{0};
    } late;
    SingleChannelImage<unsigned char> stopped(plane.area);
    EXPECT_THROW(TextureMask(plane, stopped, late, 0.5f, 4), RenderAbortException);
}

TEST(ResizeTask, TinySourcesTakeTheNearestPixel)
{
    // A source 3 pixels wide, doubled: rx = (3 - 1) / (6 - 1) = 0.4, so
    // output columns 0 .. 5 take source columns 0, 0, 1, 1, 2, 2.
    auto source = std::make_shared<Image<unsigned char>>(
        MakeImage<unsigned char>(Rgb(), IntRect(0, 0, 3, 20), [](int x, int y, int c) { return x * 50 + y + c; }));
    auto filter = CreateFilter();
    RenderJob job;
    job.filter = filter;
    filter->setDefaultParameters(job.parameters);
    job.parameters.insert(keys::Width, 6.0);
    job.parameters.insert(keys::Height, 40.0);
    job.parameters.insert(keys::OriginalWidth, 3);
    job.parameters.insert(keys::OriginalHeight, 20);
    job.pixelOrganization = Rgb();
    job.sourceArea = job.renderArea = job.wholeSourceArea = source->area;
    job.source = source;
    job.outputBuffer = std::make_shared<Image<unsigned char>>(Rgb(), IntRect(0, 0, 6, 40));
    ASSERT_EQ(job.Render().code, 0);
    Image<unsigned char> const out(*job.outputBuffer);
    int const columns[] = {0, 0, 1, 1, 2, 2};
    // ry = 19 / 39: row 10 takes floor(10 x 19 / 39 + 0.5) = 5.
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(out.PixelAt(x, 10)[1], columns[x] * 50 + 5 + 1) << x;
}

TEST(TextureBlend, TheCropsNeighboursFeedItsEdgesLikeAWholeInputLayer)
{
    // A crop well inside a wider input, doubled, under a mask of full
    // texture: every output pixel is the plain cubic enlargement of the crop,
    // and along the crop's edges the cubic reads the input's real pixels
    // beyond it, not a mirror of the crop.
    IntRect const inputArea(0, 0, 40, 30), crop(10, 8, 30, 22), output(0, 0, 40, 28);
    auto const input = MakeImage<unsigned char>(Rgb(), inputArea, [](int x, int y, int c) {
        return (x * 37 + y * 91 + c * 53 + x * y * 7) % 256;
    });
    SingleChannelImage<unsigned char> mask(inputArea);
    for (int y = inputArea.top; y < inputArea.bottom; ++y)
        std::fill_n(mask.SampleAt(inputArea.left, y), inputArea.Width(), 255);
    Image<unsigned char> expected(Rgb(), output);
    BFImageUtils::ScaleImage(expected, input, crop, output, BFImageUtils::Bicubic);

    for (IntRect const tile : {output, IntRect(0, 0, 13, 9), IntRect(27, 19, 40, 28)})
    {
        Image<unsigned char> work(Rgb(), tile);
        for (int y = tile.top; y < tile.bottom; ++y)
            std::memset(work.PixelAt(tile.left, y), 0, size_t(tile.Width()) * 3);
        NoAbort abort;
        TextureBlend(input, mask, work, crop, output, abort);
        for (int y = tile.top; y < tile.bottom; ++y)
            ASSERT_EQ(std::memcmp(work.PixelAt(tile.left, y), expected.PixelAt(tile.left, y), size_t(tile.Width()) * 3), 0)
                << "tile " << tile.left << "," << tile.top << " row " << y;
    }
}

TEST(AlphaHelpers, PremultiplyAndBackLeaveImagesWithoutAlphaAlone)
{
    auto rgb = MakeImage<unsigned char>(Rgb(), IntRect(0, 0, 1, 1), [](int, int, int) { return 200; });
    rgb.organization.alphaMode = 1;
    PremultiplyAlpha(rgb);
    UnpremultiplyAlpha(rgb);
    EXPECT_EQ(rgb.PixelAt(0, 0)[0], 200);
    EXPECT_EQ(rgb.organization.alphaMode, 1);

    // 200 under alpha 100, premultiplied: (200 x 255 + 50) / 100 = 510 -> 255.
    auto rgba = MakeImage<unsigned char>(Rgba(true), IntRect(0, 0, 2, 1),
                                         [](int x, int, int c) { return c == 3 ? (x == 0 ? 100 : 0) : 200; });
    UnpremultiplyAlpha(rgba);
    EXPECT_EQ(rgba.PixelAt(0, 0)[0], 255);
    EXPECT_EQ(rgba.PixelAt(1, 0)[0], 200);
    EXPECT_EQ(rgba.organization.alphaMode, 1);
    // Straight 200 under 128: (200 x 128 + 127) / 255 = 100; 16-bit
    // (20000 x 16384 + 16384) >> 15 = 10000.
    auto straight = MakeImage<unsigned char>(Rgba(), IntRect(0, 0, 1, 1), [](int, int, int c) { return c == 3 ? 128 : 200; });
    PremultiplyAlpha(straight);
    EXPECT_EQ(straight.PixelAt(0, 0)[0], 100);
    EXPECT_EQ(straight.organization.alphaMode, 0);
    auto wide = MakeImage<unsigned short>(Rgba(), IntRect(0, 0, 1, 1), [](int, int, int c) { return c == 3 ? 16384 : 20000; });
    PremultiplyAlpha(wide);
    EXPECT_EQ(wide.PixelAt(0, 0)[0], 10000);
}

TEST(Blurs, SmallSigmaFallbacksThrowOnAbortLikeTheRecursiveOnes)
{
    // The direct 5 x 5 and 3-tap forms used to return their abort as a flag
    // that callers dropped; now every form leaves by the abort exception.
    auto plane = MakePlane<unsigned char>(IntRect(0, 0, 16, 16), [](int x, int y) { return (x * 31 + y * 17) % 256; });
    AbortAfter abort(1);
    EXPECT_THROW(GaussianBlur(plane, abort, true, nullptr, 0.3, 0.0, 1.0), RenderAbortException);
    AbortAfter rows(1);
    EXPECT_THROW(GaussianBlurRows(plane, rows, true, nullptr, 0.3, 0.0, 1.0), RenderAbortException);
    AbortAfter recursive(1);
    EXPECT_THROW(GaussianBlur(plane, recursive, true, nullptr, 2.0, 0.0, 1.0), RenderAbortException);
    // Below sigma 0.01 nothing is done, not even a test.
    AbortAfter idle(1);
    GaussianBlur(plane, idle, true, nullptr, 0.005, 0.0, 1.0);
    EXPECT_EQ(idle.left, 1);
}

TEST(ResizeTask, ProgressSharesOfItsSteps)
{
    // All four optional steps on: texture mask [0, 0.1], resampling
    // [0.1, 0.7] of which the mesh reports within [0.1, 0.58] and the
    // texture blend nothing, sharpening [0.7, 0.8], output sharpening
    // [0.8, 0.9], grain [0.9, 1].
    auto reportsOf = [](bool allSteps) {
        StageFixture f;
        f.parameters.insert(keys::Width, 96.0);
        f.parameters.insert(keys::Height, 80.0);
        f.parameters.insert(keys::OriginalWidth, 48);
        f.parameters.insert(keys::OriginalHeight, 40);
        if (!allSteps)
        {
            f.parameters.insert(keys::TextureAmount, 0);
            f.parameters.insert(keys::GrainAmount, 0);
            f.parameters.insert(keys::OutputSharpeningMethod, 0);
        }
        f.context.scaledSourceArea = f.context.wholeSourceArea = IntRect(0, 0, 48, 40);
        f.context.outputArea = IntRect(0, 0, 96, 80);
        f.context.input = std::make_shared<Image<unsigned char>>(MakeImage<unsigned char>(
            Rgb(), IntRect(0, 0, 48, 40), [](int x, int y, int c) { return (x * 13 + y * 7 + c * 29) % 200 + 20; }));
        f.context.output = std::make_shared<Image<unsigned char>>(Rgb(), IntRect(0, 0, 96, 80));
        auto tasks = f.Resize().DivideIntoTasks(1, f.context);
        auto sink = std::make_shared<RecordedProgress>();
        tasks[0]->SetProgressSink(sink);
        tasks[0]->Run();
        return sink->reports;
    };
    std::vector<double> const all = reportsOf(true);
    ASSERT_FALSE(all.empty());
    EXPECT_DOUBLE_EQ(all.back(), 1.0);
    for (size_t i = 1; i < all.size(); ++i)
        EXPECT_GE(all[i] + 1e-12, all[i - 1]);
    auto within = [&all](double lo, double hi) {
        return std::count_if(all.begin(), all.end(), [=](double v) { return v > lo && v < hi; });
    };
    EXPECT_GT(within(0.1, 0.58 + 1e-9), 0);
    EXPECT_EQ(within(0.58 + 1e-9, 0.7 - 1e-9), 0);
    EXPECT_GT(within(0.7 - 1e-9, 0.8 + 1e-9), 0);
    EXPECT_GT(within(0.8 - 1e-9, 0.9 + 1e-9), 0);
    EXPECT_GT(within(0.9 - 1e-9, 1.0 + 1e-9), 0);

    // Sharpening alone (Sharpen Amount's default) besides resampling: the
    // mesh spans [0, 0.9] and sharpening [0.9, 1] (its ratio transfer
    // reports nothing, so the last report is short of 1).
    std::vector<double> const few = reportsOf(false);
    ASSERT_FALSE(few.empty());
    EXPECT_GT(std::count_if(few.begin(), few.end(), [](double v) { return v > 0.58 && v < 0.9; }), 0);
    EXPECT_GT(std::count_if(few.begin(), few.end(), [](double v) { return v > 0.9 && v <= 1.0; }), 0);
    EXPECT_LE(*std::max_element(few.begin(), few.end()), 1.0);
}
