/*
 * Renders synthetic images through BlurRenderStage and checks its pixels, the input area it asks
 * for and its cost. Most cases go through StageRun, which fills the render parameters by hand and
 * calls the stage directly. The last test sends complete edits through the whole pipeline instead.
 * Settings are given by four-letter keys, with focus regions written as a string of numbers. Two
 * further tests cover the division into blur squares and the turning of regions along with the
 * image.
 */
#include "BlurRenderStage.h"

#include "ActiveItemRenderCacheInterface.h"
#include "BFImageBuffer.h"
#include "ColorManager.h"
#include "DummyAbortTester.h"
#include "EditParameterKeys.h"
#include "FourCharCode.h"
#include "FullEditTestSupport.h"
#include "LumivaneRenderPipeline.h"
#include "MediaParams.h"
#include "MultipleRegions.h"
#include "OrientationEdits.h"
#include "OrientationTransforms.h"
#include "PipelineRunRequest.h"
#include "RadialRegion.h"
#include "RenderParameters.h"
#include "RunPipelineInBlocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

namespace {

// The parameter is an array of exactly five chars, four letters and the terminator, so a literal
// of another length does not compile.
int key(const char (&code)[5])
{
    return fourCharCode(code);
}

// Calls value for the alpha channel too, as the channel after the colours. Integer samples expect
// values from 0 to 1, while float samples are stored unscaled.
std::shared_ptr<BFImageBuffer> image(const IntRect& area, int colorSpace, int bytes, bool alpha,
                                     float (*value)(int x, int y, int c))
{
    PixelOrganization org(ColorModelRGB, 3, alpha);
    org.SetColorSpace(colorSpace);
    auto buffer = std::make_shared<BFImageBuffer>(org, area, bytes);
    // Full scale is 32768 for 16-bit samples, not 65535; adding 0.5 before the cast rounds to the
    // nearest code.
    const float maximum = bytes == 1 ? 255.0f : 32768.0f;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < org.totalChannels; ++c) {
                const float v = value(x, y, c);
                if (bytes == 4)
                    *TypedSample<float>(*buffer, x, y, c) = v;
                else if (bytes == 2)
                    *TypedSample<uint16_t>(*buffer, x, y, c) = uint16_t(v * maximum + 0.5f);
                else
                    *TypedSample<uint8_t>(*buffer, x, y, c) = uint8_t(v * maximum + 0.5f);
            }
    return buffer;
}

float pattern(int x, int y, int c)
{
    return 0.1f + 0.8f * float((x * 7 + y * 13 + c * 29) % 37) / 36.0f;
}

// Owns everything the parameters point to. Since these pointers lead to members of the same
// object, a StageRun has to stay where it was built and outlive the call to process.
struct StageRun
{
    MediaParams params;
    DummyAbortTester abort;
    RenderParameters parameters;
    ActiveItemRenderCacheInterface cache;
    BlurRenderStage stage{nullptr, 0};

    StageRun(const MediaParams& edit, const IntRect& imageArea, std::shared_ptr<BFImageBuffer> input,
             const IntRect& output, int tasks = 4)
        : params(edit)
    {
        // Points to the copy held here, so the caller's edit may change or go away after
        // construction.
        parameters.params = &params;
        parameters.abortTester = &abort;
        // Both areas are the same and the scale is 1: the image is neither turned, cropped nor
        // reduced, and radii are in its own pixels.
        parameters.orientedArea = imageArea;
        parameters.fullSourceArea = imageArea;
        parameters.currentInput = std::move(input);
        // Must read currentInput, because the input argument was emptied by the move just before.
        parameters.inputImage = parameters.currentInput;
        parameters.stageOutputArea = output;
        parameters.taskCount = tasks;
        parameters.inverseScale = 1.0;
    }
    BFResult process() { return stage.Process(parameters, nullptr, cache); }
};

// The region string "0" is an empty list. Leaving the key out would bring in the default radial
// focus area, whereas with an empty list the whole image is out of focus.
MediaParams blurEdit(int amount)
{
    MediaParams edit;
    edit.setValue(key("BKmb"), amount);
    edit.setValue(key("BKre"), QStringLiteral("0"));
    return edit;
}

class BlurRenderStageTest : public FullEditTest
{
};

const IntRect kImage(0, 0, 160, 120);  // diagonal 200: R = amount x 0.1 pixels

} // namespace

