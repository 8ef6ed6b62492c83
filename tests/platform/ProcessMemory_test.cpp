// The process's anonymous resident memory, beside the kernel's own account
// of it in /proc/self/status.
#include <gtest/gtest.h>

#include "ProcessMemory.h"

#include <fstream>
#include <string>
#include <vector>

namespace {

uint64_t rssAnonBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("RssAnon:", 0) == 0)
            return std::stoull(line.substr(8)) * 1024;
    return 0;
}

TEST(ProcessMemory, FollowsTheKernelsAnonymousResidentMemory)
{
    constexpr uint64_t MB = 1048576;
    const uint64_t before = ProcessMemory::anonymousResidentBytes();
    ASSERT_GT(before, 0u);
    EXPECT_NEAR(double(before), double(rssAnonBytes()), double(8 * MB));
    {
        // Written, so resident; the kernel counts pages of this process only.
        const std::vector<char> block(96 * MB, 1);
        const uint64_t with = ProcessMemory::anonymousResidentBytes();
        EXPECT_GE(with, before + 90 * MB);
        EXPECT_NEAR(double(with), double(rssAnonBytes()), double(8 * MB));
        ASSERT_EQ(block[48 * MB], 1);
    }
    EXPECT_LT(ProcessMemory::anonymousResidentBytes(), before + 16 * MB);
}

} // namespace
