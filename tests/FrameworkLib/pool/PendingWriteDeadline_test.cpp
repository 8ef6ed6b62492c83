/*
 * Checks how long a pending write is put off. A change gets the smaller of the quiet interval and
 * what is left of the cap, which counts from the first waiting change, and written() ends the
 * wait. Times are passed in as numbers, so nothing sleeps.
 */
#include "PendingWriteDeadline.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct DeadlineCase
{
    const char* name;
    std::vector<qint64> changesAt;
    int expectedDelay; // after the last change
};

} // namespace

TEST(PendingWriteDeadline, EachChangePutsTheWriteOffUpToTheCap)
{
    // Quiet interval 1500 ms, cap 10 s after the first waiting change.
    const std::vector<DeadlineCase> cases {
        { "one change waits the quiet interval", { 0 }, 1500 },
        { "a second change starts the wait again", { 0, 1000 }, 1500 },
        { "a change every second postpones the write", { 0, 1000, 2000, 3000 }, 1500 },
        { "close to the cap only the rest is left", { 0, 3000, 6000, 9000 }, 1000 },
        { "at the cap the write is due at once", { 0, 5000, 10000 }, 0 },
        { "past the cap it is never negative", { 0, 5000, 12000 }, 0 },
    };
    for (const DeadlineCase& c : cases) {
        // A new object per case, because the cap depends on the first change it was told of.
        PendingWriteDeadline deadline(1500, 10000);
        int delay = -1;
        for (qint64 at : c.changesAt)
            delay = deadline.delayAfterChange(at);
        EXPECT_EQ(delay, c.expectedDelay) << c.name;
        EXPECT_TRUE(deadline.isWaiting()) << c.name;
    }
}

TEST(PendingWriteDeadline, AWriteStartsANewWait)
{
    PendingWriteDeadline deadline(1500);
    EXPECT_EQ(deadline.delayAfterChange(0), 1500);
    // The cap ends at 3000, so 500 is left, less than the interval of 1500.
    EXPECT_EQ(deadline.delayAfterChange(2500), 500);
    deadline.written();
    EXPECT_FALSE(deadline.isWaiting());
    // The cap counts from the first change after the write.
    EXPECT_EQ(deadline.delayAfterChange(2600), 1500);
    EXPECT_EQ(deadline.delayAfterChange(4000), 1500);
    // The first change came at 2600, so the cap ends at 5600 and 600 is left.
    EXPECT_EQ(deadline.delayAfterChange(5000), 600);
}

TEST(PendingWriteDeadline, TheDefaultCapIsThreeSeconds)
{
    PendingWriteDeadline deadline(100000);
    EXPECT_EQ(deadline.delayAfterChange(0), 3000);
}
