#include "SourceDecodeAhead.h"

#include "ProgressAbortDelegate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

BFImageBufferPtr raster(int width)
{
    return std::make_shared<BFImageBuffer>(PixelOrganization(), IntRect(0, 0, width, 2), 1, false);
}

ReadImageResult succeeded()
{
    return ReadImageResult(GenericResultCode::Succeeded);
}

// A decode that gives a raster width pixels wide after waiting waitMs.
SourceDecodeAhead::Decode giving(int width, int waitMs = 0)
{
    return [width, waitMs](BFImageBufferPtr& out, const std::shared_ptr<ProgressAbortDelegate>&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
        out = raster(width);
        return succeeded();
    };
}

// A decode that runs until it is aborted, and counts that it was.
SourceDecodeAhead::Decode untilAborted(std::atomic<int>& aborts)
{
    return [&aborts](BFImageBufferPtr& out, const std::shared_ptr<ProgressAbortDelegate>& abort) {
        while (!abort->AbortRequested())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ++aborts;
        out = raster(1);
        return ReadImageResult(GenericResultCode::Aborted);
    };
}

TEST(SourceDecodeAhead, ADecodeIsHandedOverOnceToItsOwnKeyAfterItEnds)
{
    SourceDecodeAhead ahead;
    EXPECT_TRUE(ahead.start("a", giving(7, 60)));
    EXPECT_FALSE(ahead.start("a", giving(9))) << "a second decode of the same file";
    BFImageBufferPtr out;
    ReadImageResult outcome(GenericResultCode::Failed);
    EXPECT_FALSE(ahead.take("b", out, outcome));
    EXPECT_FALSE(ahead.take("", out, outcome));
    EXPECT_FALSE(out);
    // The take waits for the decode still under way.
    ASSERT_TRUE(ahead.take("a", out, outcome));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->Width(), 7);
    EXPECT_TRUE(outcome.Succeeded());
    EXPECT_EQ(ahead.held(), 0);
    BFImageBufferPtr again;
    EXPECT_FALSE(ahead.take("a", again, outcome));
    EXPECT_FALSE(again);
}

TEST(SourceDecodeAhead, AFailedReadIsHandedOverButAThrowingOneIsLeftToTheCaller)
{
    SourceDecodeAhead ahead;
    ahead.start("cut", [](BFImageBufferPtr&, const std::shared_ptr<ProgressAbortDelegate>&) {
        return ReadImageResult(GenericResultCode::Failed);
    });
    ahead.start("bad", [](BFImageBufferPtr&, const std::shared_ptr<ProgressAbortDelegate>&) -> ReadImageResult {
        throw std::runtime_error("decoder fault");
    });
    BFImageBufferPtr out;
    ReadImageResult outcome(GenericResultCode::Succeeded);
    ASSERT_TRUE(ahead.take("cut", out, outcome));
    EXPECT_FALSE(outcome.Succeeded());
    EXPECT_FALSE(out);
    EXPECT_FALSE(ahead.take("bad", out, outcome));
    EXPECT_EQ(ahead.held(), 0);
}

TEST(SourceDecodeAhead, AThirdDecodeDropsTheOldestAndCancelStopsWhatRuns)
{
    std::atomic<int> aborts{0};
    SourceDecodeAhead ahead;
    ahead.start("first", untilAborted(aborts));
    ahead.start("second", giving(2));
    EXPECT_EQ(aborts.load(), 0);
    ahead.start("third", untilAborted(aborts));
    EXPECT_EQ(aborts.load(), 1);
    EXPECT_EQ(ahead.held(), SourceDecodeAhead::kMaxHeld);
    BFImageBufferPtr out;
    ReadImageResult outcome(GenericResultCode::Failed);
    EXPECT_FALSE(ahead.take("first", out, outcome));
    ahead.cancel();
    EXPECT_EQ(aborts.load(), 2);
    EXPECT_EQ(ahead.held(), 0);
    EXPECT_FALSE(ahead.take("second", out, outcome));
    EXPECT_FALSE(ahead.take("third", out, outcome));
    EXPECT_FALSE(out);
}

// A take waiting for a decode when it is cancelled gets nothing, at once.
TEST(SourceDecodeAhead, ATakeWaitingWhileTheDecodeIsCancelledGetsNothing)
{
    std::atomic<int> aborts{0};
    SourceDecodeAhead ahead;
    ahead.start("slow", untilAborted(aborts));
    std::atomic<int> taken{-1};
    std::thread job([&] {
        BFImageBufferPtr out;
        ReadImageResult outcome(GenericResultCode::Failed);
        taken = ahead.take("slow", out, outcome) ? 1 : 0;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(taken.load(), -1) << "the take waits for the decode";
    ahead.cancel();
    job.join();
    EXPECT_EQ(taken.load(), 0);
    EXPECT_EQ(aborts.load(), 1);
}

}  // namespace
