#include "SourceDecodeAhead.h"

#include "ProgressAbortDelegate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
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

// Holds a decode that does not look at its abort (a file that does not
// answer) until it is opened.
struct Gate
{
    void open()
    {
        std::lock_guard<std::mutex> lock(mutex);
        opened = true;
        changed.notify_all();
    }

    std::mutex mutex;
    std::condition_variable changed;
    bool opened = false;
};

// A decode that waits for gate whatever its abort says; it holds token (and
// the gate) while it runs.
SourceDecodeAhead::Decode stuckUntil(const std::shared_ptr<Gate>& gate, const std::shared_ptr<int>& token)
{
    return [gate, token](BFImageBufferPtr& out, const std::shared_ptr<ProgressAbortDelegate>&) {
        std::unique_lock<std::mutex> lock(gate->mutex);
        gate->changed.wait(lock, [&gate] { return gate->opened; });
        out = raster(*token);
        return succeeded();
    };
}

bool endsWithin(const std::weak_ptr<int>& token, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!token.expired() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return token.expired();
}

// However a stuck decode is let go, the caller waits no longer than the
// stop wait, a take waiting for it gets nothing, and the decode's thread,
// once it can end, ends and lets go of all it held.
TEST(SourceDecodeAhead, ADecodeThatDoesNotStopIsLetGoWithinTheStopWait)
{
    using Ahead = std::unique_ptr<SourceDecodeAhead>;
    const struct
    {
        const char* name;
        std::function<void(Ahead&)> letGo;
        // No take may be inside an object being destroyed.
        bool waitingTake;
    } ways[] = {
        {"cancel", [](Ahead& ahead) { ahead->cancel(); }, true},
        {"destruction", [](Ahead& ahead) { ahead.reset(); }, false},
        {"a third start",
         [](Ahead& ahead) {
             ahead->start("second", giving(2));
             ahead->start("third", giving(3));
         },
         true},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        auto gate = std::make_shared<Gate>();
        auto token = std::make_shared<int>(5);
        const std::weak_ptr<int> watched = token;
        Ahead ahead = std::make_unique<SourceDecodeAhead>();
        ASSERT_TRUE(ahead->start("stuck", stuckUntil(gate, token)));
        token.reset();
        std::atomic<int> taken{-1};
        std::thread render;
        if (way.waitingTake) {
            render = std::thread([&taken, shared = ahead.get()] {
                BFImageBufferPtr out;
                ReadImageResult outcome(GenericResultCode::Failed);
                taken = shared->take("stuck", out, outcome) ? 1 : 0;
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            EXPECT_EQ(taken.load(), -1) << "the take waits for the decode";
        }

        const auto before = std::chrono::steady_clock::now();
        way.letGo(ahead);
        EXPECT_LT(std::chrono::steady_clock::now() - before,
                  std::chrono::milliseconds(SourceDecodeAhead::kStopWaitMs + 500));
        if (way.waitingTake) {
            render.join();
            EXPECT_EQ(taken.load(), 0);
            BFImageBufferPtr out;
            ReadImageResult outcome(GenericResultCode::Failed);
            EXPECT_FALSE(ahead->take("stuck", out, outcome));
        }
        EXPECT_FALSE(watched.expired()) << "the decode still runs";
        gate->open();
        EXPECT_TRUE(endsWithin(watched, std::chrono::seconds(5)));
    }
}

// Decodes that would not stop keep their memory until they end: they take
// the room of held ones, and once they end a start finds its room again.
TEST(SourceDecodeAhead, DecodesThatWouldNotStopCountTowardTheHeldOnesUntilTheyEnd)
{
    SourceDecodeAhead ahead;
    auto gate = std::make_shared<Gate>();
    auto token = std::make_shared<int>(5);
    ASSERT_TRUE(ahead.start("stuck 1", stuckUntil(gate, token)));
    ASSERT_TRUE(ahead.start("stuck 2", stuckUntil(gate, token)));
    ahead.cancel();
    EXPECT_EQ(ahead.held(), 0);
    EXPECT_FALSE(ahead.start("next", giving(3))) << "two stuck decodes fill the room";

    gate->open();
    const std::weak_ptr<int> watched = token;
    token.reset();
    ASSERT_TRUE(endsWithin(watched, std::chrono::seconds(5)));
    EXPECT_TRUE(ahead.start("next", giving(3)));
    BFImageBufferPtr out;
    ReadImageResult outcome(GenericResultCode::Failed);
    EXPECT_TRUE(ahead.take("next", out, outcome));
}

// A render whose own abort is set stops waiting for the decode ahead; the
// decode stays the cache's to cancel.
TEST(SourceDecodeAhead, ATakeStopsWaitingWhenItsCallerIsAborted)
{
    std::atomic<int> aborts{0};
    SourceDecodeAhead ahead;
    ahead.start("slow", untilAborted(aborts));
    auto callerAbort = std::make_shared<ProgressAbortDelegate>();
    std::atomic<int> taken{-1};
    std::thread render([&] {
        BFImageBufferPtr out;
        ReadImageResult outcome(GenericResultCode::Failed);
        taken = ahead.take("slow", out, outcome, callerAbort) ? 1 : 0;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(taken.load(), -1);
    const auto before = std::chrono::steady_clock::now();
    callerAbort->SetAbortRequested(true);
    render.join();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));
    EXPECT_EQ(taken.load(), 0);
    EXPECT_EQ(aborts.load(), 0);
    EXPECT_EQ(ahead.held(), 1);
    ahead.cancel();
    EXPECT_EQ(aborts.load(), 1);
}

}  // namespace