TEST_F(BlurRenderStageTest, OffOrWithoutAmountLeavesTheOutputAlone)
{
    // The cost follows the amount even when the blur is switched off, while an amount of 0 or less
    // leaves just the 0.05.
    for (auto [enabled, amount, cost] : {std::tuple<bool, int, double>{false, 80, 80.25}, {true, 0, 0.05}, {true, -20, 0.05}}) {
        MediaParams edit = blurEdit(amount);
        edit.setValue(key("BKen"), enabled);
        StageRun run(edit, kImage, image(kImage, ColorManager::kLinearProPhotoRGB, 4, false, pattern), kImage);
        EXPECT_EQ(run.process().code, BFResult::kSuccess);
        EXPECT_FALSE(run.parameters.currentOutput);
        EXPECT_DOUBLE_EQ(run.stage.RelativeCost(run.parameters), cost);
    }
    // No input image is needed, since the cost is worked out from the settings alone.
    StageRun full(blurEdit(100), kImage, nullptr, kImage);
    EXPECT_DOUBLE_EQ(full.stage.RelativeCost(full.parameters), 100.05);
}

TEST_F(BlurRenderStageTest, InputAreaGrowsByTheKernelToMultiplesOfSixteen)
{
    // Amount 100 on a diagonal of 200: R = 10, creamy 10: K = floor(1.1 x 10 + 0.5) = 11.
    StageRun run(blurEdit(100), kImage, nullptr, kImage);
    IntRect input;
    Vector2<int> size;
    run.stage.RequiredInputArea(IntRect(40, 30, 90, 70), IntRect(), run.parameters, size, input);
    // The corner moves by exactly K = 11, from (40, 30) to (29, 19). What is added to reach a
    // multiple of 16 goes to the right and bottom edges.
    EXPECT_EQ(input, IntRect(29, 19, 29 + 80, 19 + 64));  // 72 x 62 rounded up
    // Zoom 25: z = 2, R = 10 / sqrt 2, stretched twice in x: K = floor(1.1 x 7.07 x 2 + 0.5) = 16.
    MediaParams zoomed = blurEdit(100);
    zoomed.setValue(key("BKsf"), 25);
    StageRun zoom(zoomed, kImage, nullptr, kImage);
    zoom.stage.RequiredInputArea(IntRect(40, 30, 90, 70), IntRect(), zoom.parameters, size, input);
    // The corner moves by K = 16 here. The extra stretch from the zoom widens the margin in y as
    // well, though it was derived for x.
    EXPECT_EQ(input, IntRect(24, 14, 24 + 96, 14 + 80));  // 82 x 72 rounded up
    StageRun off(blurEdit(0), kImage, nullptr, kImage);
    off.stage.RequiredInputArea(IntRect(40, 30, 90, 70), IntRect(), off.parameters, size, input);
    // With nothing to blur the area comes back as it was, without rounding to 16.
    EXPECT_EQ(input, IntRect(40, 30, 90, 70));
}

TEST_F(BlurRenderStageTest, PixelsDoNotDependOnTheTaskCount)
{
    // Sector blur with zoom and twist around a region, grain, boost; and the
    // normalised blur of a selection.
    const IntRect input(-16, -16, 176, 144);
    auto mask = image(kImage, 4, 1, false, [](int x, int y, int) { return (x - 60) * (x - 60) + (y - 50) * (y - 50) < 900 ? 1.0f : 0.0f; });
    PixelOrganization grey(ColorModelGray, 1, false);
    auto selection = std::make_shared<BFImageBuffer>(grey, kImage, 1);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            *TypedSample<uint8_t>(*selection, x, y, 0) = (x - 60) * (x - 60) + (y - 50) * (y - 50) < 900 ? 255 : 0;
    // The edit without the selection takes its focus from the region string; with it, a disc of
    // radius 30 around (60, 50) is in focus.
    for (bool withMask : {false, true}) {
        MediaParams edit = blurEdit(70);
        edit.setValue(key("BKre"), QStringLiteral("1 0 1 0.1 0.05 0.15 0.1 0.3 0.4"));
        edit.setValue(key("BKsf"), 30);
        edit.setValue(key("BKtw"), 40);
        edit.setValue(key("BKgr"), 60);
        edit.setValue(key("BKgs"), 30);
        edit.setValue(key("BKea"), 50);
        edit.setValue(key("BKas"), QStringLiteral("Internal&6 Blades"));
        std::shared_ptr<BFImageBuffer> reference;
        // The single-task render comes first and is the reference for the other two counts. It is
        // created anew for each mask setting.
        for (int tasks : {1, 4, 9}) {
            StageRun run(edit, kImage, image(input, ColorManager::kProPhotoRGB, 4, false, pattern), kImage, tasks);
            if (withMask)
                run.parameters.selectionMask = selection;
            ASSERT_EQ(run.process().code, BFResult::kSuccess);
            const auto out = run.parameters.currentOutput;
            ASSERT_TRUE(out);
            if (!reference) {
                reference = out;
                // The reference must differ from the unblurred input, or a stage that merely
                // copied pixels would pass the comparisons below.
                EXPECT_FALSE(sameSamples(*out, *image(kImage, ColorManager::kProPhotoRGB, 4, false, pattern)));
                continue;
            }
            EXPECT_TRUE(sameSamples(*out, *reference)) << tasks << " tasks, mask " << withMask;
        }
    }
}

