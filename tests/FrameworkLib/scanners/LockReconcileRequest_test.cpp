/*
 * Checks which paths a lock request keeps for a given source, destination and recursive flag, and
 * how the request that ends a lock differs from one that sets it. A table drives the lock cases.
 */
#include "LockReconcileRequest.h"

#include <gtest/gtest.h>

namespace {

TEST(LockReconcileRequest, ARecursiveLockKeepsOnlyTheOuterFolder)
{
    // The first three fields go into the request, the others are expected back. With "/p/a/" to
    // "/p/" and recursive, the destination holds the source, so the path becomes "/p/" and the
    // destination is empty. Without recursive both folders stay, unless they are the same.
    const struct {
        const char* src;
        const char* dst;
        bool recursive;
        const char* path;
        const char* destination;
        bool valid;
    } cases[] = {
        {"/p/", "/p/a/", true, "/p/", "", true},
        {"/p/a/", "/p/", true, "/p/", "", true},
        {"/p/", "/p/a/", false, "/p/", "/p/a/", true},
        {"/p/", "/p/", false, "/p/", "", true},
        {"/p/", "", true, "/p/", "", true},
        {"", "/q/", true, "", "/q/", false},
        // Paths are brought to folder form first, so prefixes are whole
        // path elements: "/p" holds nothing of "/pa/".
        {"/p", "/pa/", true, "/p/", "/pa/", true},
        {"/pa", "/p", true, "/pa/", "/p/", true},
        {"/p", "/p/a", true, "/p/", "", true},
        // Folders that differ by case alone are two folders.
        {"/p/", "/P/", true, "/p/", "/P/", true},
        {"/p/", "/P/a/", true, "/p/", "/P/a/", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.src) + " -> " + c.dst);
        const LockReconcileRequest lock(c.src, c.dst, c.recursive, true);
        EXPECT_EQ(lock.path(), c.path);
        EXPECT_EQ(lock.destination(), c.destination);
        EXPECT_EQ(lock.additionalPath(), c.destination);
        EXPECT_EQ(lock.recursive(), c.recursive);
        EXPECT_EQ(lock.isValid(), c.valid);
        EXPECT_EQ(lock.cause(), ReconcileRequest::CauseAdded);
        EXPECT_EQ(lock.priority(), -100);
        // A lock has nothing to load before it can be handled.
        EXPECT_EQ(lock.pendingMask(), 0);
    }
    const LockReconcileRequest unlock = LockReconcileRequest::unlock();
    // An unlock is valid with an empty path, while a lock with an empty source is not. The cause
    // tells the two apart.
    EXPECT_TRUE(unlock.isValid());
    EXPECT_TRUE(unlock.path().isEmpty());
    EXPECT_EQ(unlock.cause(), ReconcileRequest::CauseRemoved);
}

} // namespace
