// The preview's image pyramid and the tiled parallel scaling under it.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstring>
#include <memory>

#include "BFImageBuffer.h"
#include "BFImageUtilsScaling.h"
#include "ImagePyramid.h"
#include "MakeScaleTiles.h"
#include "RectDivision.h"
#include "ReduceResult.h"
#include "RenderTestSupport.h"
#include "ScaleBuffer.h"
#include "SyntheticImages.h"

using namespace amplon;
using namespace amplon::test;

namespace {

// The pyramid reports its levels through the event loop.
QCoreApplication& Application()
{
    // QCoreApplication keeps references to argc and argv for as long as it lives, so all three are
    // static rather than locals of this call.
    static int argc = 1;
    static char name[] = "AmplonRender_tests";
    static char* argv[] = {name, nullptr};
    // Qt allows one application object per process, so an existing one is reused. One made here is
    // kept for the rest of the run and shared by the tests that follow.
    static QCoreApplication* app = QCoreApplication::instance() ? QCoreApplication::instance()
                                                                 : new QCoreApplication(argc, argv);
    return *app;
}

// Folds the codes from left to right into one default-constructed result, so the order of the list
// matters to the outcome.
BFResult Reduce(std::initializer_list<int> results)
{
    BFResult combined;
    for (int r : results)
        ImageResize::ReduceResult(combined, BFResult(r));
    return combined;
}

// Samples wrap at 256, which mixes slopes with hard edges: on row 0 of channel 0, x = 36 gives 252
// and x = 37 gives 259 - 256 = 3. The channels are 40 apart, so swapped channels would show too.
std::shared_ptr<Image<unsigned char>> Picture(IntRect const& area)
{
    return std::make_shared<Image<unsigned char>>(
        MakeImage<unsigned char>(Rgb(), area, [](int x, int y, int c) { return (x * 7 + y * 3 + c * 40) % 256; }));
}

} // namespace

// The expected counts fit floor(log2(side)) - 4. Side 3000 gives 11 - 4 = 7 and side 64 gives 6 -
// 4 = 2, while 8192 gives 12 - 4 = 8 because its quotient lands just under 13.
TEST(ImagePyramid, LevelCountFollowsTheSinglePrecisionLogarithmOfTheShorterSide)
{
    struct Case
    {
        int side;
        int levels;
    };
    // 8192 and 32768: the single-precision quotient falls just below 13 and
    // 15; 4096 and 16384 are exact.
    for (Case c : {Case{63, 1}, Case{64, 2}, Case{1024, 6}, Case{3000, 7}, Case{4096, 8}, Case{8192, 8},
                   Case{16384, 10}, Case{32768, 10}})
        EXPECT_EQ(ImagePyramid::LevelCount(c.side), c.levels) << c.side;
}