TEST_F(BlurRenderStageTest, WithoutFocusEverythingIsBlurredAtTheFullRadius)
{
    // One bright pixel in the dark, linear light: the blur spreads it over a
    // disc of radius R = 8 and keeps its energy.
    MediaParams edit = blurEdit(80);
    edit.setValue(key("BKcr"), 0);
    const IntRect input(-16, -16, 176, 144);
    StageRun run(edit, kImage, image(input, ColorManager::kLinearProPhotoRGB, 4, false,
                                     [](int x, int y, int) { return x == 80 && y == 60 ? 1.0f : 0.0f; }),
                 kImage);
    // Linear samples need no decoding, so the output values can be summed directly as light.
    ASSERT_EQ(run.process().code, BFResult::kSuccess);
    const BFImageBuffer& out = *run.parameters.currentOutput;
    double sum = 0.0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) {
            const float v = *TypedSample<float>(out, x, y, 1);
            sum += v;
            const double d = std::hypot(x - 80, y - 60);
            // The ring from 7.2 to 8.8, a tenth to either side of R = 8, is left unchecked because
            // the disc's edge covers pixels there partially.
            if (d > 8.8) {
                ASSERT_NEAR(v, 0.0f, 1e-5f) << x << "," << y;
            }
            if (d < 7.2) {
                // An even disc spreads the light over pi x 8 x 8 = 201 pixels, about 0.005 each,
                // with a fifth of that as tolerance.
                ASSERT_NEAR(v, 1.0f / (M_PI * 64.0), 0.2 / (M_PI * 64.0)) << x << "," << y;
            }
        }
    // The disc around (80, 60) lies wholly within the image, so no light is lost over the border.
    EXPECT_NEAR(sum, 1.0, 1e-3);
}

TEST_F(BlurRenderStageTest, DepthMapDisplayShowsGrey)
{
    // The default region: a radial focus area in the middle of the image.
    MediaParams edit;
    edit.setValue(key("BKmb"), 50);
    // The display mode is set in the edit's display parameters, apart from the blur settings
    // themselves.
    edit.displayParams().setValues({{EditKey::DisplayMode, fourCharCode("BKpd")}});
    StageRun run(edit, kImage, image(kImage, ColorManager::kProPhotoRGB, 1, true, pattern), kImage);
    PixelOrganization rgba(ColorModelRGB, 3, true);
    // The output buffer is supplied beforehand here, with an alpha channel.
    run.parameters.currentOutput = std::make_shared<BFImageBuffer>(rgba, kImage, 1);
    ASSERT_EQ(run.process().code, BFResult::kSuccess);
    const BFImageBuffer& out = *run.parameters.currentOutput;
    for (int c = 0; c < 3; ++c) {
        // Focus is shown as brightness: white in the middle, where the region keeps the image
        // sharp, and black in the corner.
        EXPECT_EQ(*TypedSample<uint8_t>(out, 80, 60, c), 255);
        EXPECT_EQ(*TypedSample<uint8_t>(out, 0, 0, c), 0);
    }
    // The input's alpha comes from the pattern and stays below 0.9, so 255 shows that the map is
    // opaque rather than carrying that alpha over.
    EXPECT_EQ(*TypedSample<uint8_t>(out, 80, 60, 3), 255);
    EXPECT_EQ(*TypedSample<uint8_t>(out, 0, 0, 3), 255);
}

