/*
 * Builds render stage lists from synthetic edits and compares them with lists written out by hand,
 * then tests what the pipeline derives around such a list: the stage a cached render may start
 * from, the blocks of an area, the seeds and the area a crop asks for. A StageListCase becomes an
 * edit in editFor, BuildStages turns the edit into stages, and builtNames reads them back for
 * comparison with the output of layerList. The cache tests use BuiltPipeline for the same steps,
 * store results through the stages and then look them up with FindCachedStartStage.
 */
#include "LumivaneRenderPipeline.h"

#include "BFImageBuffer.h"
#include "BlockSizeForMemory.h"
#include "EditParameterKeys.h"
#include "FakeFilterHost.h"
#include "FourCharCode.h"
#include "FullEditTestSupport.h"
#include "MediaParams.h"
#include "MemoryRenderCache.h"
#include "RenderParameters.h"
#include "RenderStage.h"
#include "StrokeList.h"
#include "TransformParameters.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {
// The 64-bit type matters because multiples are formed from it: 8 * GiB is 2 to the power 33 and
// would not fit into 32 bits.
constexpr uint64_t GiB = uint64_t(1) << 30;

// The rows below fill this struct by position. Four int fields stand next to each other, so a
// field moved or inserted among them would shift the values of every row without a compile error.
struct StageListCase
{
    const char* what;
    const char* mode;
    int layers;
    int engineVersion;     // DPve of every layer
    int layerToShow;
    int kind;
    int transformLayer;    // the layer with a "CrTx" text, -1: none
    QStringList expected;  // cache names (name and layer) of the expected stages
};

// Packs four characters into an int with the first in the highest byte, so "BKpp" becomes
// 0x424B7070. The uchar casts keep a character above 127 from being sign-extended over its
// neighbours. The text must hold at least four characters.
int codeOf(const char* text)
{
    return int((unsigned(uchar(text[0])) << 24) | (unsigned(uchar(text[1])) << 16) | (unsigned(uchar(text[2])) << 8) |
               unsigned(uchar(text[3])));
}

// Turns a row into an edit: the engine version goes to every layer, the transform text to one
// layer at most, and the display mode and shown layer to the display parameters. Field expected
// plays no part here, and kind is handed to BuildStages by the caller.
MediaParams editFor(const StageListCase& c)
{
    MediaParams params;
    // Looping on the count gives the wanted number whether a new MediaParams starts with a layer
    // or without one.
    while (params.layerCount() < c.layers)
        params.appendLayer();
    for (int i = 0; i < params.layerCount(); ++i)
        params.setValue(i, EditKey::ProcessEngineVersion, c.engineVersion);
    if (c.transformLayer >= 0)
        params.setValue(c.transformLayer, EditKey::Transform, QStringLiteral("0 0 1 1"));
    QHash<int, QVariant> display;
    display.insert(EditKey::DisplayMode, codeOf(c.mode));
    display.insert(EditKey::LayerToShow, c.layerToShow);
    params.displayParams().setValues(display);
    params.setCurrentLayer(0);
    return params;
}

// Keeps the order of the stages, so comparing two such lists checks the sequence as well as the
// members.
QStringList builtNames(const LumivaneRenderPipeline& pipeline)
{
    QStringList names;
    for (auto const& stage : pipeline.stages)
        names << stage->cacheName();
    return names;
}

// The Part's list without the stages whose classes do not exist yet.
QStringList availableOnly(const QStringList& names)
{
    // This list is empty at present, which StagesOfLaterPartsAreStillLeftOut checks, so the names
    // pass through unchanged. A stage entered there would drop out of the expected lists without
    // an edit to the rows.
    QStringList const missing = LumivaneRenderPipeline::stagesNotYetAvailable();
    QStringList kept;
    for (QString const& name : names)
    {
        QString base = name;
        // The layer number is cut from the end before the lookup, because the missing stages are
        // listed by bare name: "Pack99" is looked up as "Pack".
        base.remove(QRegularExpression(QStringLiteral("\\d+$")));
        if (!missing.contains(base))
            kept << name;
    }
    return kept;
}

