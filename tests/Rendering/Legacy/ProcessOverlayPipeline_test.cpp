/*
 * Runs small sources through the overlay pipeline and checks the output area, the movement of
 * pixels by turns and flips, colour conversion, cropping and aborting. Sources numbered pixel by
 * pixel go in through the turn helper, and ids reads the numbers back, so a result shows which
 * source pixel landed where. That works because a 16-bit ProPhoto source at its own size passes
 * through without a change of values. Further tests cover the wrapper that forwards abort queries,
 * and the split of a rotation angle into an orientation code plus a residual angle.
 */
#include "OrientationForRotationAngle.h"
#include "OrientationGeometry.h"
#include "ProcessOverlayPipeline.h"
#include "ProgressAbortWrapper.h"
#include "RunProcessOverlayPipeline.h"

#include "BFImageBuffer.h"
#include "ColorManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <vector>

namespace
{
BFImageBufferPtr makeImage(int width, int height, int bytesPerSample, int colorSpace)
{
    PixelOrganization organization(ColorModelRGB, 3, false);
    organization.SetColorSpace(colorSpace);
    return std::make_shared<BFImageBuffer>(organization, IntRect(0, 0, width, height), bytesPerSample);
}

// The const applies to the image object, not to its pixels, so the tests also write through this
// reference. The cast fits only images made with bytesPerSample 2; the 8-bit test reads its bytes
// through Values instead.
unsigned short& sample16(BFImageBuffer const& image, int x, int y, int c)
{
    return *static_cast<unsigned short*>(image(Vector2<int>(x, y), c));
}

// Pixel (x, y) of a 16-bit ProPhoto source holds an id that tells it apart.
BFImageBufferPtr numberedSource(int width, int height)
{
    BFImageBufferPtr image = makeImage(width, height, 2, ColorManager::kProPhotoRGB);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Ids stay distinct only up to a width of 100: at x = 100, y = 0 the id equals that of
            // x = 0, y = 1. The 400-wide source is therefore used only where the area and format
            // are checked. Its largest sample, 3000 + 19900 + 399 = 23299, still fits in 16 bits.
            sample16(*image, x, y, 0) = static_cast<unsigned short>(1000 + 100 * y + x);
            sample16(*image, x, y, 1) = static_cast<unsigned short>(2000 + 100 * y + x);
            sample16(*image, x, y, 2) = static_cast<unsigned short>(3000 + 100 * y + x);
        }
    return image;
}

// Ids of the result, row by row, as the source pixel they came from.
std::vector<std::vector<int>> ids(BFImageBuffer const& image)
{
    std::vector<std::vector<int>> rows;
    for (int y = image.area.top; y < image.area.bottom; ++y)
    {
        std::vector<int> row;
        for (int x = image.area.left; x < image.area.right; ++x)
        {
            int const id = sample16(image, x, y, 0) - 1000;
            // All three channels must give the same id, which catches a channel that was moved or
            // converted differently from the others. EXPECT is used because ASSERT needs a
            // function returning void.
            EXPECT_EQ(sample16(image, x, y, 1), 2000 + id);
            EXPECT_EQ(sample16(image, x, y, 2), 3000 + id);
            row.push_back(id);
        }
        rows.push_back(row);
    }
    return rows;
}

// Turns and flips only: the oriented source at its own size, no crop.
BFImageBufferPtr turn(BFImageBufferPtr const& source, int orientation, bool flipH = false, bool flipV = false,
                      ProgressAbortDelegate* progress = nullptr, int taskCount = 2)
{
    CropAndRotationParameters const crop;
    float const offset[2] = {0.0f, 0.0f};
    // Fit mode 5 takes the oriented source size and ignores the target, so the 1 by 1 rectangle is
    // only a filler. With no scaling, every result pixel matches one source pixel and ids can read
    // it.
    return RunProcessOverlayPipeline(source, taskCount, IntRect(0, 0, 1, 1), 5, flipH, 1.0f, 0.0f, flipV, offset,
                                     &crop, progress, orientation);
}

