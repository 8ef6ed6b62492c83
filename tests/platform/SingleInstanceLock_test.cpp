/*
 * Checks that a lock file admits one holder at a time and that a path that can't be opened is
 * reported apart from a lock held by another. Each test works in a fresh temporary folder that the
 * fixture makes and removes.
 */
#include "SingleInstanceLock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
class SingleInstanceLockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* temporary = std::getenv("TMPDIR");
        std::string pattern = std::string(temporary && *temporary ? temporary : "/tmp") + "/lv-instance-XXXXXX";
        // mkdtemp replaces the X characters in place, so the name is copied to folder_ only
        // afterwards.
        ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
        folder_ = pattern;
    }
    void TearDown() override
    {
        ::unlink((folder_ + "/running.lock").c_str());
        ::rmdir(folder_.c_str());
    }
    std::string folder_;
};

// Locks on the file are held per opening, so a second holder in the same
// process is turned away just as another process would be.
TEST_F(SingleInstanceLockTest, OneHolderAtATime)
{
    const std::string path = folder_ + "/running.lock";
    SingleInstanceLock first(path);
    SingleInstanceLock second(path);
    EXPECT_EQ(first.tryAcquire(), SingleInstanceLock::State::Held);
    // Asking again while holding the lock succeeds and must not count as a rival.
    EXPECT_EQ(first.tryAcquire(), SingleInstanceLock::State::Held);
    EXPECT_EQ(second.tryAcquire(), SingleInstanceLock::State::HeldElsewhere);
    EXPECT_FALSE(second.isHeld());
    first.release();
    EXPECT_FALSE(first.isHeld());
    EXPECT_EQ(second.tryAcquire(), SingleInstanceLock::State::Held);
}

TEST_F(SingleInstanceLockTest, AMissingFolderTakesNoLock)
{
    SingleInstanceLock lock(folder_ + "/missing/running.lock");
    EXPECT_EQ(lock.tryAcquire(), SingleInstanceLock::State::Unavailable);
    EXPECT_FALSE(lock.isHeld());
}
}  // namespace
