/*
 * Checks that createLibRawProcessor can be called from several threads at once and that each
 * processor belongs to its caller alone. The first test compares the addresses of 32 processors
 * made by 8 threads; the second follows one through a weak pointer until its last owner lets go.
 */
#include "CreateLibRawProcessor.h"

#include <libraw/libraw.h>

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

TEST(CreateLibRawProcessor, ThreadsCreatingAtOnceGetDistinctWorkingProcessors)
{
    constexpr int kThreads = 8;
    constexpr int kEach = 4;
    // Sized before the threads start, and each thread appends only to its own list, so no lock is
    // needed.
    std::vector<std::vector<std::shared_ptr<LibRaw>>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&made, t] {
            for (int i = 0; i < kEach; ++i)
                made[t].push_back(createLibRawProcessor());
        });
    for (std::thread& thread : threads)
        thread.join();

    std::set<LibRaw*> distinct;
    for (auto const& list : made)
        for (auto const& processor : list)
        {
            ASSERT_TRUE(processor);
            // A count of 1 means the factory keeps no owning reference.
            EXPECT_EQ(processor.use_count(), 1);
            // Working: refuses a missing file with LibRaw's own error code.
            EXPECT_NE(processor->open_file("/nonexistent/lumivane-test.cr2"), LIBRAW_SUCCESS);
            distinct.insert(processor.get());
        }
    // The lists still own every processor here, so no address can have been reused.
    EXPECT_EQ(distinct.size(), size_t(kThreads * kEach));
}

TEST(CreateLibRawProcessor, LastOwnerDestroysTheProcessor)
{
    std::weak_ptr<LibRaw> watch;
    {
        std::shared_ptr<LibRaw> processor = createLibRawProcessor();
        std::shared_ptr<LibRaw> copy = processor;
        watch = processor;
        processor.reset();
        EXPECT_FALSE(watch.expired());
    }
    EXPECT_TRUE(watch.expired());
}