// Answers "abort" from the given query on; safe from any thread.
class AbortAfter : public ProgressAbortDelegate
{
public:
    // The count is the number of queries still answered with false. AbortAfter(1) says false once
    // and then true; AbortAfter(0) says true at once.
    explicit AbortAfter(int queries) : left(queries) {}
    // fetch_sub returns the value before the subtraction, so each query takes its own number even
    // when several tasks ask together. The counter keeps falling below zero, so once the answer is
    // true it stays true.
    bool AbortRequested() override { return left.fetch_sub(1) <= 0; }
    void UpdateProgress(double) override { ++progressReports; }
    std::atomic<int> left;
    std::atomic<int> progressReports{0};
};
}  // namespace

struct FitCase
{
    int fitMode;
    int orientation;
    IntRect expected;
};

class OverlayOutputArea : public ::testing::TestWithParam<FitCase>
{
};

TEST_P(OverlayOutputArea, FollowsTheFitMode)
{
    FitCase const& c = GetParam();
    // The 2:1 source against a square target makes the modes differ: fitting inside gives 100 by
    // 50, covering gives 200 by 100, and taking the target as it is gives 100 by 100.
    IntRect const source(0, 0, 400, 200);
    IntRect const target(0, 0, 100, 100);
    EXPECT_EQ(ProcessOverlayPipeline::OutputArea(source, target, c.fitMode, c.orientation), c.expected);
}

// Modes 0 and 1 return the target, 2 and 4 fit inside it, 3 covers it, and 5 or an unknown mode
// such as 9 or -1 keeps the source size. Codes 6 and 8 exchange the source sides first: 400 by 200
// becomes 200 by 400, which fits into the target as 50 by 100. Code 3 is a half turn and leaves
// the size alone.
INSTANTIATE_TEST_SUITE_P(Vectors,
                         OverlayOutputArea,
                         ::testing::Values(FitCase{0, 1, IntRect(0, 0, 100, 100)},
                                           FitCase{1, 1, IntRect(0, 0, 100, 100)},
                                           FitCase{2, 1, IntRect(0, 0, 100, 50)},
                                           FitCase{4, 1, IntRect(0, 0, 100, 50)},
                                           FitCase{3, 1, IntRect(0, 0, 200, 100)},
                                           FitCase{5, 1, IntRect(0, 0, 400, 200)},
                                           FitCase{9, 1, IntRect(0, 0, 400, 200)},
                                           FitCase{-1, 1, IntRect(0, 0, 400, 200)},
                                           FitCase{2, 6, IntRect(0, 0, 50, 100)},
                                           FitCase{3, 8, IntRect(0, 0, 100, 200)},
                                           FitCase{5, 8, IntRect(0, 0, 200, 400)},
                                           FitCase{2, 3, IntRect(0, 0, 100, 50)}));

TEST(OverlayOutputArea, OnlyTheTargetSizeCountsInTheScaledModes)
{
    // The target is 100 by 100 but starts at (30, 40); the result still starts at the origin.
    EXPECT_EQ(ProcessOverlayPipeline::OutputArea(IntRect(0, 0, 400, 200), IntRect(30, 40, 130, 140), 2, 1),
              IntRect(0, 0, 100, 50));
}

