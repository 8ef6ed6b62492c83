/*
 * Runs a LumivaneRenderStage by itself on a computed float scene and checks the pixels it gives. A
 * test writes settings into the shared setup.edit by four-letter code, render passes them with a
 * new scene through Process, and expectSameForAnyTiles demands identical pixels however the work
 * is split. Settings stay in the edit until the test ends, so a later render in the same test
 * builds on the earlier ones. Tests that change process-wide state, such as the grain permission,
 * the overlay reader or the LUT folders, put it back before they finish.
 */
#include "LumivaneRenderStage.h"

#include "AbortTester.h"
#include "ActiveItemRenderCacheInterface.h"
#include "CreativeTestImages.h"
#include "CubeLUT.h"
#include "FourCharCode.h"
#include "MediaCacheRequest.h"
#include "MediaParams.h"
#include "ProgressAbortDelegate.h"
#include "TestOverlayLoader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace creativetest;

namespace {

// The film stage run on its own over a float ProPhoto image, with any
// number of tiles.
class LumivaneRenderStageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setup.setArea(kImage);
        setup.edit.displayParams().setGrain(true);
    }
    // The array reference accepts exactly four characters and the terminator, so a code of the
    // wrong length does not compile.
    void set(const char (&code)[5], QVariant const& value) { setup.edit.setValue(fourCharCode(code), value); }

    // Each pixel depends on its absolute position alone, so scene(kOutput) equals the matching
    // part of scene(kImage). Several tests rely on this to compare a cropped result with its
    // input.
    static BFImageBufferPtr scene(IntRect const& area)
    {
        PixelOrganization org(ColorModelRGB, 3, true);
        org.SetColorSpace(1003);
        auto image = std::make_shared<BFImageBuffer>(org, area, 4);
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
            {
                // Stays within 0 to 1. At (10, 20) the sum is 210, which leaves 18 of 64, so red
                // is 18/63 or about 0.286, green 0.6 and blue about 0.714.
                float const v = float((x * 11 + y * 5) % 64) / 63.0f;
                setPixel(*image, x, y, v, 0.3f + 0.6f * float(x % 7) / 6.0f, 1.0f - v);
                // Every ninth column is neutral, so the scene also holds pixels without any hue.
                if (x % 9 == 0)
                    setPixel(*image, x, y, v, v, v);
                at(*image, x, y, 3) = 1.0f;
            }
        return image;
    }

    // The stage's result, or empty when it failed.
    BFImageBufferPtr render(int tasks, IntRect const& output = kOutput, BFResult* result = nullptr)
    {
        // A new stage for each call keeps pictures read by an earlier render out of this one;
        // tests about what a stage remembers build their own and call Process directly.
        LumivaneRenderStage stage(nullptr, 0);
        RenderParameters& p = setup.parameters;
        p.taskCount = tasks;
        p.currentInput = scene(kImage);
        // The parameters outlive the call, so the output of the render before must go, or it could
        // be taken for this one's.
        p.currentOutput.reset();
        p.stageOutputArea = output;
        ActiveItemRenderCacheInterface cache;
        BFResult const r = stage.Process(p, nullptr, cache);
        if (result)
            *result = r;
        if (r.code != BFResult::kSuccess)
            return nullptr;
        // A look that changes nothing leaves the output empty and hands the input on. The image
        // returned then covers kImage, not just the requested area.
        return p.currentOutput ? p.currentOutput : p.currentInput;
    }

    // 1, 4 and 9 tiles give the same pixels, bit for bit.
    void expectSameForAnyTiles()
    {
        // The single-tile render is the reference. A failed ASSERT in this helper leaves the
        // helper but not the test that called it.
        auto const one = render(1);
        ASSERT_TRUE(one);
        // firstDifference gives -1 for equal images. Without this check a look that did nothing
        // would pass for every number of tiles. Three channels are compared here, and four between
        // the tile counts, to include alpha.
        EXPECT_NE(firstDifference(*one, *scene(kOutput), 3), -1) << "the look changed nothing";
        for (int tasks : {4, 9})
        {
            auto const many = render(tasks);
            ASSERT_TRUE(many) << tasks;
            EXPECT_EQ(firstDifference(*one, *many, 4), -1) << tasks << " tiles";
        }
    }

    // The output lies 6 pixels inside the image at the left and right and 5 at the top and bottom,
    // which gives blurs real neighbours to read.
    static constexpr IntRect kImage{0, 0, 72, 54};
    static constexpr IntRect kOutput{6, 5, 66, 49};
    RenderSetup setup;
};

