// The huge pages a run's threads may ask for, shared out from the kernel's
// count of free blocks in a real file laid out like /proc/buddyinfo.
#include <gtest/gtest.h>

#include "HugePageBudget.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

constexpr uint64_t kHuge = uint64_t(2) << 20;
constexpr auto kNever = std::chrono::hours(24);

class HugePageBudgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (::sysconf(_SC_PAGESIZE) != 4096)
            GTEST_SKIP() << "the lines below list 4 KiB pages";
        path = ::testing::TempDir() + "buddyinfo-XXXXXX";
        int const file = mkstemp(&path[0]);
        ASSERT_GE(file, 0);
        ::close(file);
    }
    void TearDown() override { std::remove(path.c_str()); }

    // A zone with this many free 2 MiB blocks (order 9).
    void writeFree(int hugePages)
    {
        std::ofstream out(path, std::ios::trunc);
        out << "Node 0, zone   Normal 7 7 7 7 7 7 7 7 7 " << hugePages << " 0\n";
    }

    std::string path;
};

TEST_F(HugePageBudgetTest, TakesWholeFreeHugePagesNotTakenSinceTheLastRead)
{
    struct Case
    {
        const char* name;
        int freeHugePages; // -1: no file
        bool readEachTime;
        std::vector<uint64_t> wanted;
        std::vector<uint64_t> granted;
    };
    const Case cases[] = {
        { "shared out", 10, false, { 4 * kHuge, 4 * kHuge, 4 * kHuge, kHuge }, { 4 * kHuge, 4 * kHuge, 2 * kHuge, 0 } },
        { "whole pages only", 10, false, { 3 * kHuge + kHuge / 2, kHuge - 1 }, { 3 * kHuge, 0 } },
        { "none free", 0, false, { 8 * kHuge }, { 0 } },
        // Read anew, the count is the kernel's again.
        { "read again", 10, true, { 8 * kHuge, 8 * kHuge }, { 8 * kHuge, 8 * kHuge } },
        // A kernel that does not say is asked for all.
        { "no count", -1, false, { 9 * kHuge + 1, 9 * kHuge }, { 9 * kHuge, 9 * kHuge } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.freeHugePages >= 0)
            writeFree(c.freeHugePages);
        else
            std::remove(path.c_str());
        HugePageBudget budget(path, c.readEachTime ? std::chrono::steady_clock::duration::zero() : kNever);
        for (size_t i = 0; i < c.wanted.size(); ++i)
            EXPECT_EQ(budget.take(c.wanted[i]), c.granted[i]) << i;
    }
}

// Threads asking together are given, all told, no more than is free.
TEST_F(HugePageBudgetTest, ThreadsAskingAtOnceShareTheFreePages)
{
    writeFree(10);
    HugePageBudget budget(path, kNever);
    std::atomic<uint64_t> granted { 0 };
    std::atomic<bool> go { false };
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&] {
            while (!go)
                std::this_thread::yield();
            granted += budget.take(4 * kHuge);
        });
    }
    go = true;
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(granted.load(), 10 * kHuge);
}

} // namespace