// The run of stages one layer contributes, in build order. Spot fixing and perspective correction
// are written with a fixed 0, so their flags make sense for layer 0 alone. With the three flags
// off, layer 1 and "LayerBlender1" give eight names, from GenerateBaseLayer1 to LayerBlender1.
QStringList layerList(int i, bool spotFix, bool shadowsHighlights, bool perspective, const QString& ending)
{
    QString const n = QString::number(i);
    QStringList list{"GenerateBaseLayer" + n, "TempTintDetail" + n};
    if (shadowsHighlights)
        list << "ShadowsHighlightsBasicPanel" + n;
    list << "BasicPanel" + n << "Defringe" + n;
    if (spotFix)
        list << "SpotFix0";
    list << "Bokeh" + n << "LumivaneRender" + n << "MaskGen" + n;
    if (perspective)
        list << "PerspectiveCorrection0";
    // The ending may name several stages separated by a space, as "SetLayerImageMask0
    // LayerBlender0" does, or replace the blender, as "Transform0" does.
    list << ending.split(' ');
    return list;
}

class LumivaneRenderPipelineTest : public FullEditTest
{
};
}  // namespace

TEST_F(LumivaneRenderPipelineTest, StageListsFollowPurposeEngineVersionAndTransform)
{
    // Nineteen names: the unpack stage, nine for layer 0 with its spot stage, eight for layer 1,
    // and the pack stage.
    QStringList const twoLayers = QStringList{"Unpack0"} + layerList(0, true, false, false, "LayerBlender0") +
                                  layerList(1, false, false, false, "LayerBlender1") + QStringList{"Pack99"};
    // Most rows differ from the ordinary edit in few fields, so a failing row points at the rule
    // it covers. Engine version 4 adds neither shadows/highlights nor perspective, 3 adds
    // perspective and 2 adds both. A display mode can shorten the list, as the blur preview does,
    // or add a stage before the pack stage, as the clipping display does.
    StageListCase const cases[] = {
        {"ordinary two-layer edit", "BKpp", 2, 4, 0, 0, -1, twoLayers},
        {"engine 2 adds shadows/highlights and perspective", "BKpp", 1, 2, 0, 0, -1,
         QStringList{"Unpack0"} + layerList(0, true, true, true, "LayerBlender0") + QStringList{"Pack99"}},
        {"engine 3: perspective only", "BKpp", 1, 3, 0, 0, -1,
         QStringList{"Unpack0"} + layerList(0, true, false, true, "LayerBlender0") + QStringList{"Pack99"}},
        {"render of all layers masks each layer", "BKpp", 1, 4, 0, 11, -1,
         QStringList{"Unpack0"} + layerList(0, true, false, false, "SetLayerImageMask0 LayerBlender0") +
             QStringList{"Pack99"}},
        {"a transform replaces the blender, also for all layers", "BKpp", 1, 4, 0, 11, 0,
         QStringList{"Unpack0"} + layerList(0, true, false, false, "Transform0") + QStringList{"Pack99"}},
        {"clipping display", "PVow", 1, 4, 0, 0, -1,
         QStringList{"Unpack0"} + layerList(0, true, false, false, "LayerBlender0") +
             QStringList{"ClipWarning0", "Pack99"}},
        {"blur preview", "BKpd", 2, 4, 0, 0, -1, QStringList{"Bokeh0", "Pack99"}},
        {"colour range of layer 0", "PVce", 1, 4, 0, 0, -1,
         QStringList{"Unpack0", "GenerateBaseLayer0", "SpotFix0", "ColorOverlay0", "Pack99"}},
        {"colour range without a shown layer", "PVce", 1, 4, -1, 0, -1,
         QStringList{"Unpack0"} + layerList(0, true, false, false, "LayerBlender0") + QStringList{"Pack99"}},
        {"sharpening mask of layer 1", "PVsm", 2, 4, 1, 0, -1,
         QStringList{"Unpack0"} + layerList(0, true, false, false, "LayerBlender0") +
             QStringList{"GenerateBaseLayer1", "MaskGen1", "TempTintDetail1", "BasicPanel1",
                         "LayerBlender1", "Pack99"}},
        {"layer mask display", "LyMk", 1, 4, 0, 0, -1,
         QStringList{"Unpack0"} + layerList(0, true, false, false, "LayerBlender0") +
             QStringList{"ShowLayerMask0", "Pack99"}},
    };
    for (StageListCase const& c : cases)
    {
        // A new pipeline for each row keeps the stages of one row out of the next.
        LumivaneRenderPipeline pipeline(0);
        pipeline.BuildStages(editFor(c), c.kind);
        EXPECT_EQ(builtNames(pipeline), availableOnly(c.expected)) << c.what;
        // A stage's index has to equal its position in the list, whichever stages the edit left
        // out before it.
        for (size_t i = 0; i < pipeline.stages.size(); ++i)
            EXPECT_EQ(pipeline.stages[i]->index, int(i)) << c.what;
    }
}

