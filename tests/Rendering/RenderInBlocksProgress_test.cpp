/*
 * Checks that progress within single blocks is turned into one overall fraction, weighted by block
 * size, that never goes back. A recording sink stands in as the parent that receives the
 * fractions, and one test reports from eight threads at once.
 */
#include "RenderInBlocksProgress.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace {

class RecordingSink : public ProgressUpdateSink
{
public:
    void UpdateProgress(double fraction) override
    {
        // The concurrent test reports from several threads, and a vector cannot take unguarded
        // parallel appends.
        std::lock_guard<std::mutex> lock(mutex);
        values.push_back(fraction);
    }
    std::mutex mutex;
    std::vector<double> values;
};

TEST(RenderInBlocksProgress, WeighsBlocksByPixels)
{
    RecordingSink sink;
    // Corners, not sizes: the blocks have 10000 and 30000 pixels, hence weights of 0.25 and 0.75.
    RenderInBlocksProgress progress({IntRect(0, 0, 100, 100), IntRect(0, 100, 300, 200)}, &sink);
    ASSERT_EQ(progress.weights.size(), 2u);
    EXPECT_FLOAT_EQ(progress.weights[0], 0.25f);
    EXPECT_FLOAT_EQ(progress.weights[1], 0.75f);

    progress.UpdateProgress(0.5);
    progress.UpdateProgress(1.0);
    progress.UpdateProgress(0.2);  // going back is not forwarded
    progress.NextBlock(1);
    progress.UpdateProgress(0.0);
    // The first block contributes its full 0.25 and half of the second adds 0.375, which gives
    // 0.625.
    progress.UpdateProgress(0.5);
    progress.UpdateProgress(1.0);
    std::vector<double> const expected{0.125, 0.25, 0.25, 0.25, 0.625, 1.0};
    ASSERT_EQ(sink.values.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(sink.values[i], expected[i], 1e-6) << i;
}

TEST(RenderInBlocksProgress, TinyBlocksWeighOnePixel)
{
    // The empty block counts as one pixel, so the total is 1 + 1 + 2 = 4 and the weights are 0.25,
    // 0.25 and 0.5.
    RenderInBlocksProgress progress({IntRect(0, 0, 1, 1), IntRect(), IntRect(0, 0, 2, 1)}, nullptr);
    for (float w : progress.weights)
        EXPECT_FLOAT_EQ(w, 1.0f / 4.0f + (w > 0.3f ? 0.25f : 0.0f));
    progress.UpdateProgress(1.0);  // no parent: dropped
    EXPECT_FLOAT_EQ(progress.reported, 0.25f);
}

TEST(RenderInBlocksProgress, ConcurrentUpdatesStayNonDecreasing)
{
    RecordingSink sink;
    RenderInBlocksProgress progress({IntRect(0, 0, 64, 64)}, &sink);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&progress, t] {
            // 7 and 2001 share no factor, so each thread reports each of the 2001 steps once, in
            // jumbled order. That includes 2000 / 2000 = 1.0, which therefore has to be the last
            // value to arrive.
            for (int i = 0; i <= 2000; ++i)
                progress.UpdateProgress(double((i * 7 + t * 131) % 2001) / 2000.0);
        });
    for (auto& thread : threads)
        thread.join();
    ASSERT_FALSE(sink.values.empty());
    for (size_t i = 1; i < sink.values.size(); ++i)
        ASSERT_LE(sink.values[i - 1], sink.values[i]) << i;
    EXPECT_DOUBLE_EQ(sink.values.back(), 1.0);
}

}  // namespace
