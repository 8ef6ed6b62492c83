// The preview pyramid's background level runs against the pyramid's own
// life: dropped or reset while a level waits in the pool, rebuilt at once,
// and a blocking tiled scale while the pool is full. Run under
// ThreadSanitizer (scripts/test --tsan) too: a run that wrote into levels
// its pyramid had freed, or reported to a pyramid gone, would show there
// (and under the address sanitizer).

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>
#include <memory>
#include <thread>

#include "BFImageUtilsScaling.h"
#include "BlockedPool.h"
#include "ImagePyramid.h"
#include "RenderTestSupport.h"
#include "ScaleBuffer.h"
#include "SyntheticImages.h"

using namespace amplon;
using namespace amplon::test;

namespace {

QCoreApplication& Application()
{
    static int argc = 1;
    static char name[] = "AmplonRender_PyramidRuns";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? QCoreApplication::instance()
                                                                 : new QCoreApplication(argc, argv);
    return *app;
}

std::shared_ptr<Image<unsigned char>> Picture(IntRect const& area, int seed)
{
    return std::make_shared<Image<unsigned char>>(MakeImage<unsigned char>(
        Rgb(), area, [seed](int x, int y, int c) { return (x * 7 + y * 3 + c * 40 + seed) % 256; }));
}

void RunEventsFor(int ms, std::function<bool()> const& until = {})
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms && !(until && until()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

// The pool is full, so the first level's run waits in its queue when the
// pyramid goes: the pyramid neither waits for it nor takes the source from
// it, and the run lets the source go once it has ended.
TEST(PyramidRuns, APyramidDroppedWhileALevelWaitsLeavesTheRunItsPixels)
{
    Application();
    for (bool const destroyed : {true, false})
    {
        auto const source = Picture(IntRect(0, 0, 1000, 1000), 0);
        auto pyramid = std::make_unique<ImagePyramid>();
        int completed = 0;
        QObject::connect(pyramid.get(), &ImagePyramid::PyramidCompleted, [&completed] { ++completed; });
        {
            BlockedPool pool;
            ASSERT_EQ(pyramid->buildPyramid(source).code, 0);
            EXPECT_TRUE(pyramid->running());
            EXPECT_EQ(pyramid->readyLevels, 1);
            if (destroyed)
                pyramid.reset();
            else
                pyramid->reset();
            EXPECT_GT(source.use_count(), 1) << destroyed;
            EXPECT_FALSE(pool.releasedLate()) << destroyed;
        }
        EXPECT_EQ(source.use_count(), 1) << destroyed;
        RunEventsFor(200);
        EXPECT_EQ(completed, 0) << destroyed;
        if (!destroyed)
        {
            EXPECT_EQ(pyramid->readyLevels, 0);
            EXPECT_FALSE(pyramid->levelFor(IntRect(0, 0, 10, 10)));
        }
    }
}

// A run of an earlier build that ended unseen reports once its watcher
// watches the run of a new build: that report moves nothing on, and the new
// build completes once, each level the tent halving of the one before.
// 600 x 400 has four levels: 300 x 200, 150 x 100 and 75 x 50 below it.
TEST(PyramidRuns, AnEarlierBuildsLateReportDoesNotMoveANewBuildOn)
{
    Application();
    ImagePyramid pyramid;
    int completed = 0;
    QObject::connect(&pyramid, &ImagePyramid::PyramidCompleted, [&completed] { ++completed; });
    ASSERT_EQ(pyramid.buildPyramid(Picture(IntRect(0, 0, 1000, 1000), 0)).code, 0);
    // Its report waits in the event queue (unless its last levels ended
    // before they were watched, and the build is complete).
    while (pyramid.running())
        std::this_thread::yield();
    completed = 0;
    auto const second = Picture(IntRect(0, 0, 600, 400), 90);
    {
        BlockedPool pool;
        pyramid.reset();
        ASSERT_EQ(pyramid.buildPyramid(second).code, 0);
        RunEventsFor(200);
        EXPECT_EQ(pyramid.readyLevels, 1);
        EXPECT_EQ(pyramid.levelFor(IntRect(0, 0, 10, 10)), second);
        EXPECT_FALSE(pool.releasedLate());
    }
    RunEventsFor(20000, [&] { return completed > 0; });
    RunEventsFor(200);
    ASSERT_EQ(completed, 1);
    EXPECT_EQ(pyramid.readyLevels, 4);
    std::shared_ptr<Image<unsigned char>> above = second;
    for (IntRect const area : {IntRect(0, 0, 300, 200), IntRect(0, 0, 150, 100), IntRect(0, 0, 75, 50)})
    {
        std::shared_ptr<Image<unsigned char>> const level = pyramid.levelFor(area);
        ASSERT_TRUE(level);
        ASSERT_EQ(level->area, area);
        Image<unsigned char> expected(Rgb(), area);
        BFImageUtils::ScaleImage(expected, *above, above->area, area, BFImageUtils::Bilinear);
        EXPECT_TRUE(SamePixels(expected, *level)) << area.Width();
        above = level;
    }
}

// A blocking scale in tiles while every pool thread is busy: the caller
// scales the tiles nobody else took instead of waiting for helpers the
// pool cannot start, with the pixels of a scale in one tile.
TEST(PyramidRuns, ATiledScaleWithThePoolFullEndsOnTheCallersThread)
{
    auto const source = Picture(IntRect(0, 0, 301, 199), 5);
    IntRect const to(0, 0, 97, 64);
    Image<unsigned char> reference(Rgb(), to);
    BFImageUtils::ScaleImage(reference, *source, source->area, to, BFImageUtils::Bilinear);
    Image<unsigned char> scaled(Rgb(), to);
    {
        BlockedPool pool;
        ImageResize::ScaleBuffer(scaled, *source, 1, Rgb(), source->area, to, 6);
        EXPECT_FALSE(pool.releasedLate());
    }
    EXPECT_TRUE(SamePixels(reference, scaled));
}