TEST_F(BlurRenderStageTest, SelectionInFocusEverywhereKeepsTheImage)
{
    PixelOrganization grey(ColorModelGray, 1, false);
    auto selection = std::make_shared<BFImageBuffer>(grey, kImage, 2);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            *TypedSample<uint16_t>(*selection, x, y, 0) = 32768;
    const auto input = image(IntRect(-32, -32, 192, 160), ColorManager::kProPhotoRGB, 2, false, pattern);
    StageRun run(blurEdit(60), kImage, input, kImage);
    run.parameters.selectionMask = selection;
    ASSERT_EQ(run.process().code, BFResult::kSuccess);
    const BFImageBuffer& out = *run.parameters.currentOutput;
    ASSERT_EQ(out.bytesPerSample, 2);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(*TypedSample<uint16_t>(out, x, y, c), *TypedSample<uint16_t>(*input, x, y, c));
}

TEST_F(BlurRenderStageTest, HostileSettingsRenderFinitePixels)
{
    // Numbers far outside any sensible range, strings that name no known choice and a region with
    // huge, negative and NaN entries. The test asks for a successful render with finite samples,
    // not for a particular look.
    MediaParams edit = blurEdit(1000000);
    edit.setValue(key("BKcr"), -1000000);
    edit.setValue(key("BKsf"), 1000000000);
    edit.setValue(key("BKtw"), -999);
    edit.setValue(key("BKbc"), 12345);
    edit.setValue(key("BKro"), 2000000000);
    edit.setValue(key("BKgr"), 500);
    edit.setValue(key("BKgs"), -40);
    edit.setValue(key("BKht"), 900);
    edit.setValue(key("BKea"), 900);
    edit.setValue(key("BKaa"), QStringLiteral("lots"));
    edit.setValue(key("BKas"), QStringLiteral("Internal&0 Blades"));
    edit.setValue(key("BKre"), QStringLiteral("1 0 1 1 1e30 -1e30 -5 1e9 nan 0"));
    const IntRect small(0, 0, 48, 40);
    // Float samples are used on purpose: a NaN or infinity stays visible in the output, while an
    // integer format would have turned it into some ordinary code.
    StageRun run(edit, small, image(IntRect(-64, -64, 112, 104), ColorManager::kProPhotoRGB, 4, false, pattern),
                 small);
    ASSERT_EQ(run.process().code, BFResult::kSuccess);
    const BFImageBuffer& out = *run.parameters.currentOutput;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 48; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_TRUE(std::isfinite(*TypedSample<float>(out, x, y, c))) << x << "," << y;
}

TEST_F(BlurRenderStageTest, BlurSquaresFollowAGridOfTheImage)
{
    const IntRect full(0, 0, 1000, 700);
    // Cuts fall on multiples of 256 in image coordinates, not on offsets from the requested
    // corner. In x they are 256, 512 and 768, giving four columns; in y 256 and 512, giving three
    // rows, so twelve squares.
    const std::vector<IntRect> squares = BlurRenderStage::blurSquares(IntRect(200, 250, 800, 600), full, 256);
    ASSERT_EQ(squares.size(), 12u);
    EXPECT_EQ(squares[0], IntRect(200, 250, 256, 256));
    EXPECT_EQ(squares[1], IntRect(256, 250, 512, 256));
    // Squares run row by row, so index 5 is the second square of the second row, the first one
    // here with the full size of 256 x 256.
    EXPECT_EQ(squares[5], IntRect(256, 256, 512, 512));
    EXPECT_EQ(squares[11], IntRect(768, 512, 800, 600));
}