// Before C++17 a static constexpr member bound to a reference, as by EXPECT_EQ or the default
// argument of render, needs this definition outside the class. Later standards accept it as a
// repetition.
constexpr IntRect LumivaneRenderStageTest::kImage;
constexpr IntRect LumivaneRenderStageTest::kOutput;

TEST_F(LumivaneRenderStageTest, NeutralLookHandsTheInputOn)
{
    LumivaneRenderStage stage(nullptr, 0);
    RenderParameters& p = setup.parameters;
    p.currentInput = scene(kImage);
    p.stageOutputArea = kOutput;
    ActiveItemRenderCacheInterface cache;
    // With nothing set, Process still reports success; the empty output is what tells the caller
    // to go on with the input, and the cost of zero matches that.
    EXPECT_EQ(stage.Process(p, nullptr, cache).code, BFResult::kSuccess);
    EXPECT_FALSE(p.currentOutput);
    EXPECT_EQ(stage.RelativeCost(p), 0.0);
}

TEST_F(LumivaneRenderStageTest, ColourGrainAndStripsAnyTiles)
{
    set("CGst", 120.0);
    set("CGgc", 60);
    set("CFs1", true);
    set("CFs2", true);
    set("CFs3", true);
    set("CGcs", fourCharCode("CGsu"));
    expectSameForAnyTiles();
}

TEST_F(LumivaneRenderStageTest, ColourMixerAloneAndAfterTheFilterAnyTiles)
{
    set("CHSo", 60);
    set("CSbb", -70);
    set("CLug", 40);
    set("CShi", 30);
    // The first pass has the mixer alone. The setting added next joins the four above, so the
    // second pass runs the mixer behind the filter.
    expectSameForAnyTiles();
    set("CFfd", 35);
    expectSameForAnyTiles();
}

TEST_F(LumivaneRenderStageTest, GrainAloneNeverWritesTheInput)
{
    // Without a margin the input covers the output exactly; it may be a
    // cached result, so the last pass must write an image of its own.
    set("CGst", 100.0);
    LumivaneRenderStage stage(nullptr, 0);
    RenderParameters& p = setup.parameters;
    p.taskCount = 3;
    p.currentInput = scene(kOutput);
    p.stageOutputArea = kOutput;
    ActiveItemRenderCacheInterface cache;
    ASSERT_EQ(stage.Process(p, nullptr, cache).code, BFResult::kSuccess);
    ASSERT_TRUE(p.currentOutput);
    // The input is compared with a freshly computed scene, alpha included, to show that no pass
    // wrote into it.
    EXPECT_EQ(firstDifference(*p.currentInput, *scene(kOutput), 4), -1);
    EXPECT_NE(firstDifference(*p.currentOutput, *scene(kOutput), 3), -1);
}

// "Disable Grain" takes grain off the screen only: a render that leaves the
// program keeps the grain its edit holds.
TEST_F(LumivaneRenderStageTest, DisabledGrainLeavesTheScreenButNotWhatGoesOut)
{
    set("CGst", 100.0);
    // The permission counts for the preview and the thumbnail, which stay on screen. The final
    // rendering and the render of all layers ignore it and keep their grain.
    const struct {
        int kind;
        bool allowed;
        bool grain;
    } cases[] = {
        { MediaCacheRequest::FullResPreview, true, true },
        { MediaCacheRequest::FullResPreview, false, false },
        { MediaCacheRequest::BatchThumbnail, false, false },
        { MediaCacheRequest::FinalRendering, false, true },
        { MediaCacheRequest::RenderAllLayers, false, true },
    };
    for (const auto& c : cases) {
        // A static setting of the whole process, not of this edit, which is why it is reset after
        // the loop.
        DisplayParams::setGrainAllowed(c.allowed);
        setup.parameters.kind = c.kind;
        EXPECT_EQ(LumivaneRenderStage::IsGrainActive(setup.parameters), c.grain)
            << MediaCacheRequest::kindName(c.kind).toStdString() << " allowed " << c.allowed;
    }
    // The checks in the loop are EXPECTs, so a failing case still reaches this line and later
    // tests get their grain.
    DisplayParams::setGrainAllowed(true);
}

