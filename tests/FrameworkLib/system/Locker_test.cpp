/*
 * Tests which folder locks exclude each other and how a target's locker carries out lock and
 * unlock requests. A table of held and requested folders is run through two MediaLock objects
 * against a FakeLockTarget in a thread of its own. Further tests cover direct grants, late
 * confirmations and events posted straight to the locker. The target works in another thread, so
 * its lockerIdle() state and call counters are polled with waitUntil() wherever a change may still
 * be on its way.
 */
#include "DualFolderLockData.h"
#include "LockerEvent.h"
#include "MediaLock.h"

#include "FakeLockTarget.h"
#include "TestWaiting.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Folders in folder-key form; r = recursive, s = shared.
DualFolderLockData pair(const QString& src, bool srcR, bool srcS, const QString& dst = QString(), bool dstR = false,
                        bool dstS = false)
{
    DualFolderLockData d;
    d.sourceFolder = src;
    d.sourceRecursive = srcR;
    d.sourceShared = srcS;
    d.destinationFolder = dst;
    d.destinationRecursive = dstR;
    d.destinationShared = dstS;
    return d;
}

#if defined(Q_OS_DARWIN) || defined(Q_OS_WIN)
// Decides the letter case row of the table: where case is ignored, /a/b/ lies below /A/ and is
// refused; elsewhere they are separate folders and it is granted.
constexpr bool kFoldersIgnoreCase = true;
#else
constexpr bool kFoldersIgnoreCase = false;
#endif

struct ConflictCase {
    const char* name;
    DualFolderLockData held;
    DualFolderLockData request;
    // The expected answer when the requester waits; with a time limit of 0 the test expects no
    // lock whatever stands here.
    bool granted;
};

// Found by GoogleTest through argument-dependent lookup, so that a failing case is shown by its
// name.
void PrintTo(const ConflictCase& c, std::ostream* os)
{
    *os << c.name;
}

const bool R = true;  // recursive
const bool S = true;  // shared
const bool n = false; // neither

// Two locks clash when a folder of one overlaps a folder of the other, unless both locks only
// read. Folders overlap if they are the same or if the upper one is locked recursively. One
// unshared destination makes the whole lock a writing one: a copy from /S/ to /D/ refuses even a
// reader of /S/. An empty folder overlaps nothing and does not turn a shared source into a writing
// lock.
const ConflictCase kConflictCases[] = {
    {"recursive request over a plain holder below it", pair("/A/B/", n, n), pair("/A/", R, n), false},
    {"plain request below a recursive holder", pair("/A/", R, n), pair("/A/B/", n, n), false},
    {"plain request below a plain holder", pair("/A/", n, n), pair("/A/B/", n, n), true},
    {"recursive request below a plain holder", pair("/A/", n, n), pair("/A/B/", R, n), true},
    {"sibling folders", pair("/A/", R, n), pair("/B/", R, n), true},
    {"name prefix is not a parent folder", pair("/A/", R, n), pair("/AB/", n, n), true},
    {"folder without its trailing slash", pair("/A", R, n), pair("/AB/", n, n), true},
    {"same folder with and without the slash", pair("/A/", n, n), pair("/A", n, n), false},
    {"same folder, holder writes", pair("/A/", n, n), pair("/A/", n, S), false},
    {"same folder, writer after a reader", pair("/A/", n, S), pair("/A/", n, n), false},
    {"same folder, two readers", pair("/A/", n, S), pair("/A/", n, S), true},
    {"reader below a recursive reader", pair("/A/", R, S), pair("/A/B/", n, S), true},
    {"writer below a recursive reader", pair("/A/", R, S), pair("/A/B/", n, n), false},
    {"reader of a copy's source beside the copy", pair("/S/", n, S, "/D/", R, n), pair("/S/", n, S), false},
    {"second copy from the same source", pair("/S/", R, S, "/D/", R, n), pair("/S/", R, S, "/E/", R, n), false},
    {"destination inside a held destination", pair("/S/", n, S, "/D/", R, n), pair("/X/", n, S, "/D/sub/", n, n),
     false},
    {"copy into the folder a copy reads", pair("/S/", R, S, "/D/", n, n), pair("/X/", n, S, "/S/", n, n), false},
    {"empty request beside a writer", pair("/A/", R, n), pair("", n, n), true},
    {"request with source equal to destination", pair("/Z/", n, n), pair("/A/", n, n, "/A/", n, n), true},
    {"letter case of the folder", pair("/A/", R, n), pair("/a/b/", n, n), !kFoldersIgnoreCase},
    {"letter case, same spelling", pair("/A/", R, n), pair("/A/b/", n, n), false},
};

