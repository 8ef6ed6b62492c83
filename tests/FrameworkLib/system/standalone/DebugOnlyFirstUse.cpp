// The first debug-only log line of a process creates the library's debug
// utility; a process of its own so that nothing else has created it before.
#include "BFDebugUtil.h"
#include "LogToConsole.h"

#include <gtest/gtest.h>

namespace {

TEST(DebugOnlyFirstUse, CreatesTheDebugUtilityAndStaysQuietAtLevelZero)
{
    ASSERT_EQ(DebugUtil::single.load(), nullptr);
    LogToConsoleIfDebug("not shown");
    ASSERT_NE(DebugUtil::single.load(), nullptr);
    EXPECT_EQ(DebugUtil::single.load()->DebugLevel(), 0);
}

} // namespace