// A sharpening display of a layer whose mask covers nothing shows that
// layer's base image: no white balance, detail or basic panel for it.
TEST_F(LumivaneRenderPipelineTest, SharpeningDisplayOfAnEmptyMaskSkipsTheLayersAdjustments)
{
    for (const char* mode : {"PVsa", "PVsm", "PVsr"})
    {
        // Two layers with layer 1 shown; the expected list stays empty in the row because it is
        // written out below. The mode doubles as the row's name.
        StageListCase const c{mode, mode, 2, 4, 1, 0, -1, {}};
        MediaParams params = editFor(c);
        // An empty stroke list on layer 1 is what makes its mask cover nothing. Compared with the
        // "sharpening mask of layer 1" row above, TempTintDetail1 and BasicPanel1 drop out between
        // MaskGen1 and LayerBlender1, while layer 0 keeps its full run.
        params.setValue(1, fourCharCode("BRst"), QVariant::fromValue(StrokeList(false)));
        LumivaneRenderPipeline pipeline(0);
        pipeline.BuildStages(params, 0);
        QStringList const expected = QStringList{"Unpack0"} + layerList(0, true, false, false, "LayerBlender0") +
                                     QStringList{"GenerateBaseLayer1", "MaskGen1", "LayerBlender1", "Pack99"};
        EXPECT_EQ(builtNames(pipeline), expected) << mode;
    }
}

// The stages whose results a later render may start from.
TEST_F(LumivaneRenderPipelineTest, StageSetSaysWhichResultsMayBeCached)
{
    // Keyed by the bare stage name, so one entry speaks for that stage in both layers. Stages
    // without an entry are passed over by the loop below.
    QHash<QString, bool> const cacheable{{"Unpack", true},         {"GenerateBaseLayer", true},
                                         {"BasicPanel", true},     {"Bokeh", true},
                                         {"LumivaneRender", true}, {"SetLayerImageMask", false},
                                         {"LayerBlender", true},   {"Pack", false}};
    // Kind 11 is needed here: the ordinary kind builds no SetLayerImageMask stage, and its entry
    // would never be met.
    StageListCase const c{"", "BKpp", 2, 4, 0, 11, -1, {}};
    LumivaneRenderPipeline pipeline(0);
    pipeline.BuildStages(editFor(c), c.kind);
    QSet<QString> seen;
    for (auto const& stage : pipeline.stages)
        if (cacheable.contains(stage->name))
        {
            seen.insert(stage->name);
            EXPECT_EQ(stage->cacheable, cacheable.value(stage->name)) << stage->cacheName().toStdString();
        }
    // Without this count a stage missing from the pipeline would go unnoticed, since the loop
    // checks just the names it finds.
    EXPECT_EQ(seen.size(), cacheable.size());
}