// A holder takes `held`, then a second lock asks for `request`, both from
// the main thread, against a reconciler-like target on a thread of its own.
class LockConflictTest : public ::testing::TestWithParam<std::tuple<ConflictCase, int>>
{
protected:
    // With true the locker passes read-only locks on to the target as well, so lockCalls and
    // unlockCalls also count the readers of the table.
    FakeTargetThread targetThread{true};
};

TEST_P(LockConflictTest, RequestIsGrantedOrRefusedAsTheRulesSay)
{
    const ConflictCase& c = std::get<0>(GetParam());
    const int timeout = std::get<1>(GetParam());
    FakeLockTarget* target = targetThread.target();

    MediaLock holder({target->target()});
    // The holder waits without limit, so the request meets a granted lock and not one still
    // pending.
    ASSERT_TRUE(holder.tryLock(c.held, -1));

    MediaLock requester({target->target()});
    const bool granted = requester.tryLock(c.request, timeout);
    if (timeout == 0) {
        // Not waiting means not locked, whatever the rules say.
        EXPECT_FALSE(granted);
        EXPECT_EQ(requester.state(), MediaLock::Idle);
    } else {
        EXPECT_EQ(granted, c.granted);
        EXPECT_EQ(requester.state(), c.granted ? MediaLock::Locked : MediaLock::Idle);
    }

    // Nothing is unlocked after a refusal or a zero time limit: the requester is Idle by then and
    // gives back by itself whatever it asked for.
    if (granted) {
        EXPECT_TRUE(requester.tryUnlock(-1));
    }
    // With a limit of 0 the unlock would not wait for its confirmation and would return false, so
    // -1 is used instead.
    EXPECT_TRUE(holder.tryUnlock(timeout == 0 ? -1 : timeout));
    // Whatever happened, nothing stays locked.
    EXPECT_TRUE(waitUntil([&] { return target->lockerIdle(); }));
    // The counters change in the target's thread and are therefore polled; equal counts mean that
    // each lock that reached the target was also undone there.
    EXPECT_TRUE(waitUntil([&] { return target->lockCalls == target->unlockCalls; }));
}

// Each row runs without a limit, without waiting and with five seconds; the first and the last
// must give the same answer, since a refusal does not wait for the holder to let go.
INSTANTIATE_TEST_SUITE_P(Rules, LockConflictTest,
                         ::testing::Combine(::testing::ValuesIn(kConflictCases), ::testing::Values(-1, 0, 5000)));

// The media cache's locker grants read-only locks itself; the reconciler's
// passes them on.
TEST(LockerTest, ReadOnlyLockIsGrantedDirectlyOnlyWithoutForwarding)
{
    FakeTargetThread cache(false);
    FakeTargetThread reconciler(true);
    const DualFolderLockData readOnly = pair("/A/", R, S);

    MediaLock cacheLock({cache.target()->target()});
    ASSERT_TRUE(cacheLock.tryLock(readOnly, -1));
    EXPECT_EQ(cache.target()->lockCalls, 0);
    ASSERT_TRUE(cacheLock.tryUnlock(-1));
    EXPECT_EQ(cache.target()->unlockCalls, 0);

    MediaLock reconcilerLock({reconciler.target()->target()});
    ASSERT_TRUE(reconcilerLock.tryLock(readOnly, -1));
    EXPECT_EQ(reconciler.target()->lockCalls, 1);
    ASSERT_TRUE(reconcilerLock.tryUnlock(-1));
    EXPECT_EQ(reconciler.target()->unlockCalls, 1);

    // A writing lock always reaches the target.
    ASSERT_TRUE(cacheLock.tryLock(pair("/A/", R, S, "/B/", n, n), -1));
    // The source is shared, but the unshared destination /B/ makes this a writing lock, so the
    // count rises from 0 to 1.
    EXPECT_EQ(cache.target()->lockCalls, 1);
    ASSERT_TRUE(cacheLock.tryUnlock(-1));
    EXPECT_TRUE(cache.target()->lockerIdle());
}