TEST(RunProcessOverlayPipeline, ResultCoversTheFitModeArea)
{
    BFImageBufferPtr const source = numberedSource(400, 200);
    for (FitCase const& c : {FitCase{2, 1, IntRect(0, 0, 100, 50)},
                             FitCase{3, 1, IntRect(0, 0, 200, 100)},
                             FitCase{0, 1, IntRect(0, 0, 100, 100)},
                             FitCase{2, 6, IntRect(0, 0, 50, 100)}})
    {
        // Null is accepted for the offset, the crop and the progress object. The area has to agree
        // with what OutputArea gives for the same mode and code, as both tests use the same
        // numbers.
        BFImageBufferPtr const result = RunProcessOverlayPipeline(source, 3, IntRect(0, 0, 100, 100), c.fitMode,
                                                                  false, 1.0f, 0.0f, false, nullptr, nullptr,
                                                                  nullptr, c.orientation);
        ASSERT_TRUE(result) << "fit mode " << c.fitMode;
        EXPECT_EQ(result->area, c.expected);
        EXPECT_EQ(result->bytesPerSample, 2);
        EXPECT_EQ(result->organization.colorSpace, ColorManager::kProPhotoRGB);
    }
}

TEST(RunProcessOverlayPipeline, TargetTheRunCannotReachEntirelyIsRefused)
{
    // The run maps the overlay onto the output by scale alone, so an output
    // away from the origin would be rendered only in part.
    BFImageBufferPtr const source = numberedSource(40, 20);
    // Source and target are both 40 by 20, so the offset of (10, 10) alone is what causes the
    // refusal, reported as an empty pointer.
    EXPECT_FALSE(RunProcessOverlayPipeline(source, 2, IntRect(10, 10, 50, 30), 0, false, 1.0f, 0.0f, false, nullptr,
                                           nullptr, nullptr, 1));
}

struct TurnCase
{
    int orientation;
    bool flipH;
    bool flipV;
    std::vector<std::vector<int>> expected;  // source ids (100 * y + x), row by row
};

class OverlayTurnAndFlip : public ::testing::TestWithParam<TurnCase>
{
};

TEST_P(OverlayTurnAndFlip, MovesWholePixels)
{
    TurnCase const& c = GetParam();
    // Source rows are {0, 1, 2} and {100, 101, 102}, small enough to follow by hand and not
    // square, so exchanged sides show up at once.
    BFImageBufferPtr const result = turn(numberedSource(3, 2), c.orientation, c.flipH, c.flipV);
    ASSERT_TRUE(result);
    EXPECT_EQ(ids(*result), c.expected);
}

// Code 6 turns clockwise, bringing the bottom left pixel 100 to the top left; code 8 turns the
// other way. Flips act on the turned picture: code 6 gives the row {100, 0}, and flipH makes it
// {0, 100}. Flipping before the turn would give {102, 2} as the first row. Codes 2, 4, 5 and 7
// leave the pixels where they are here, although the rectangle functions in OrientationGeometry do
// mirror for them.
INSTANTIATE_TEST_SUITE_P(
    Codes,
    OverlayTurnAndFlip,
    ::testing::Values(TurnCase{1, false, false, {{0, 1, 2}, {100, 101, 102}}},
                      TurnCase{1, true, false, {{2, 1, 0}, {102, 101, 100}}},
                      TurnCase{1, false, true, {{100, 101, 102}, {0, 1, 2}}},
                      TurnCase{3, false, false, {{102, 101, 100}, {2, 1, 0}}},
                      TurnCase{6, false, false, {{100, 0}, {101, 1}, {102, 2}}},
                      TurnCase{8, false, false, {{2, 102}, {1, 101}, {0, 100}}},
                      TurnCase{6, true, false, {{0, 100}, {1, 101}, {2, 102}}},
                      TurnCase{8, false, true, {{0, 100}, {1, 101}, {2, 102}}},
                      TurnCase{2, false, false, {{0, 1, 2}, {100, 101, 102}}},
                      TurnCase{4, false, false, {{0, 1, 2}, {100, 101, 102}}},
                      TurnCase{5, false, false, {{0, 1, 2}, {100, 101, 102}}},
                      TurnCase{7, false, false, {{0, 1, 2}, {100, 101, 102}}}));