TEST(ImagePyramid, BuildsLevelByLevelAndPicksTheSmallestLargeEnough)
{
    Application();
    ImagePyramid pyramid;
    int completed = 0;
    QObject::connect(&pyramid, &ImagePyramid::PyramidCompleted, [&completed] { ++completed; });
    auto const source = Picture(IntRect(0, 0, 1000, 1000));
    ASSERT_EQ(pyramid.buildPyramid(source).code, 0);
    QElapsedTimer timer;
    timer.start();
    // The signal arrives only while events are processed, so the test has to pump the loop itself.
    // The deadline turns a stalled build into a failed assertion instead of a hang.
    while (completed == 0 && timer.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(completed, 1);
    // Shorter side 1000 gives 9 - 4 = 5 levels, with sides 1000, 500, 250, 125 and 63 (62.5
    // rounded up).
    EXPECT_EQ(pyramid.readyLevels, 5);
    EXPECT_EQ(pyramid.levelFor(IntRect(0, 0, 1000, 1000)), source);
    // 250 is too small for a request of 300, so the 500 level answers. A request of 10 fits every
    // level and gets the last one, 63.
    EXPECT_EQ(pyramid.levelFor(IntRect(0, 0, 300, 300))->area, IntRect(0, 0, 500, 500));
    EXPECT_EQ(pyramid.levelFor(IntRect(0, 0, 240, 240))->area, IntRect(0, 0, 250, 250));
    EXPECT_EQ(pyramid.levelFor(IntRect(0, 0, 10, 10))->area, IntRect(0, 0, 63, 63));
    // At 241 columns this request would fit the 250 level by size, but it starts left of the
    // picture, and the source itself is the answer.
    EXPECT_EQ(pyramid.levelFor(IntRect(-1, 0, 240, 240)), source);
    // A level is the tent-filtered halving of the one before.
    auto const half = pyramid.levelFor(IntRect(0, 0, 300, 300));
    Image<unsigned char> expected(Rgb(), half->area);
    BFImageUtils::ScaleImage(expected, *source, source->area, half->area, BFImageUtils::Bilinear);
    EXPECT_TRUE(SamePixels(expected, *half));
    pyramid.reset();
    EXPECT_EQ(pyramid.readyLevels, 0);
    // After a reset even a small request gives a null pointer, so a caller has to test what it
    // gets.
    EXPECT_FALSE(pyramid.levelFor(IntRect(0, 0, 10, 10)));
}

// Small levels often finish before the pyramid starts watching them; each
// such level must still lead to the next, so every build completes.
TEST(ImagePyramid, EveryBuildCompletesWhenLevelsFinishBeforeTheyAreWatched)
{
    Application();
    auto const source = Picture(IntRect(0, 0, 256, 256));
    int stalled = 0;
    // The outcome depends on thread timing, so one run proves little. The loop stops at the first
    // stall, which keeps a failure to a single five-second wait.
    for (int run = 0; run < 300 && stalled == 0; ++run)
    {
        ImagePyramid pyramid;
        int completed = 0;
        QObject::connect(&pyramid, &ImagePyramid::PyramidCompleted, [&completed] { ++completed; });
        ASSERT_EQ(pyramid.buildPyramid(source).code, 0);
        QElapsedTimer timer;
        timer.start();
        while (completed == 0 && timer.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Side 256 gives 8 - 4 = 4 levels. Comparing with exactly 1 also catches a completion
        // reported twice.
        if (completed != 1 || pyramid.readyLevels != 4)
            ++stalled;
    }
    EXPECT_EQ(stalled, 0);
}

TEST(ImagePyramid, LevelAreasHalveRoundingUpAndAOneLevelBuildCompletesAtOnce)
{
    EXPECT_EQ(DividedRoundingUp(IntRect(0, 0, 1001, 750), 2), IntRect(0, 0, 501, 375));
    EXPECT_EQ(DividedRoundingUp(IntRect(0, 0, 501, 375), 2), IntRect(0, 0, 251, 188));
    EXPECT_EQ(DividedRoundingUp(IntRect(0, 0, 251, 188), 2), IntRect(0, 0, 126, 94));
    // The left edge rounds up as well: (1 + 1) / 2 = 1, where rounding down would give 0.
    EXPECT_EQ(DividedRoundingUp(IntRect(1, 0, 9, 9), 2).left, 1);

    Application();
    ImagePyramid pyramid;
    int completed = 0;
    QObject::connect(&pyramid, &ImagePyramid::PyramidCompleted, [&completed] { ++completed; });
    auto mask = std::make_shared<Image<unsigned char>>(PixelOrganization::SingleChannel(), IntRect(10, 10, 20, 20));
    mask->Fill(255, mask->area);
    ASSERT_EQ(pyramid.buildPyramid(Picture(IntRect(0, 0, 60, 40)), mask).code, 0);
    // No events are processed here: the shorter side of 40 gives one level, and its completion is
    // reported from inside buildPyramid. The connection therefore has to be made before the build.
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(pyramid.readyLevels, 1);
    // The mask's level 0 covers the source, zero outside the mask.
    auto const maskLevel = pyramid.maskLevelFor(IntRect(0, 0, 60, 40));
    ASSERT_TRUE(maskLevel);
    EXPECT_EQ(maskLevel->area, IntRect(0, 0, 60, 40));
    EXPECT_EQ(*maskLevel->PixelAt(0, 0), 0);
    EXPECT_EQ(*maskLevel->PixelAt(15, 15), 255);
}

TEST(ImagePyramid, ABuildThatCannotHaveItsLevelsLeavesThePyramidEmpty)
{
    Application();
    ImagePyramid pyramid;
    // A header claiming a source far larger than its memory: its halves
    // cannot be had.
    unsigned char pixel[4] = {};
    // The first halving alone would take 200000 x 200000 x 3 = 120,000,000,000 bytes. Only four
    // bytes stand behind the header, so the build has to fail before it reads the pixels.
    auto huge = std::make_shared<Image<unsigned char>>(
        BFImageBuffer(pixel, IntRect(0, 0, 400000, 400000), 0, 1, Rgb()));
    EXPECT_NE(pyramid.buildPyramid(huge).code, 0);
    EXPECT_EQ(pyramid.readyLevels, 0);
    EXPECT_FALSE(pyramid.levelFor(IntRect(0, 0, 10, 10)));
}

TEST(TiledScaling, ResultsFoldToTheLastFailure)
{
    // A later success does not clear an earlier failure, and a later failure replaces it. A
    // positive code counts as a failure too and comes out as -1.
    EXPECT_EQ(Reduce({0, -108, 0, -1}).code, -1);
    EXPECT_EQ(Reduce({-1, -108}).code, -108);
    EXPECT_EQ(Reduce({1}).code, -1);
    EXPECT_EQ(Reduce({0, 0}).code, 0);
}

TEST(TiledScaling, TilesCoverTheDestinationOnce)
{
    for (unsigned n : {1u, 2u, 3u, 5u, 8u, 15u})
    {
        IntRect const area(3, 7, 103, 61);
        auto const blocks = SquareBlocks(area, n);
        // The count asked for is an upper limit; fewer blocks are allowed.
        ASSERT_LE(blocks.size(), size_t(n));
        int64_t covered = 0;
        for (IntRect const& b : blocks)
        {
            EXPECT_TRUE(b.EnclosedBy(area));
            covered += b.Area();
        }
        // The area is 100 x 54 = 5400 pixels, placed off the origin. A gap alone would make the
        // sum smaller, an overlap alone larger.
        EXPECT_EQ(covered, area.Area()) << n;
    }
    EXPECT_EQ(SquareBlocks(IntRect(0, 0, 10, 10), 1), std::vector<IntRect>{IntRect(0, 0, 10, 10)});
    auto const to = std::make_shared<Image<unsigned char>>(Rgb(), IntRect(0, 0, 10, 10));
    auto const one = ImageResize::MakeScaleTiles<unsigned char>(to, to, to->area, to->area, 1, 1);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0]->destination->area, to->area);
    auto const empty = std::make_shared<Image<unsigned char>>(Rgb(), IntRect());
    // An empty destination or a count of zero gives an empty list, not a tile without pixels.
    EXPECT_TRUE(ImageResize::MakeScaleTiles<unsigned char>(empty, to, to->area, IntRect(), 1, 4).empty());
    EXPECT_TRUE(ImageResize::MakeScaleTiles<unsigned char>(to, to, to->area, to->area, 1, 0).empty());
}

