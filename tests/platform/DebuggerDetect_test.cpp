/*
 * Feeds ParseTracerPid text in the form of Linux's /proc status: 0 is a valid answer, a missing or
 * non-numeric field gives none.
 */
#include "DebuggerDetect.h"

#include <gtest/gtest.h>

namespace
{
TEST(DebuggerDetect, ParsesTracerPid)
{
    EXPECT_EQ(DebuggerDetect::ParseTracerPid("Name:\tx\nTracerPid:\t0\nUid:\t0\n"), 0L);
    EXPECT_EQ(DebuggerDetect::ParseTracerPid("Name:\tx\nTracerPid:\t4711\n"), 4711L);
    EXPECT_FALSE(DebuggerDetect::ParseTracerPid("Name:\tx\n").has_value());
    EXPECT_FALSE(DebuggerDetect::ParseTracerPid("TracerPid:\tabc\n").has_value());
}
} // namespace