TEST(LockerTest, ReaderIsRefusedBesideAWriterEvenWhenGrantedDirectly)
{
    FakeTargetThread cache(false);
    MediaLock writer({cache.target()->target()});
    ASSERT_TRUE(writer.tryLock(pair("/A/", R, n), -1));

    MediaLock reader({cache.target()->target()});
    // The locker has to compare a read-only request with the locks it holds before granting it
    // itself: /A/B/ lies below the recursive writer on /A/. The refusal comes at once despite -1,
    // and the same object can ask again later.
    EXPECT_FALSE(reader.tryLock(pair("/A/B/", n, S), -1));
    ASSERT_TRUE(writer.tryUnlock(-1));
    EXPECT_TRUE(reader.tryLock(pair("/A/B/", n, S), -1));
    EXPECT_TRUE(reader.tryUnlock(-1));
}

// An unlock that reaches the locker before the target confirmed the lock is
// carried out once it confirms.
TEST(LockerTest, UnlockBeforeConfirmationReleasesOnConfirmation)
{
    FakeTargetThread slow(true, FakeLockTarget::HoldLocks);
    FakeLockTarget* target = slow.target();
    MediaLock lock({target->target()});

    // HoldLocks keeps the target from confirming, so the 50 ms run out and the MediaLock withdraws
    // its request while the lock is still pending.
    EXPECT_FALSE(lock.tryLock(pair("/A/", R, n), 50));
    ASSERT_TRUE(waitUntil([&] { return target->lockCalls == 1; }));
    EXPECT_FALSE(target->lockerIdle());
    // The target has not been asked to unlock yet; the locker remembers the request and stays busy
    // until the confirmation.
    EXPECT_EQ(target->unlockCalls, 0);

    target->confirmHeld();
    EXPECT_TRUE(waitUntil([&] { return target->lockerIdle(); }));
    EXPECT_EQ(target->unlockCalls, 1);
}

// Only the two request kinds are acted on: any other kind leaves a held lock
// alone.
TEST(LockerTest, AnEventOfAnotherKindIsIgnored)
{
    using Request = LockerEvent<DualFolderLockData>;
    FakeTargetThread thread(true);
    FakeLockTarget* target = thread.target();
    auto ticket = std::make_shared<LockTicket<DualFolderLockData>>();
    ticket->data = pair("/A/", R, n);

    // postEvent() takes ownership of the event, while the shared ticket stays with the test, which
    // reads the answer from its status.
    QCoreApplication::postEvent(target->locker, new Request(ticket, Request::LockKind));
    ASSERT_TRUE(waitUntil([&] { return ticket->status == LockTicket<DualFolderLockData>::Locked; }));
    // The value 2 is neither LockKind nor UnlockKind.
    QCoreApplication::postEvent(target->locker, new Request(ticket, static_cast<Request::Kind>(2)));
    // Runs after the event above: both go through the target thread's queue.
    EXPECT_FALSE(target->lockerIdle());
    EXPECT_EQ(target->unlockCalls, 0);
    EXPECT_EQ(ticket->status, LockTicket<DualFolderLockData>::Locked);

    // An unlock with the same ticket still works, which shows that the lock survived the unknown
    // event.
    QCoreApplication::postEvent(target->locker, new Request(ticket, Request::UnlockKind));
    EXPECT_TRUE(waitUntil([&] { return target->lockerIdle(); }));
    EXPECT_EQ(target->unlockCalls, 1);
}

} // namespace