TEST(OverlayTurnAndFlip, TwoPixelVectors)
{
    BFImageBufferPtr const source = numberedSource(2, 1);  // p0, p1
    // A single task renders the whole picture here, so no split between tasks can affect the
    // outcome.
    BFImageBufferPtr const six = turn(source, 6, false, false, nullptr, 1);
    BFImageBufferPtr const eight = turn(source, 8, false, false, nullptr, 1);
    BFImageBufferPtr const three = turn(source, 3, false, false, nullptr, 1);
    ASSERT_TRUE(six && eight && three);
    EXPECT_EQ(six->area, IntRect(0, 0, 1, 2));
    EXPECT_EQ(ids(*six), (std::vector<std::vector<int>>{{0}, {1}}));
    EXPECT_EQ(ids(*eight), (std::vector<std::vector<int>>{{1}, {0}}));
    EXPECT_EQ(ids(*three), (std::vector<std::vector<int>>{{1, 0}}));
}

TEST(RunProcessOverlayPipeline, SixteenBitProPhotoSourceIsCopiedUnchanged)
{
    BFImageBufferPtr const source = numberedSource(5, 4);
    // Depth and colour space already match the output, so the samples must come back exactly,
    // without any rounding tolerance.
    BFImageBufferPtr const result = turn(source, 1);
    ASSERT_TRUE(result);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(sample16(*result, x, y, c), sample16(*source, x, y, c));
}

TEST(RunProcessOverlayPipeline, ResultIsUprightWhateverTheSourceSays)
{
    for (int code : {0, 3, 6, 8})
    {
        BFImageBufferPtr const source = numberedSource(4, 2);
        // The source carries code 6 while the run is given another code. The result must be marked
        // 1 in each case, or a later reader of the mark would turn the finished picture again.
        // Only the mark is checked, not the pixels.
        SetOrientation(source->organization, 6);
        BFImageBufferPtr const result = turn(source, code);
        ASSERT_TRUE(result) << code;
        EXPECT_EQ(OrientationOf(result->organization), 1) << code;
    }
}

TEST(RunProcessOverlayPipeline, EightBitSourceIsConvertedToSixteenBitProPhoto)
{
    BFImageBufferPtr const source = makeImage(2, 1, 1, ColorManager::kSRGB);
    auto* px = static_cast<unsigned char*>(source->Values(0));
    for (int c = 0; c < 3; ++c)
    {
        px[c] = 255;                              // white
        // pixelStep leads from the first pixel to the second, in samples, which are single bytes
        // here.
        px[source->pixelStep + c] = c == 0 ? 255 : 0;  // red
    }
    BFImageBufferPtr const result = turn(source, 1);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->bytesPerSample, 2);
    // White shows the 16-bit scale: 255 maps to about 32768, not 65535. White stays neutral across
    // the two spaces, so all channels agree within the small tolerance.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(sample16(*result, 0, 0, c), 32768, 40) << c;
    // sRGB red is inside ProPhoto's gamut: less red, some green.
    EXPECT_LT(sample16(*result, 1, 0, 0), 32000);
    EXPECT_GT(sample16(*result, 1, 0, 1), 2000);
}

TEST(RunProcessOverlayPipeline, SixteenBitSourceInAnotherSpaceIsConverted)
{
    BFImageBufferPtr const source = makeImage(1, 1, 2, ColorManager::kSRGB);
    // Full red on the 32768 scale. The depth already matches, so only the colour space can trigger
    // the conversion; a shortcut that looked at depth alone would leave 32768 and 0 in place.
    sample16(*source, 0, 0, 0) = 32768;
    sample16(*source, 0, 0, 1) = 0;
    sample16(*source, 0, 0, 2) = 0;
    BFImageBufferPtr const result = turn(source, 1);
    ASSERT_TRUE(result);
    EXPECT_LT(sample16(*result, 0, 0, 0), 32000);
    EXPECT_GT(sample16(*result, 0, 0, 1), 2000);
}