TEST_F(BlurRenderStageTest, OrientationChangesTurnTheRegions)
{
    // installEditServices works on the shared registry of orientation changes. The copy is put
    // back at the end so that later tests find the registry as it was.
    const OrientationTransforms saved = OrientationTransforms::instance();
    BlurRenderStage::installEditServices();
    MediaParams edit;
    // In this string the region's centre is (0.1, 0.05), measured from the middle of the image,
    // and its angle is 0.5.
    edit.setValue(key("BKre"), QStringLiteral("1 0 1 0.1 0.05 0.2 0.3 0.5 0.4"));
    MediaParams toTurn = edit;
    const MediaParams turned = transformParamsForOrientation(toTurn, QSize(600, 400), QSize(600, 400), false, true,
                                                             false, false);
    MultipleRegions regions;
    regions.fromString(turned.value(key("BKre")).toString());
    ASSERT_EQ(regions.count(), 1);
    const auto* radial = dynamic_cast<const RadialRegion*>(regions.region(0).get());
    ASSERT_TRUE(radial);
    // A quarter turn takes the centre (x, y) to (-y, x), so (0.1, 0.05) becomes (-0.05, 0.1), and
    // adds pi / 2 to the angle.
    EXPECT_NEAR(radial->center().x(), -0.05, 1e-6);
    EXPECT_NEAR(radial->center().y(), 0.1, 1e-6);
    EXPECT_NEAR(radial->angle, 0.5f + 1.5707964f, 1e-5f);

    MediaParams toMirror = edit;
    MediaParams mirrored = transformParamsForOrientation(toMirror, QSize(600, 400), QSize(600, 400), false, false,
                                                         true, false);
    regions.fromString(mirrored.value(key("BKre")).toString());
    // Mirroring left to right flips the sign of x and leaves y alone.
    EXPECT_NEAR(regions.region(0)->center().x(), -0.1, 1e-6);
    EXPECT_NEAR(regions.region(0)->center().y(), 0.05, 1e-6);

    // An edit without regions of its own keeps none.
    MediaParams plain;
    const MediaParams plainTurned = transformParamsForOrientation(plain, QSize(600, 400), QSize(600, 400), false,
                                                                  true, false, false);
    EXPECT_FALSE(plainTurned.currentLayer().values.contains(key("BKre")));
    OrientationTransforms::instance() = saved;
}

namespace {

// Renders the edit over the source's whole area into a new 16-bit buffer of the same organization.
// A run that reports anything but 0 gives a null pointer, which callers must test before reading
// pixels.
std::shared_ptr<BFImageBuffer> renderFullEdit(const MediaParams& edit, const std::shared_ptr<BFImageBuffer>& source,
                                              int taskCount)
{
    const IntRect area = source->area;
    auto destination = std::make_shared<BFImageBuffer>(source->organization, area, 2);
    PipelineRunRequest request(nullptr, 1, 0, nullptr, taskCount, edit, false, false, true, area, area, area, area, 1,
                               0, source, nullptr, destination, nullptr);
    std::shared_ptr<RenderPipeline> pipeline = std::make_shared<LumivaneRenderPipeline>(0);
    return RunPipelineInBlocks(request, pipeline) == 0 ? destination : nullptr;
}

} // namespace

TEST_F(BlurRenderStageTest, FullEditRendersTheBlur)
{
    const IntRect area(0, 0, 96, 64);
    const auto photo = image(area, ColorManager::kSRGB, 2, false, pattern);
    MediaParams edit = blurEdit(60);
    edit.setValue(key("BKre"), QStringLiteral("1 0 1 0 0 0.1 0.1 0 0.3"));
    const auto blurred = renderFullEdit(edit, photo, 1);
    ASSERT_TRUE(blurred);
    const auto again = renderFullEdit(edit, photo, 4);
    ASSERT_TRUE(again);
    EXPECT_TRUE(sameSamples(*blurred, *again));
    // The comparison image is an edit with amount 0 sent through the same pipeline, not the photo
    // itself, so changes made by other stages appear in both and cancel out.
    const auto plain = renderFullEdit(blurEdit(0), photo, 1);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(sameSamples(*blurred, *plain));
    // The focus region in the middle stays as it was; the corners blur.
    EXPECT_NEAR(*TypedSample<uint16_t>(*blurred, 48, 32, 1), *TypedSample<uint16_t>(*plain, 48, 32, 1), 2);
    EXPECT_GT(std::abs(int(*TypedSample<uint16_t>(*blurred, 3, 3, 1)) - int(*TypedSample<uint16_t>(*plain, 3, 3, 1))),
              100);

    // A plain grey stays grey.
    const auto grey = image(area, ColorManager::kSRGB, 2, false, [](int, int, int) { return 0.4f; });
    // There is no focus region, so the blur reaches all pixels, including those at the border.
    // Missing neighbours counted as black would darken the edges and break the tolerance of 2.
    const auto greyBlurred = renderFullEdit(blurEdit(100), grey, 4);
    const auto greyPlain = renderFullEdit(blurEdit(0), grey, 4);
    ASSERT_TRUE(greyBlurred && greyPlain);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 96; ++x)
            ASSERT_NEAR(*TypedSample<uint16_t>(*greyBlurred, x, y, 0), *TypedSample<uint16_t>(*greyPlain, x, y, 0), 2);
}