TEST_F(LumivaneRenderStageTest, ToneCurveSplitToningAndPushAnyTiles)
{
    set("BWpu", 1.5);
    set("CEre", QStringLiteral("RedCurve: 3 0 0 0 0 0 0 0.5 0.6 1 1"));
    set("BW1s", 60);
    set("BW2s", 40);
    expectSameForAnyTiles();
}

TEST_F(LumivaneRenderStageTest, InfraredAndFocusAnyTiles)
{
    set("IRen", true);
    set("IRco", 80);
    set("IRho", 60);
    set("IRhg", 30.0);
    set("FOen", true);
    set("CFbo", 70);
    set("CFbr", 20.0);
    set("CFsa", 40.0);
    expectSameForAnyTiles();
}

TEST_F(LumivaneRenderStageTest, BlackAndWhiteAnyTiles)
{
    set("FiMO", fourCharCode("e4bw"));
    set("CGst", 90.0);
    set("FOen", true);
    set("CFbo", 60);
    set("CFsa", 30.0);
    set("BW1s", 50);
    expectSameForAnyTiles();
    // The result covers the output area even though the input was larger, so the margin read by
    // the blurs is not passed on.
    auto const image = render(3);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->area, kOutput);
}

TEST_F(LumivaneRenderStageTest, PlainBlackAndWhiteIsGreyInAllThreeChannels)
{
    set("FiMO", fourCharCode("e4bw"));
    auto const image = render(2);
    ASSERT_TRUE(image);
    for (int y = kOutput.top; y < kOutput.bottom; y += 7)
        for (int x = kOutput.left; x < kOutput.right; x += 5)
        {
            // The three channels are compared exactly, not within a tolerance: the gray has to be
            // one value written three times.
            EXPECT_EQ(at(*image, x, y, 0), at(*image, x, y, 1));
            EXPECT_EQ(at(*image, x, y, 0), at(*image, x, y, 2));
            EXPECT_EQ(at(*image, x, y, 3), 1.0f);
        }
}

// Colour film is only its own code: every other film mode, text included,
// renders black and white, and only the two codes make main tasks.
TEST_F(LumivaneRenderStageTest, EveryFilmModeButColourFilmIsBlackAndWhite)
{
    struct Case
    {
        const char* what;
        QVariant mode;
        bool blackAndWhite;
        // Separate from blackAndWhite because the two part ways: an unknown code renders gray, yet
        // DivideIntoTasks returns no tasks for it.
        bool mainTasks;
    };
    Case const cases[] = {
        {"e4bw", fourCharCode("e4bw"), true, true},
        {"e4cf", fourCharCode("e4cf"), false, true},
        {"unknown code", fourCharCode("xxxx"), true, false},
        {"text", QStringLiteral("film"), true, false},
    };
    for (Case const& c : cases)
    {
        setup.edit.setValue(fourCharCode("FiMO"), c.mode);
        auto const image = render(2);
        ASSERT_TRUE(image) << c.what;
        // Stays true only while every sampled pixel is gray, so a single coloured sample marks the
        // mode as colour.
        bool grey = true;
        for (int y = kOutput.top; y < kOutput.bottom; y += 7)
            for (int x = kOutput.left; x < kOutput.right; x += 5)
                grey = grey && at(*image, x, y, 0) == at(*image, x, y, 1) && at(*image, x, y, 0) == at(*image, x, y, 2);
        EXPECT_EQ(grey, c.blackAndWhite) << c.what;

        LumivaneRenderStage stage(nullptr, 0);
        // DivideIntoTasks is called directly here, without Process before it, so the test supplies
        // an output image itself.
        setup.parameters.currentOutput = scene(kOutput);
        // A cost of 2.0 marks black and white, for an unknown code and for text as well as for
        // "e4bw".
        EXPECT_EQ(stage.RelativeCost(setup.parameters) == 2.0, c.blackAndWhite) << c.what;
        EXPECT_EQ(!stage.DivideIntoTasks(4, &setup.parameters).empty(), c.mainTasks) << c.what;
    }
}