// The colour-range display falls back on the pipeline's float working image
// when the image rendered so far is not one.
TEST_F(LumivaneRenderPipelineTest, ColourRangeDisplayShowsTheWorkingImageOfItsPipeline)
{
    StageListCase const c{"", "PVce", 1, 4, 0, 0, -1, {}};
    MediaParams params = editFor(c);
    LumivaneRenderPipeline pipeline(0);
    pipeline.BuildStages(params, 0);
    std::shared_ptr<RenderStage> overlay;
    for (auto const& stage : pipeline.stages)
        if (stage->name == QLatin1String("ColorOverlay"))
            overlay = stage;
    // Later lines dereference the overlay, so the test has to stop here when the display mode
    // built no such stage.
    ASSERT_TRUE(overlay);

    IntRect const area(0, 0, 8, 6);
    PixelOrganization organization(ColorModelRGB, 3, false);
    organization.SetColorSpace(1003);
    // The last argument is the sample size in bytes: 2 makes the sixteen-bit image that does not
    // count as a working image, 4 the float one used below.
    auto const sixteenBit = std::make_shared<BFImageBuffer>(organization, area, 2);
    RenderParameters p;
    p.params = &params;
    p.stageOutputArea = area;
    for (bool working : {false, true})
    {
        // In the first round there is no working image either, so the stage has nothing to show:
        // it makes no tasks and leaves the output null. In the second it makes tasks and sets an
        // output.
        pipeline.workingImage = working ? std::make_shared<BFImageBuffer>(organization, area, 4) : nullptr;
        p.currentInput = sixteenBit;
        // The parameters are shared by both rounds, so the output is emptied each time; the check
        // below then sees what this call set.
        p.currentOutput = nullptr;
        EXPECT_EQ(overlay->DivideIntoTasks(2, &p).empty(), !working) << working;
        EXPECT_EQ(p.currentOutput != nullptr, working) << working;
    }
}

TEST_F(LumivaneRenderPipelineTest, StagesOfLaterPartsAreStillLeftOut)
{
    // Entering a stage name there makes this test fail, whereas availableOnly would just shorten
    // the expected lists.
    EXPECT_EQ(LumivaneRenderPipeline::stagesNotYetAvailable(),
              QStringList());
}

TEST_F(LumivaneRenderPipelineTest, MaskAndLayerDisplaysNeverLoadFromTheCache)
{
    for (auto const& [mode, stored] : {std::pair<const char*, bool>{"LyMk", true}, {"BKpv", true},
                                       {"BKpp", false}, {"PVsm", false}})
    {
        StageListCase const c{mode, mode, 1, 4, 0, 0, -1, {}};
        LumivaneRenderPipeline pipeline(0);
        // Starting from the opposite value proves that BuildStages sets the flag in both
        // directions and does not merely leave it alone.
        pipeline.resultStored = !stored;
        pipeline.BuildStages(editFor(c), 0);
        EXPECT_EQ(pipeline.resultStored, stored) << mode;
    }
}

// Building twice on one pipeline must clear the earlier stages first. If the second call appended,
// the two-layer list of 19 stages would grow to 38.
TEST_F(LumivaneRenderPipelineTest, RebuildingReplacesTheList)
{
    StageListCase const c{"", "BKpp", 2, 4, 0, 0, -1, {}};
    LumivaneRenderPipeline pipeline(0);
    pipeline.BuildStages(editFor(c), 0);
    size_t const first = pipeline.stages.size();
    pipeline.BuildStages(editFor(c), 0);
    EXPECT_EQ(pipeline.stages.size(), first);
}

TEST(BlockSizeForMemoryTest, SideGrowsWithMemoryAndFactor)
{
    // The side follows the square root of the memory: from 8 to 32 GiB, four times as much, it
    // doubles from 3936 to 7872.
    EXPECT_EQ(blockSizeForMemory(2000, 900, 0.5, 0.1f, 0.75f, 8 * GiB), 3936);
    EXPECT_EQ(blockSizeForMemory(2000, 900, 0.5, 0.1f, 0.75f, 16 * GiB), 5568);
    EXPECT_EQ(blockSizeForMemory(2000, 900, 0.5, 0.1f, 0.75f, 32 * GiB), 7872);
    EXPECT_EQ(blockSizeForMemory(2000, 900, 0.0, 0.1f, 0.75f, 8 * GiB), 1920);
    EXPECT_EQ(blockSizeForMemory(2000, 900, 1.0, 0.1f, 0.75f, 64 * GiB), 14784);
    // Too little memory, down to none at all, ends at a lower bound of 512 and not at a zero or
    // tiny side.
    EXPECT_EQ(blockSizeForMemory(2000, 900, 0.0, 0.1f, 0.75f, GiB / 8), 512);
    EXPECT_EQ(blockSizeForMemory(2000, 900, 0.5, 0.1f, 0.75f, 0), 512);
    // The amount depends on the machine running the test, so nothing beyond a positive value can
    // be asked for.
    EXPECT_GT(physicalMemorySize(), 0u);
}

