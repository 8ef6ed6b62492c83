#include "AlertHook.h"

#include <gtest/gtest.h>

namespace
{
TEST(AlertHook, ShowReportsWhetherAHandlerRan)
{
    AlertHook::Handler const original = AlertHook::SetHandler(nullptr);
    EXPECT_FALSE(AlertHook::Show("Header", "Message"));

    std::string seen;
    AlertHook::SetHandler([&](const std::string& h, const std::string& m) { seen = h + "|" + m; });
    EXPECT_TRUE(AlertHook::Show("Header", "Message"));
    EXPECT_EQ(seen, "Header|Message");
    AlertHook::SetHandler(original);
}
} // namespace