TEST_F(LumivaneRenderStageTest, DamagedSlidersStillRenderNumbers)
{
    set("CGst", 1e12);
    set("GrMi", 0.0);
    set("GrHi", 0.0);
    set("CGsr", std::nan(""));
    set("CFbr", 1e9);
    set("CFbo", 400);
    set("FOen", true);
    set("BWpu", -7.0);
    set("IRen", true);
    set("IRco", 300);
    set("IRho", 100);
    set("IRhg", -50.0);
    auto const image = render(4);
    ASSERT_TRUE(image);
    // Each pixel and channel is looked at, not a sample, since a single NaN may sit anywhere. The
    // values merely have to be finite; their range is not checked.
    for (int y = kOutput.top; y < kOutput.bottom; ++y)
        for (int x = kOutput.left; x < kOutput.right; ++x)
            for (int c = 0; c < 4; ++c)
                ASSERT_TRUE(std::isfinite(at(*image, x, y, c))) << x << "," << y << "," << c;
}

TEST_F(LumivaneRenderStageTest, TheVignetteRendersAnyTiles)
{
    set("VGen", true);
    set("EXva", 40);
    expectSameForAnyTiles();
    set("FiMO", fourCharCode("e4bw"));
    // The vignette settings are still in the edit, so this repeats the check on the
    // black-and-white path.
    expectSameForAnyTiles();
}