TEST(LumivaneRenderPipelineBlocksTest, BlocksTileTheAreaRowByRow)
{
    IntRect const area(0, 0, 1700, 1100);
    // The side divides the area rounding down, and the last column and row take the remainder:
    // 1700 / 512 gives 3 columns, the last 676 wide, and 1100 / 512 gives 2 rows, the last 588
    // high. A block can therefore be larger than the side asked for.
    std::vector<IntRect> const blocks = LumivaneRenderPipeline::DivideIntoBlocksOfSide(area, 512);
    ASSERT_EQ(blocks.size(), 6u);
    EXPECT_EQ(blocks[0], IntRect(0, 0, 512, 512));
    EXPECT_EQ(blocks[1], IntRect(512, 0, 1024, 512));
    EXPECT_EQ(blocks[5], IntRect(1024, 512, 1700, 1100));
    // Together with the corner blocks above, the sum of 1,870,000 pixels shows that the blocks
    // neither leave a gap nor overlap.
    long long covered = 0;
    for (IntRect const& block : blocks)
        covered += (long long)block.Width() * block.Height();
    EXPECT_EQ(covered, 1700LL * 1100);
    // Here the division gives zero in both directions, yet one block covering the area must come
    // back.
    EXPECT_EQ(LumivaneRenderPipeline::DivideIntoBlocksOfSide(IntRect(0, 0, 100, 50), 512).size(), 1u);
}

namespace {
// What FindCachedStartStage answers.
struct CachedStart
{
    // Index 0 is a real start, the unpack stage, so "none" has to be -1.
    int start = -1;
    std::shared_ptr<BFImageBuffer> image;
    std::vector<int> keep;
};

// A one-layer engine-4 edit built into a pipeline, with render parameters
// over it and a 10 x 10 area for every stage.
struct BuiltPipeline
{
    MediaParams params = editFor({"", "BKpp", 1, 4, 0, 0, -1, {}});
    LumivaneRenderPipeline pipeline{0};
    RenderParameters p;
    std::vector<IntRect> areas;

    BuiltPipeline()
    {
        pipeline.BuildStages(params, 0);
        p.params = &params;
        // One area for each stage, so this must follow BuildStages, when the number of stages is
        // known.
        areas.assign(pipeline.stages.size(), IntRect(0, 0, 10, 10));
    }
    // p.params points at this object's own params; a copy would keep pointing into the object it
    // was copied from.
    BuiltPipeline(const BuiltPipeline&) = delete;
    BuiltPipeline& operator=(const BuiltPipeline&) = delete;

    int maskStage() const
    {
        for (size_t i = 0; i < pipeline.stages.size(); ++i)
            if (pipeline.stages[i]->cacheName() == QLatin1String("MaskGen0"))
                return int(i);
        return -1;
    }

    // Takes the answer by value, so a caller can pass in stale contents and see whether the lookup
    // overwrites them.
    CachedStart findStart(ActiveItemRenderCacheInterface& cache, CachedStart found = {})
    {
        pipeline.FindCachedStartStage(cache, p, areas, found.start, found.image, found.keep);
        return found;
    }
};
}  // namespace

TEST_F(LumivaneRenderPipelineTest, CachedStartNeedsAnActiveItem)
{
    BuiltPipeline built;
    ActiveItemRenderCacheInterface unbound;
    auto image = std::make_shared<BFImageBuffer>(PixelOrganization(), IntRect(0, 0, 1, 1), 4);
    // The start, image and keep list go in filled, so the lookup has to clear all three when the
    // cache has no active item; leaving them untouched would fail.
    CachedStart const found = built.findStart(unbound, {5, image, {1, 2}});
    EXPECT_EQ(found.start, -1);
    EXPECT_FALSE(found.image);
    EXPECT_TRUE(found.keep.empty());
}

