/*
 * Tests output sharpening from its numeric rules up to whole runs on small synthetic images. The
 * images are filled by a function of position and channel, sharpened by RunOutputSharpenPipeline
 * with a level and radius carried in MediaParams, and then compared by pointer, by bytes or by
 * single samples. Pointer comparison matters because a run with nothing to do hands back the
 * source itself, while an aborted run gives null.
 */
#include "OutputSharpenPipeline.h"
#include "OutputSharpenStage.h"
#include "RunOutputSharpenPipeline.h"

#include "BFImageBuffer.h"
#include "DisplayParams.h"
#include "MediaParams.h"
#include "ProgressAbortDelegate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Callers name T explicitly, which lets a lambda without captures convert to the function pointer;
// T could not be deduced from the lambda. T also sets the sample size. With alpha the function is
// called for one channel more than channels says, so 3 channels and alpha reach c == 3.
template <typename T>
std::shared_ptr<BFImageBuffer> MakeImage(IntRect const& area, int channels, bool alpha, T (*value)(int x, int y, int c))
{
    PixelOrganization org(channels == 1 ? ColorModelGray : ColorModelRGB, channels, alpha);
    auto image = std::make_shared<BFImageBuffer>(org, area, int(sizeof(T)));
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < org.totalChannels; ++c)
                *static_cast<T*>((*image)(Vector2<int>(x, y), c)) = value(x, y, c);
    return image;
}

// T must be the type the buffer was made with, since the cast is unchecked. The coordinates are
// those of the buffer's area, not offsets from its corner.
template <typename T>
T At(BFImageBuffer const& b, int x, int y, int c)
{
    return *static_cast<T*>(b(Vector2<int>(x, y), c));
}

// Compares pixelStride bytes from channel 0 on, which covers all channels of an interleaved pixel.
// The loop follows a's area, so b must hold those pixels in the same layout.
bool SameBytes(BFImageBuffer const& a, BFImageBuffer const& b)
{
    for (int y = a.area.top; y < a.area.bottom; ++y)
        for (int x = a.area.left; x < a.area.right; ++x)
            if (std::memcmp(a(Vector2<int>(x, y), 0), b(Vector2<int>(x, y), 0), size_t(a.pixelStride)) != 0)
                return false;
    return true;
}

// An edit whose display parameters ask for output sharpening.
MediaParams Sharpening(int level, float radius)
{
    MediaParams params;
    params.displayParams().setOutputSharpening({level, radius});
    return params;
}

}  // namespace

TEST(OutputSharpenStage, SigmaFollowsRadiusAndOutputSize)
{
    // On this large output the sigma is three quarters of the radius: 2.25 * 0.75 = 1.6875.
    EXPECT_NEAR(OutputSharpenStage::SigmaFor(2.25f, IntRect(0, 0, 7000, 4000), 1.0), 1.6875f, 1e-5f);
    EXPECT_EQ(OutputSharpenStage::MarginFor(1.6875f), 4);
    EXPECT_EQ(OutputSharpenStage::MarginFor(2.5f), 6);
    // With the same radius a 20 x 10 output ends at the lower limit of 0.35, so sigma never
    // follows the radius alone.
    EXPECT_FLOAT_EQ(OutputSharpenStage::SigmaFor(2.25f, IntRect(0, 0, 20, 10), 1.0), 0.35f);
    EXPECT_FLOAT_EQ(OutputSharpenPipeline::AmountForLevel(1), 1.0f);
    EXPECT_FLOAT_EQ(OutputSharpenPipeline::AmountForLevel(2), 3.0f);
    EXPECT_FLOAT_EQ(OutputSharpenPipeline::AmountForLevel(3), 6.0f);
    // Level 4 lies past the last sharpening level and gets amount 0, which agrees with the next
    // test, where it returns the source.
    EXPECT_FLOAT_EQ(OutputSharpenPipeline::AmountForLevel(4), 0.0f);
}