TEST(TiledScaling, EveryTileCountGivesTheSamePixels)
{
    auto const source = Picture(IntRect(0, 0, 301, 199));
    // 301 / 97 and 199 / 64 are not whole numbers, so a tile that worked out its sample positions
    // from its own corner instead of the whole picture's would differ from the reference.
    IntRect const to(0, 0, 97, 64);
    Image<unsigned char> reference(Rgb(), to);
    ImageResize::ScaleBuffer(reference, *source, 1, Rgb(), source->area, to, 1);
    for (int tiles : {2, 3, 4, 7, 16})
    {
        Image<unsigned char> scaled(Rgb(), to);
        ImageResize::ScaleBuffer(scaled, *source, 1, Rgb(), source->area, to, tiles);
        EXPECT_TRUE(SamePixels(reference, scaled)) << tiles;
    }
    // Equal sizes copy.
    Image<unsigned char> copy(Rgb(), source->area);
    ImageResize::ScaleBuffer(copy, *source, 1, Rgb(), source->area, source->area, 4);
    EXPECT_TRUE(SamePixels(copy, *source));
    // 16-bit samples the same way; 4-byte samples are left alone.
    auto const wide = std::make_shared<Image<unsigned short>>(
        MakeImage<unsigned short>(Rgb(), IntRect(0, 0, 80, 60), [](int x, int y, int c) { return x * 300 + y * 100 + c; }));
    // Samples of the source reach 79 x 300 + 59 x 100 + 2 = 29602, so both bytes of a sample carry
    // data.
    Image<unsigned short> a(Rgb(), IntRect(0, 0, 33, 25)), b(Rgb(), IntRect(0, 0, 33, 25));
    ImageResize::ScaleBuffer(a, *wide, 2, Rgb(), wide->area, a.area, 1);
    ImageResize::ScaleBuffer(b, *wide, 2, Rgb(), wide->area, b.area, 6);
    EXPECT_TRUE(SamePixels(a, b));
    BFImageBuffer floats(Rgb(), IntRect(0, 0, 4, 4), 4);
    // The factor 4 is the number of rows, not the sample size, and has to follow the height of the
    // area above.
    std::memset(floats.data, 0x5A, size_t(floats.rowStride) * 4);
    ImageResize::ScaleBuffer(floats, floats, 4, Rgb(), floats.area, floats.area, 2);
    EXPECT_EQ(static_cast<unsigned char*>(floats.data)[0], 0x5A);
}