TEST_F(LumivaneRenderPipelineTest, CachedUnpackedImageIsTheStart)
{
    BuiltPipeline built;
    built.p.inputImage = makeTestImage(IntRect(0, 0, 10, 10), 1, 1000);
    MemoryRenderCache cache;
    // The white-balance stage follows and linearises: unpacked into linear ProPhoto.
    auto unpacked = makeTestImage(IntRect(0, 0, 10, 10), 4, 1103);
    built.pipeline.stages[0]->StoreInCache(cache, built.p, unpacked);
    // False is the state BuildStages leaves for the "BKpp" display; the lookup is meant to run
    // from there and not from whatever storing left behind.
    built.pipeline.resultStored = false;

    // The stages run from Unpack0 at 0 to Pack99 at 10 with MaskGen0 at 8, so the keep list reads
    // 0, 8.
    CachedStart const found = built.findStart(cache);
    EXPECT_EQ(found.start, 0);
    EXPECT_EQ(found.image, unpacked);
    // The layer's mask is kept beside the start.
    EXPECT_EQ(found.keep, (std::vector<int>{0, built.maskStage()}));
}

TEST_F(LumivaneRenderPipelineTest, LayerResultsNeedTheirBaseImageToStartFrom)
{
    BuiltPipeline built;
    LumivaneRenderPipeline& pipeline = built.pipeline;
    built.p.inputImage = makeTestImage(IntRect(0, 0, 10, 10), 1, 1000);
    MemoryRenderCache cache;
    // Every cacheable stage before the pack stage holds a result.
    int lastCached = -1;
    // Stops at the first stage that may not be cached, so the stored results form an unbroken run
    // from stage 0. The pack stage at the end is left out by the bound.
    for (size_t i = 0; i + 1 < pipeline.stages.size(); ++i)
    {
        if (!pipeline.stages[i]->cacheable)
            break;
        pipeline.stages[i]->StoreInCache(cache, built.p, makeTestImage(IntRect(0, 0, 10, 10), 4, 1103));
        lastCached = int(i);
        pipeline.resultStored = false;
    }
    // The base image is stage 1. Unless something after it was stored, the two lookups below could
    // not tell a start inside the layer from one at its base.
    ASSERT_GT(lastCached, 1);

    // With the base of layer 0 cached the run starts after the last cached stage of the layer.
    EXPECT_EQ(built.findStart(cache).start, lastCached);

    // Without it only the unpacked image counts.
    ASSERT_EQ(pipeline.stages[1]->name, QStringLiteral("GenerateBaseLayer"));
    // erase returns the entry after the removed one, so the iterator is advanced by either branch
    // and never used after its entry is gone.
    for (auto it = cache.entries.begin(); it != cache.entries.end();)
        it = it.key().contains(QLatin1String("GenerateBaseLayer")) ? cache.entries.erase(it) : std::next(it);
    CachedStart const found = built.findStart(cache);
    EXPECT_EQ(found.start, 0);
    // front and back of an empty vector are undefined, hence the assertion before they are read.
    ASSERT_FALSE(found.keep.empty());
    // The spot stage of an edit without spots answers from the cache without
    // an entry, so the layer's results are kept up to it.
    int answered = lastCached;
    for (size_t i = 0; i < pipeline.stages.size(); ++i)
        if (pipeline.stages[i]->cacheName() == QLatin1String("SpotFix0"))
            answered = std::max(answered, int(i));
    EXPECT_EQ(found.keep.front(), answered);
    EXPECT_EQ(found.keep.back(), built.maskStage());
    EXPECT_NE(std::find(found.keep.begin(), found.keep.end(), 0), found.keep.end());
}