TEST(RunOutputSharpenPipeline, LevelsWithoutSharpeningReturnTheImageItself)
{
    auto image = MakeImage<unsigned char>(IntRect(0, 0, 8, 8), 3, false, [](int x, int, int) {
        return static_cast<unsigned char>(x * 30);
    });
    // The shared pointers are compared, not the pixels: no copy is made. Whoever writes into such
    // a result also changes the source.
    for (int level : {0, -1, 4})
        EXPECT_EQ(RunOutputSharpenPipeline(image, image->area, 2, Sharpening(level, 2.25f), nullptr), image) << level;
}

TEST(RunOutputSharpenPipeline, FlatImagesStayFlat)
{
    auto flat8 = MakeImage<unsigned char>(IntRect(0, 0, 40, 30), 3, false,
                                          [](int, int, int c) { return static_cast<unsigned char>(60 + 50 * c); });
    auto flat16 = MakeImage<unsigned short>(IntRect(0, 0, 40, 30), 3, true, [](int, int, int c) {
        return static_cast<unsigned short>(c == 3 ? 32768 : 9000 + 4000 * c);
    });
    for (int level : {1, 2, 3})
    {
        auto out8 = RunOutputSharpenPipeline(flat8, flat8->area, 4, Sharpening(level, 3.25f), nullptr);
        auto out16 = RunOutputSharpenPipeline(flat16, flat16->area, 4, Sharpening(level, 3.25f), nullptr);
        ASSERT_TRUE(out8 && out16);
        // Shows that a new buffer was made; otherwise the byte comparisons below would compare an
        // image with itself.
        EXPECT_NE(out8, flat8);
        EXPECT_TRUE(SameBytes(*out8, *flat8)) << level;
        EXPECT_TRUE(SameBytes(*out16, *flat16)) << level;
    }
    // Float samples get a small tolerance for rounding, while the integer images above must come
    // back exact, alpha included.
    auto flatFloat = MakeImage<float>(IntRect(0, 0, 40, 30), 3, false, [](int, int, int c) { return 0.2f + 0.3f * c; });
    auto outFloat = RunOutputSharpenPipeline(flatFloat, flatFloat->area, 3, Sharpening(3, 2.25f), nullptr);
    ASSERT_TRUE(outFloat);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(At<float>(*outFloat, 17, 11, c), 0.2f + 0.3f * c, 1e-5f);
}

TEST(RunOutputSharpenPipeline, SharpensEdgesKeepsBlackAndStaysInRange)
{
    // A dark-bright step with a black column on the dark side.
    auto image = MakeImage<unsigned short>(IntRect(0, 0, 60, 20), 3, false, [](int x, int, int) {
        return static_cast<unsigned short>(x == 5 ? 0 : (x < 30 ? 8000 : 30000));
    });
    auto out = RunOutputSharpenPipeline(image, image->area, 3, Sharpening(3, 3.25f), nullptr);
    ASSERT_TRUE(out);
    EXPECT_GT(At<unsigned short>(*out, 30, 10, 0), 30000);  // bright side of the edge gets brighter
    EXPECT_LT(At<unsigned short>(*out, 29, 10, 0), 8000);   // dark side darker
    // Column 5 is black between neighbours of 8000, so sharpening pulls it below zero. It must
    // stop at exactly 0; an unsigned wrap would show up as a very bright sample.
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(At<unsigned short>(*out, 5, 10, c), 0);
    // 32768 is white for these 16-bit samples, so the overshoot beside the edge may exceed 30000
    // but not this.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_LE(At<unsigned short>(*out, x, y, 1), 32768);
}

TEST(RunOutputSharpenPipeline, TilesEqualTheWhole)
{
    // Neighbouring samples differ strongly (37 per column, modulo 256), so a pixel filtered with
    // part of its surroundings missing at a tile border would come out different.
    auto image = MakeImage<unsigned char>(IntRect(0, 0, 70, 50), 3, false, [](int x, int y, int c) {
        return static_cast<unsigned char>((x * 37 + y * 11 + c * 50) % 256);
    });
    auto one = RunOutputSharpenPipeline(image, image->area, 1, Sharpening(2, 2.25f), nullptr);
    auto many = RunOutputSharpenPipeline(image, image->area, 9, Sharpening(2, 2.25f), nullptr);
    ASSERT_TRUE(one && many);
    EXPECT_TRUE(SameBytes(*one, *many));
    // Without this, two runs that both left the image unchanged would pass the comparison above.
    EXPECT_FALSE(SameBytes(*one, *image));
}