TEST(RunProcessOverlayPipeline, AbortGivesAnEmptyResult)
{
    BFImageBufferPtr const source = numberedSource(64, 48);
    // The very first query says abort, so the run has to give up before it produces anything.
    AbortAfter abortNow(0);
    EXPECT_FALSE(turn(source, 6, false, false, &abortNow, 4));
    // Let the first few tasks through, so that the abort arrives while tasks run.
    AbortAfter abortLater(3);
    // The first three queries get false, whichever task makes them. The test relies on the run
    // asking at least a fourth time. A partly rendered image must not be returned.
    EXPECT_FALSE(turn(source, 6, false, false, &abortLater, 4));
    // The caller's progress counter stays at zero, as the run does not pass progress on to it.
    EXPECT_EQ(abortLater.progressReports.load(), 0);
}

TEST(RunProcessOverlayPipeline, MissingSourceGivesAnEmptyResult)
{
    EXPECT_FALSE(RunProcessOverlayPipeline(nullptr, 2, IntRect(0, 0, 10, 10), 0, false, 1.0f, 0.0f, false, nullptr,
                                           nullptr, nullptr, 1));
}

TEST(ProgressAbortWrapper, AsksTheWrappedObjectAndDropsProgress)
{
    AbortAfter caller(1);
    {
        // The inner block ends the wrapper's life before the caller is asked again. The caller is
        // a local variable, so the wrapper must not delete it.
        ProgressAbortWrapper wrapper(&caller);
        wrapper.UpdateProgress(0.5);
        EXPECT_FALSE(wrapper.AbortRequested());
        EXPECT_TRUE(wrapper.AbortRequested());
        // The single false answer is used up, so this query also says abort, and the wrapper turns
        // that into an exception.
        EXPECT_THROW(wrapper.ThrowIfAbortRequested(), RenderAbortException);
        // An abort reported by the wrapped object is passed on without being recorded in the
        // wrapper's own flag.
        EXPECT_FALSE(wrapper.abortFlag.load());
    }
    EXPECT_EQ(caller.progressReports.load(), 0);
    EXPECT_TRUE(caller.AbortRequested()) << "the wrapped object outlives the wrapper";

    // With nothing to ask, the wrapper never reports an abort by itself.
    ProgressAbortWrapper alone(nullptr);
    EXPECT_FALSE(alone.AbortRequested());
    EXPECT_NO_THROW(alone.ThrowIfAbortRequested());
}

struct AngleCase
{
    float angle;
    int code;
    int flippedCode;
    float residual;
};

class OrientationForRotationAngleVectors : public ::testing::TestWithParam<AngleCase>
{
};

TEST_P(OrientationForRotationAngleVectors, SplitsTheAngleWithTheTestSkipped)
{
    AngleCase const& c = GetParam();
    IntRect const landscape(0, 0, 300, 200);
    IntRect const portrait(0, 0, 200, 300);
    for (bool flipped : {false, true})
    {
        float angle = c.angle;
        int code = -1;
        // The first argument 1 skips the aspect test. The rectangles are deliberately mismatched:
        // with 0 they would add a quarter turn, as the aspect test further down shows. Starting
        // code at -1 exposes a call that leaves it unwritten.
        OrientationForRotationAngle(1, landscape, portrait, angle, code, flipped);
        EXPECT_EQ(code, flipped ? c.flippedCode : c.code) << c.angle << " flipped " << flipped;
        EXPECT_FLOAT_EQ(angle, c.residual) << c.angle;
    }
}

