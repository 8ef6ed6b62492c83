// The display profile layer against a real X server (Xvfb), in a process of
// its own because it sets DISPLAY.
#include "DisplayIccProfile.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(DisplayIccProfile, NoDisplayGivesNothing)
{
    unsetenv("DISPLAY");
    EXPECT_TRUE(DisplayIccProfile::read(0).empty());
    EXPECT_FALSE(DisplayIccProfile::publish(0, {1, 2, 3}));
}

TEST(DisplayIccProfile, ReadsTheRootWindowProperties)
{
    XvfbServer server;
    LV_REQUIRE_XVFB(server);
    setenv("DISPLAY", server.display().c_str(), 1);
    EXPECT_TRUE(DisplayIccProfile::read(0).empty());
    const std::vector<unsigned char> first(3000, 0x5a);
    const std::vector<unsigned char> second = {1, 2, 3, 4, 5};
    ASSERT_TRUE(DisplayIccProfile::publish(0, first));
    ASSERT_TRUE(DisplayIccProfile::publish(1, second));
    EXPECT_EQ(DisplayIccProfile::read(0), first);
    EXPECT_EQ(DisplayIccProfile::read(1), second);
    EXPECT_TRUE(DisplayIccProfile::read(2).empty());
    unsetenv("DISPLAY");
}

} // namespace
