#include "AlertHook.h"

#include <gtest/gtest.h>

namespace
{
TEST(AlertHook, ShowReportsWhetherAHandlerRan)
{
    AlertHook::Handler const original = AlertHook::SetHandler(nullptr);
    EXPECT_FALSE(AlertHook::Show("Header", "Message"));

    std::string seen;
    bool shows = true;
    AlertHook::SetHandler([&](const std::string& h, const std::string& m) {
        seen = h + "|" + m;
        return shows;
    });
    EXPECT_TRUE(AlertHook::Show("Header", "Message"));
    EXPECT_EQ(seen, "Header|Message");
    // A handler that could not show the alert leaves it to the caller.
    shows = false;
    EXPECT_FALSE(AlertHook::Show("Header", "Message"));
    AlertHook::SetHandler(original);
}
} // namespace