// The residual lies above -45 and up to 45 inclusive, so 45 stays with code 1 while 46 becomes
// code 6 with 46 - 90 = -44. Likewise 300 becomes code 8 with 300 - 270 = 30. Whole turns drop
// out, as 720 shows. A flip exchanges 6 and 8 but keeps the residual's sign.
INSTANTIATE_TEST_SUITE_P(Vectors,
                         OrientationForRotationAngleVectors,
                         ::testing::Values(AngleCase{45, 1, 1, 45},
                                           AngleCase{46, 6, 8, -44},
                                           AngleCase{135, 6, 8, 45},
                                           AngleCase{180, 3, 3, 0},
                                           AngleCase{300, 8, 6, 30},
                                           AngleCase{350, 1, 1, -10},
                                           AngleCase{-30, 1, 1, -30},
                                           AngleCase{720, 1, 1, 0},
                                           AngleCase{0, 1, 1, 0}));

TEST(OrientationForRotationAngle, AspectTestTurnsBackAQuarterForMismatchedRectangles)
{
    IntRect const landscape(0, 0, 300, 200);
    IntRect const portrait(0, 0, 200, 300);
    float angle = 0.0f;
    int code = 0;
    // One rectangle is wide and the other tall, so a quarter turn is added even at angle 0: code
    // 8, or 6 when flipped. The angle itself stays untouched.
    OrientationForRotationAngle(0, landscape, portrait, angle, code, false);
    EXPECT_EQ(code, 8);
    EXPECT_FLOAT_EQ(angle, 0.0f);

    angle = 0.0f;
    OrientationForRotationAngle(0, landscape, portrait, angle, code, true);
    EXPECT_EQ(code, 6);

    angle = 30.0f;
    // Both rectangles are wide, so their different proportions do not matter and 30 degrees stays
    // as the residual. The code is still 6 from the call before, so 1 proves that it was written.
    OrientationForRotationAngle(0, landscape, IntRect(0, 0, 500, 100), angle, code, false);
    EXPECT_EQ(code, 1);
    EXPECT_FLOAT_EQ(angle, 30.0f);
}

TEST(OrientationForRotationAngle, NonFiniteOrHugeAnglesEnd)
{
    IntRect const r(0, 0, 10, 10);
    float angle = std::nanf("");
    int code = 0;
    OrientationForRotationAngle(1, r, r, angle, code, false);
    EXPECT_EQ(code, 1);
    // NaN is unequal to itself, so this passes only if the angle was replaced by zero.
    EXPECT_EQ(angle, 0.0f);

    // At this size neighbouring floats lie far more than 360 apart, so subtracting turns one by
    // one would leave the value unchanged and never end.
    angle = 1e30f;
    OrientationForRotationAngle(1, r, r, angle, code, false);
    EXPECT_GT(angle, -45.0f);
    EXPECT_LE(angle, 45.0f);
}

TEST(RunProcessOverlayPipeline, CropIsHandedToTheScalingStage)
{
    // Left three quarters one colour, the rest another; the crop keeps the
    // left quarter and the result, at the source's size, shows only the first.
    BFImageBufferPtr const source = makeImage(40, 10, 2, ColorManager::kProPhotoRGB);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 40; ++x)
            for (int c = 0; c < 3; ++c)
                sample16(*source, x, y, c) = x < 30 ? 8000 : 24000;
    CropAndRotationParameters crop;
    crop.topLeft = Vector2<float>(0.0f, 0.0f);
    // Corners are fractions of the source: 0.25 of 40 columns keeps columns 0 to 9. The colour
    // changes at column 30, well away from the crop's edge, so any 24000 in the result means the
    // crop was lost.
    crop.bottomRight = Vector2<float>(0.25f, 1.0f);
    BFImageBufferPtr const result = RunProcessOverlayPipeline(source, 3, IntRect(0, 0, 1, 1), 5, false, 1.0f, 0.0f,
                                                              false, nullptr, &crop, nullptr, 1);
    ASSERT_TRUE(result);
    // Mode 5 still uses the full source size, so the ten kept columns are stretched to forty.
    EXPECT_EQ(result->area, IntRect(0, 0, 40, 10));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 40; ++x)
            EXPECT_NEAR(sample16(*result, x, y, 0), 8000, 2) << x << "," << y;
}