TEST_F(LumivaneRenderStageTest, OverlayLayersGoOnTexturesFirstThenBorders)
{
    // Every texture file reads as a flat mid grey.
    TestOverlayLoader loader([](int, int) { return uint16_t(16384); });
    set("TLpr", 0);
    set("TLLy", TestOverlayLoader::layerText(0));
    for (int mode : {fourCharCode("e4cf"), fourCharCode("e4bw")})
    {
        set("FiMO", mode);
        // Both film modes must end at the same gray, because an opaque normal blend leaves nothing
        // of the film's own result.
        auto const image = render(4);
        ASSERT_TRUE(image) << mode;
        // A normal blend at full opacity puts the layer's grey everywhere.
        for (int y = kOutput.top; y < kOutput.bottom; ++y)
            for (int x = kOutput.left; x < kOutput.right; ++x)
            {
                // The loader's 16384 against a maximum of 32768 is 0.5, which a float holds
                // exactly, so equality can be asked for.
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(at(*image, x, y, c), 0.5f) << mode << " " << x << "," << y << "," << c;
                ASSERT_EQ(at(*image, x, y, 3), 1.0f);
            }
    }

    // Half the texture opacity, then the border multiplies by the grey.
    set("FiMO", fourCharCode("e4cf"));
    set("TLop", 50);
    set("TBLy", TestOverlayLoader::layerText(1));
    auto const image = render(1);
    ASSERT_TRUE(image);
    auto const input = scene(kImage);
    for (int y = kOutput.top; y < kOutput.bottom; ++y)
        for (int x = kOutput.left; x < kOutput.right; ++x)
            for (int c = 0; c < 3; ++c)
            {
                float const d = at(*input, x, y, c);
                // The texture moves a sample halfway towards 0.5 and the border then halves it.
                // For d = 0.8 that is 0.65 and then 0.325; in the other order it would be 0.4 and
                // then 0.45.
                ASSERT_NEAR(at(*image, x, y, c), (d + (0.5f - d) * 0.5f) * 0.5f, 1e-6f) << x << "," << y << "," << c;
            }
    set("TXen", false);
    // The texture and border texts are both still set, so this shows that the one switch silences
    // the two together.
    auto const off = render(1);
    ASSERT_TRUE(off);
    // "Enable Texture" off lays nothing on.
    for (int y = kOutput.top; y < kOutput.bottom; ++y)
        for (int x = kOutput.left; x < kOutput.right; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(at(*off, x, y, c), at(*input, x, y, c)) << x << "," << y << "," << c;
}

TEST_F(LumivaneRenderStageTest, ProtectedCentreOfTheTexturesAnyTiles)
{
    // The pattern runs from 0 to 32768 and changes with each pixel, so a tile reading its texture
    // at the wrong offset would show up. A flat gray could not reveal that.
    TestOverlayLoader loader([](int x, int y) { return uint16_t((x * 397 + y * 211) % 32769); });
    set("TLLy", TestOverlayLoader::layerText(3));
    set("TDLy", TestOverlayLoader::layerText(0));
    set("TLpr", 60);
    set("TLcp", QStringLiteral("0.3 0.6"));
    set("CGst", 80.0);
    for (int mode : {fourCharCode("e4cf"), fourCharCode("e4bw")})
    {
        set("FiMO", mode);
        expectSameForAnyTiles();
    }
    set("FiMO", fourCharCode("e4cf"));
    set("CGst", 0.0);
    // The grain is set back to zero first, since it would alter the centre pixel that is compared
    // exactly below.
    auto const image = render(9);
    ASSERT_TRUE(image);
    // From a protection of one half up, the centre (22, 32) keeps its pixel.
    auto const input = scene(kImage);
    for (int c = 0; c < 3; ++c)
    {
        // The centre "0.3 0.6" is a fraction of the 72 x 54 image: 21.6 and 32.4 round to (22,
        // 32). The corner (6, 5) of the output lies far enough away to take the textures.
        EXPECT_EQ(at(*image, 22, 32, c), at(*input, 22, 32, c)) << c;
        EXPECT_NE(at(*image, 6, 5, c), at(*input, 6, 5, c)) << c;
    }
}

TEST_F(LumivaneRenderStageTest, PicturesOfUnchangedLayersAreReadOnce)
{
    TestOverlayLoader loader([](int, int) { return uint16_t(16384); });
    set("TLLy", TestOverlayLoader::layerText(0));
    // One stage serves all three runs, because what was read is remembered from one Process call
    // to the next.
    LumivaneRenderStage stage(nullptr, 0);
    RenderParameters& p = setup.parameters;
    p.taskCount = 2;
    p.stageOutputArea = kOutput;
    ActiveItemRenderCacheInterface cache;
    // Each run gets a new input and an empty output, so the runs differ in nothing but the layer
    // text.
    auto process = [&] {
        p.currentInput = scene(kImage);
        p.currentOutput.reset();
        return stage.Process(p, nullptr, cache).code;
    };
    ASSERT_EQ(process(), BFResult::kSuccess);
    ASSERT_EQ(process(), BFResult::kSuccess);
    // Two renders, one reading: the second found the layer's text unchanged.
    EXPECT_EQ(loader.reads, 1);
    // A layer whose text changed (here its flip) is read anew.
    set("TLLy", TestOverlayLoader::layerText(0).replace(QStringLiteral("*^*0*^*1*^*0*^*0*^*0*^*0*^*0"),
                                                        QStringLiteral("*^*1*^*1*^*0*^*0*^*0*^*0*^*0")));
    ASSERT_EQ(process(), BFResult::kSuccess);
    EXPECT_EQ(loader.reads, 2);
}

TEST_F(LumivaneRenderStageTest, AReadingCalledOffByTheRenderIsReadAgainNextTime)
{
    // Stands in for a user calling off the render; the test flips the flag between the two runs.
    struct Switch : AbortTester
    {
        bool AbortRequested() override { return on; }
        bool on = false;
    } calledOff;
    // Counts the readings refused because of the abort. It is declared before restore, so it still
    // exists when restore's destructor replaces the reader that refers to it.
    int offered = 0;
    // Puts the process's reader back afterwards.
    TestOverlayLoader const restore([](int, int) { return uint16_t(0); });
    // Reads a flat grey unless the render is called off, as the media
    // cache's reader gives nothing then.
    LayerComposition::setDefaultLoader([&offered](QString const&, int, int width, int height, int, bool, float,
                                                  float, bool, float, float, BFImageBufferPtr& out,
                                                  std::shared_ptr<ProgressAbortDelegate> const& abort, bool) {
        // The delegate may be null, in which case the picture is read. A refused reading returns 0
        // and leaves out untouched.
        if (abort && abort->AbortRequested())
        {
            ++offered;
            return 0;
        }
        out = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false), IntRect(0, 0, width, height), 2);
        // Sets the scale of the sixteen-bit samples, so that 16384 counts as 0.5.
        out->maxValue = 32768;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c)
                    *TypedSample<uint16_t>(*out, x, y, c) = 16384;
        return 1;
    });
    set("TLpr", 0);
    set("TLLy", TestOverlayLoader::layerText(0));
    LumivaneRenderStage stage(nullptr, 0);
    RenderParameters& p = setup.parameters;
    p.abortTester = &calledOff;
    p.taskCount = 2;
    p.stageOutputArea = kOutput;
    ActiveItemRenderCacheInterface cache;
    auto process = [&] {
        p.currentInput = scene(kImage);
        p.currentOutput.reset();
        return stage.Process(p, nullptr, cache).code;
    };
    calledOff.on = true;
    EXPECT_THROW(process(), RenderAbortException);
    // Shows that the render got as far as the reader and was refused there, not stopped before it.
    EXPECT_EQ(offered, 1);
    calledOff.on = false;
    // The same stage is used again, so an abandoned reading must not be remembered as done; if it
    // were, the texture would be missing and the pixels below would not be 0.5.
    ASSERT_EQ(process(), BFResult::kSuccess);
    BFImageBufferPtr const image = p.currentOutput ? p.currentOutput : p.currentInput;
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(at(*image, 20, 20, c), 0.5f) << c;
}

