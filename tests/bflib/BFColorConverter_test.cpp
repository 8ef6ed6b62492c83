/*
 * Checks that a colour conversion goes through one installable hook and returns its verdict. The
 * hook is shared by the whole process, so the fixture removes it after each test. When no hook is
 * set or the hook fails, the target must keep its old values and the log must name both models.
 */
#include "BFColorConverter.h"
#include "SystemLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

bool Inverting(int, const uint16_t* from, int, uint16_t* to)
{
    for (int i = 0; i < 4; ++i)
        to[i] = uint16_t(255 - from[i]);
    return true;
}

// Scribbles over its output and then fails.
bool Failing(int, const uint16_t*, int, uint16_t* to)
{
    for (int i = 0; i < 4; ++i)
        to[i] = 999;
    return false;
}

struct ConverterFixture : ::testing::Test
{
    // Runs even after a failed assertion, so no hook leaks into the next test.
    ~ConverterFixture() override { BFColorConverter::install(nullptr); }
};

} // namespace

TEST_F(ConverterFixture, NoHookAndAFailingHookLeaveTheTargetAndSaySo)
{
    const uint16_t from[4] = {10, 20, 30, 0};
    for (BFColorConverter::Hook hook : {BFColorConverter::Hook(nullptr), &Failing})
    {
        BFColorConverter::install(hook);
        uint16_t to[4] = {1, 2, 3, 4};
        std::string log;
        SystemLog::Sink const previous = SystemLog::SetSink([&log](const std::string& entry) { log += entry + '\n'; });
        EXPECT_FALSE(BFColorConverter::convert(0, from, 4, to));
        SystemLog::SetSink(previous);
        EXPECT_NE(log.find("model 0 to model 4"), std::string::npos) << log;
        // Failing has written 999 to its output by now, yet none of it may reach the caller's
        // array.
        EXPECT_EQ(std::vector<int>(to, to + 4), (std::vector<int>{1, 2, 3, 4}));
    }
}

TEST_F(ConverterFixture, TheInstalledHookConverts)
{
    BFColorConverter::install(&Inverting);
    EXPECT_EQ(BFColorConverter::installed(), &Inverting);
    const uint16_t from[4] = {0, 55, 255, 5};
    uint16_t to[4] = {};
    EXPECT_TRUE(BFColorConverter::convert(1, from, 1, to));
    // Each channel is 255 minus its input, so 55 gives 200 and 5 gives 250.
    EXPECT_EQ(std::vector<int>(to, to + 4), (std::vector<int>{255, 200, 0, 250}));
}