TEST_F(LumivaneRenderPipelineTest, SeedIsTheCallersOutsidePluginMode)
{
    // Outside plugin mode the constructor takes the caller's seed as it is.
    EXPECT_EQ(LumivaneRenderPipeline(17).randomSeed, 17);
    FakeFilterHost host;
    host.mode = FilterHost::PluginServer;
    FilterHost::install(&host);
    int const seed = LumivaneRenderPipeline(17).randomSeed;
    // The host is a local object, so it is taken out again before the checks and before it goes
    // out of scope; other tests then run without it.
    FilterHost::install(nullptr);
    EXPECT_GE(seed, 0);
    // In plugin mode the seed lies within the number of milliseconds in a day, 0 to 86,399,999,
    // whatever the caller passed.
    EXPECT_LT(seed, 24 * 3600 * 1000);
}

TEST_F(LumivaneRenderPipelineTest, GrainSeedFollowsGrainSettingsLayerAndRenderSeed)
{
    MediaParams params;
    params.appendLayer();
    params.setCurrentLayer(0);
    LumivaneRenderPipeline pipeline(5);
    // Defaults: size 1.0, format "fiF1", push 0, roughness 50, colour 20, automatic size.
    int const expected = 10000 + fourCharCode("fiF1") + 70 + 1 + 5;
    // The sum consists of 10000 for the size, the format code, 70 for roughness 50 plus colour 20,
    // 1 for the automatic size and 5 for the pipeline's seed; push and layer 0 add nothing.
    EXPECT_EQ(pipeline.grainSeed(params), expected);
    params.setCurrentLayer(1);
    EXPECT_EQ(pipeline.grainSeed(params), expected + 1);
    params.setValue(1, fourCharCode("CGgo"), 60);
    // One for layer 1 and ten for the setting going from 50 to 60.
    EXPECT_EQ(pipeline.grainSeed(params), expected + 11);
}

// The area a full-edit render starts from: the whole image at the size its
// crop needs, from the first visible layer holding a crop transform.
TEST(LumivaneRenderPipelineTransformTest, OutputAreaFollowsTheFirstVisibleCrop)
{
    // The full image below is 6000 x 4000. A crop brought to 3000 x 2000 needs it at twice the
    // size, so 300 x 200 becomes 600 x 400.
    TransformParameters cropped;
    cropped.setAdjustedSize(1, QSize(3000, 2000));
    TransformParameters previewOnly;
    // Copying the crop size first leaves the preview flag as the one difference from the "a crop"
    // row.
    previewOnly.copyFrom(cropped);
    previewOnly.setPreviewOnly(true);
    TransformParameters keystone;
    keystone.setVerticalKeystone(1, 0.2);
    // 6000 / 1500 is 4, so this crop would ask for 1200 x 800. The different factor shows which of
    // two layers was used.
    TransformParameters quarter;
    quarter.setAdjustedSize(1, QSize(1500, 1000));
    const IntRect area(0, 0, 300, 200);
    const IntRect twice(0, 0, 600, 400);
    const struct {
        const char* what;
        QStringList layers; // one "CrTx" text a layer; a null text: none
        QList<bool> visible;
        IntRect expected;
    } cases[] = {
        {"no transform", {QString()}, {true}, area},
        {"a crop", {cropped.toJsonString()}, {true}, twice},
        {"a hidden crop", {cropped.toJsonString()}, {false}, area},
        {"preview only", {previewOnly.toJsonString()}, {true}, area},
        {"no crop size", {keystone.toJsonString()}, {true}, area},
        {"empty text", {QStringLiteral("")}, {true}, area},
        {"text that does not read", {QStringLiteral("None")}, {true}, area},
        {"the first visible one", {cropped.toJsonString(), quarter.toJsonString()}, {false, true},
         IntRect(0, 0, 1200, 800)},
        {"the first of two", {cropped.toJsonString(), quarter.toJsonString()}, {true, true}, twice},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MediaParams params;
        while (params.layerCount() < c.layers.size())
            params.appendLayer();
        for (int i = 0; i < c.layers.size(); ++i) {
            if (!c.layers[i].isNull())
                params.setValue(i, EditKey::Transform, c.layers[i]);
            params.setValue(i, EditKey::LayerVisible, c.visible[i]);
        }
        EXPECT_EQ(LumivaneRenderPipeline::transformedOutputArea(params, area, QSize(6000, 4000), 1), c.expected);
    }
}