TEST(RunOutputSharpenPipeline, AnAbortedRunGivesNoImage)
{
    auto image = MakeImage<float>(IntRect(0, 0, 16, 16), 3, false, [](int x, int, int) { return x / 16.0f; });
    auto progress = std::make_shared<ProgressAbortDelegate>();
    progress->SetAbortRequested(true);
    // Level 1 does ask for sharpening, so the shortcut that returns the source does not apply and
    // the abort decides the result.
    EXPECT_EQ(RunOutputSharpenPipeline(image, image->area, 2, Sharpening(1, 2.25f), progress), nullptr);
}

TEST(RunOutputSharpenPipeline, FollowsTheDisplayParameters)
{
    auto image = MakeImage<unsigned char>(IntRect(0, 0, 40, 30), 3, false, [](int x, int y, int c) {
        return static_cast<unsigned char>((x * 23 + y * 7 + c * 40) % 256);
    });
    // A default edit asks for no sharpening.
    EXPECT_EQ(RunOutputSharpenPipeline(image, image->area, 2, MediaParams(), nullptr), image);
    // The level and the radius both reach the pipeline (on a 40 pixel wide
    // image only a very large radius gives a sigma above the 0.35 floor).
    auto low = RunOutputSharpenPipeline(image, image->area, 2, Sharpening(1, 2.25f), nullptr);
    auto high = RunOutputSharpenPipeline(image, image->area, 2, Sharpening(3, 2.25f), nullptr);
    auto wide = RunOutputSharpenPipeline(image, image->area, 2, Sharpening(1, 2000.0f), nullptr);
    ASSERT_TRUE(low && high && wide);
    // low and high differ only in level, low and wide only in radius, so each of the last two
    // checks fails if its parameter gets lost on the way.
    EXPECT_FALSE(SameBytes(*low, *image));
    EXPECT_FALSE(SameBytes(*low, *high));
    EXPECT_FALSE(SameBytes(*low, *wide));
}

TEST(RunOutputSharpenPipeline, PlanarImagesAreSharpenedLikeInterleavedOnes)
{
    auto interleaved = MakeImage<unsigned short>(IntRect(0, 0, 40, 12), 3, false, [](int x, int, int c) {
        return static_cast<unsigned short>((x < 20 ? 6000 : 28000) + 500 * c);
    });
    auto planar = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelPlanar, 3, false), interleaved->area, 2);
    // The layouts place the channels differently in memory, so samples are copied one at a time
    // through each buffer's own addressing.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 40; ++x)
            for (int c = 0; c < 3; ++c)
                *static_cast<unsigned short*>((*planar)(Vector2<int>(x, y), c)) =
                    At<unsigned short>(*interleaved, x, y, c);
    auto fromInterleaved = RunOutputSharpenPipeline(interleaved, interleaved->area, 3, Sharpening(3, 3.25f), nullptr);
    auto fromPlanar = RunOutputSharpenPipeline(planar, planar->area, 3, Sharpening(3, 3.25f), nullptr);
    ASSERT_TRUE(fromInterleaved && fromPlanar);
    ASSERT_TRUE(fromPlanar->IsPlanar());
    // Column 20 is the first bright one (28000 in channel 0). Its overshoot proves that sharpening
    // took place, so the equality below is not between two untouched images.
    EXPECT_GT(At<unsigned short>(*fromInterleaved, 20, 6, 0), 28000);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 40; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(At<unsigned short>(*fromPlanar, x, y, c), At<unsigned short>(*fromInterleaved, x, y, c))
                    << x << "," << y << "," << c;
}