TEST_F(LumivaneRenderStageTest, LutAloneIsAppliedToACopyOfTheInput)
{
    QTemporaryDir dir;
    // The LUT is given to the stage by file name alone and looked up in the LUTs folder below the
    // product folder, so that folder has to exist here.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("LUTs")));
    QFile file(dir.path() + QStringLiteral("/LUTs/invert.cube"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A two-point lattice that inverts every channel, red fastest.
    file.write("LUT_3D_SIZE 2\n");
    // Red is the innermost loop, as the .cube format orders its entries: the first line written is
    // "1 1 1" for black and the second "0 1 1" for pure red.
    for (int b = 0; b < 2; ++b)
        for (int g = 0; g < 2; ++g)
            for (int r = 0; r < 2; ++r)
                file.write(QStringLiteral("%1 %2 %3\n").arg(1 - r).arg(1 - g).arg(1 - b).toLatin1());
    // Closing writes out what is still buffered; the LUT is read from disk afterwards.
    file.close();
    CubeLUT::setProductFolders(dir.path(), QString());
    // Drops LUTs already held by name, so the names below are looked up in the new folder.
    CubeLUT::clearNamedLuts();
    set("LUen", true);
    set("LutI", 100);

    set("LutF", QStringLiteral("missing.cube"));
    auto const missing = render(3);
    ASSERT_TRUE(missing);
    // A LUT that cannot be found does not fail the render; the picture comes out unchanged, alpha
    // included.
    EXPECT_EQ(firstDifference(*missing, *scene(kOutput), 4), -1);

    set("LutF", QStringLiteral("invert.cube"));
    auto const inverted = render(3);
    ASSERT_TRUE(inverted);
    auto const input = scene(kImage);
    for (int x : {10, 30, 50})
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(at(*inverted, x, 20, c), 1.0f - at(*input, x, 20, c), 1e-5f) << x << " " << c;

    // Black and white applies it to the gray.
    set("FiMO", fourCharCode("e4bw"));
    set("LutF", QStringLiteral("missing.cube"));
    // The render with the missing LUT serves as the plain gray to invert, so both images go
    // through the same black-and-white conversion.
    auto const gray = render(2);
    set("LutF", QStringLiteral("invert.cube"));
    auto const invertedGray = render(2);
    ASSERT_TRUE(gray && invertedGray);
    for (int x : {10, 30, 50})
        EXPECT_NEAR(at(*invertedGray, x, 20, 1), 1.0f - at(*gray, x, 20, 1), 1e-5f) << x;
    // The folder is deleted when dir goes out of scope, so neither its path nor the LUT read from
    // it may stay behind for other tests.
    CubeLUT::setProductFolders(QString(), QString());
    CubeLUT::clearNamedLuts();
}

TEST_F(LumivaneRenderStageTest, InputAreaGrowsByTheBlurTaps)
{
    LumivaneRenderStage stage(nullptr, 0);
    Vector2<int> size;
    IntRect input;
    stage.RequiredInputArea(kOutput, kOutput, setup.parameters, size, input);
    // Without a blur the stage needs no margin, and the input area equals the output area.
    EXPECT_EQ(input, kOutput);
    set("IRho", 50);
    stage.RequiredInputArea(kOutput, kOutput, setup.parameters, size, input);
    // With the blur on, the left edge lies between -34 and 6, both excluded: there is a margin,
    // and it is narrower than 40 pixels. The last check asks for the same margin on the right.
    EXPECT_GT(input.left, kOutput.left - 40);
    EXPECT_LT(input.left, kOutput.left);
    EXPECT_EQ(input.right - kOutput.right, kOutput.left - input.left);
}

}  // namespace
