/*
 * Drives a path locker through a table of single locks and through sequences of tryLock, lock,
 * unlock, take and release by path. An entry belongs to one folder path and one request, while a
 * request may hold two paths. A refused tryLock leaves nothing behind, and a request frees a path
 * only while it is still the holder. Each test starts with an empty locker, so no state passes
 * between them.
 */
#include "ReconcileRequestPathLocker.h"

#include "LockReconcileRequest.h"

#include <gtest/gtest.h>

namespace {

// A request on one folder, or on a pair of folders.
ReconcileRequest on(const QString& path, bool recursive, const QString& second = QString())
{
    return LockReconcileRequest(path, second, recursive, false);
}

} // namespace

TEST(ReconcileRequestPathLocker, PlainAndRecursiveLocksCoverTheRightFolders)
{
    struct Case {
        QString lockPath;
        bool lockRecursive;
        QString query;
        bool queryRecursive;
        bool locked;
    };
    // A query collides in two directions: a recursive lock covers the folders below it, and a
    // recursive query meets locks below itself. So a plain lock on /a/b/ blocks a recursive query
    // for /a/ but not a plain one.
    const QList<Case> cases = {
        {"/a/", true, "/a/b/", false, true},
        {"/a/", true, "/a/b/", true, true},
        {"/a/", true, "/a/", false, true},
        {"/a/", false, "/a/b/", false, false},
        {"/a/", false, "/a/b/", true, false},
        {"/a/", false, "/a/", false, true},
        {"/a/", false, "/a/", true, true},
        {"/a/b/", false, "/a/", true, true},
        {"/a/b/", false, "/a/", false, false},
        {"/a/b/", true, "/a/", true, true},
        {"/a/b/", true, "/a/", false, false},
        // Whole segments only, and case is part of the name.
        {"/a/b/", true, "/a/bc/", false, false},
        {"/a/", true, "/ab/", false, false},
        {"/a/", true, "/A/b/", false, false},
        {"/a/", false, "/A/", false, false},
        {"/a/", true, "", false, false},
    };
    for (const Case& c : cases) {
        ReconcileRequestPathLocker locker;
        // The locker is new for each row, otherwise an entry of an earlier row could answer the
        // query.
        locker.lock(c.lockPath, c.lockRecursive, on(c.lockPath, c.lockRecursive));
        EXPECT_EQ(locker.isLocked(c.query, c.queryRecursive), c.locked)
            << c.lockPath.toStdString() << (c.lockRecursive ? " recursive" : " plain") << " query "
            << c.query.toStdString() << (c.queryRecursive ? " recursive" : " plain");
    }
}

TEST(ReconcileRequestPathLocker, TryLockTakesBothPathsOrNothing)
{
    ReconcileRequestPathLocker locker;
    const ReconcileRequest holder = on("/dst/", false);
    ASSERT_TRUE(locker.tryLock(holder));

    // /src/ is free but /dst/ is held, so the whole attempt must fail; keeping /src/ locked would
    // leave a path that no running request releases.
    const ReconcileRequest pair = on("/src/", false, "/dst/");
    EXPECT_FALSE(locker.tryLock(pair));
    EXPECT_FALSE(locker.isLocked("/src/", false));
    EXPECT_EQ(locker.lockingRequest("/dst/", true), holder);

    ASSERT_TRUE(locker.unlock(holder));
    ASSERT_TRUE(locker.tryLock(pair));
    EXPECT_EQ(locker.lockingRequest("/src/", true), pair);
    EXPECT_EQ(locker.lockingRequest("/dst/", true), pair);
    EXPECT_TRUE(locker.unlock(pair));
    EXPECT_TRUE(locker.isEmpty());
}

TEST(ReconcileRequestPathLocker, UnlockReleasesOnlyWhatTheRequestHolds)
{
    ReconcileRequestPathLocker locker;
    // Both requests carry the same values, so the expectations below hold only if requests are
    // told apart by identity and not by content.
    const ReconcileRequest first = on("/a/", false);
    const ReconcileRequest second = on("/a/", false);
    locker.lock("/a/", false, first);
    locker.lock("/a/", false, second); // replaces the entry of the same path

    // The replaced request can no longer free the path that another holds.
    EXPECT_FALSE(locker.unlock(first));
    EXPECT_EQ(locker.lockingRequest("/a/", true), second);
    EXPECT_TRUE(locker.unlock(second));
    EXPECT_FALSE(locker.unlock(second));

    // Case is part of the key: /A/ is another folder.
    locker.lock("/a/", false, first);
    EXPECT_TRUE(locker.take("/A/", false).isNull());
    EXPECT_EQ(locker.take("/a/", false), first);
}

TEST(ReconcileRequestPathLocker, UnlockPathReleasesTheTreeWithSecondPathsOnce)
{
    ReconcileRequestPathLocker locker;
    const ReconcileRequest plain = on("/a/x/", false, "/elsewhere/p/");
    const ReconcileRequest tree = on("/a/y/", true, "/elsewhere/t/");
    const ReconcileRequest sibling = on("/ab/", false);
    ASSERT_TRUE(locker.tryLock(plain));
    ASSERT_TRUE(locker.tryLock(tree));
    ASSERT_TRUE(locker.tryLock(sibling));

    // A plain release of /a/ reaches neither lock, since both lie below it.
    EXPECT_TRUE(locker.unlockPath("/a/", false).isEmpty());
    EXPECT_TRUE(locker.isLocked("/a/x/", false));

    // The recursive release finds both requests through their first paths and frees their second
    // paths too, though those lie outside /a/. Each request comes back once, and /ab/ stays
    // because it shares letters with /a/ but no whole segment.
    const QSet<ReconcileRequest> released = locker.unlockPath("/a/", true);
    EXPECT_EQ(released, QSet<ReconcileRequest>({plain, tree}));
    EXPECT_FALSE(locker.isLocked("/elsewhere/p/", false));
    EXPECT_FALSE(locker.isLocked("/elsewhere/t/", false));
    EXPECT_TRUE(locker.isLocked("/ab/", false));

    // A recursive lock above the path is released by the path too.
    const ReconcileRequest above = on("/r/", true);
    locker.lock("/r/", true, above);
    EXPECT_EQ(locker.unlockPath("/r/s/", false), QSet<ReconcileRequest>({above}));

    // Only the sibling comes back, which also shows that the release through /r/s/ removed the
    // entry of /r/ itself.
    EXPECT_EQ(locker.unlockAll(), QSet<ReconcileRequest>({sibling}));
    EXPECT_TRUE(locker.isEmpty());
}

TEST(ReconcileRequestPathLocker, LockingRequestPrefersExactEntries)
{
    ReconcileRequestPathLocker locker;
    const ReconcileRequest tree = on("/a/", true);
    locker.lock("/a/", true, tree);
    // With true the answer comes only from an entry for this very path; with false a recursive
    // lock further up may answer as well.
    EXPECT_TRUE(locker.lockingRequest("/a/b/", true).isNull());
    EXPECT_EQ(locker.lockingRequest("/a/b/", false), tree);
    EXPECT_TRUE(locker.lockingRequest("/ab/", false).isNull());

    const ReconcileRequest exact = on("/a/b/", false);
    locker.lock("/a/b/", false, exact);
    // Two entries now cover /a/b/, the recursive one above and its own, and its own wins.
    EXPECT_EQ(locker.lockingRequest("/a/b/", false), exact);
    EXPECT_EQ(locker.lockingRequest("/a/", true), tree);
}
