/*
 * Checks how LockWatcher turns the status bits and posted events of a LockTicket into signals.
 * Each test makes a ticket by hand, attaches a watcher and looks at the ticket's list of watchers,
 * the emitted signals or both. Answers travel through the Qt event queue, so signals are counted
 * after sendPostedEvents().
 */
#include "DualFolderLockData.h"
#include "LockWatcher.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include <memory>

namespace {

using Ticket = LockTicket<DualFolderLockData>;

// status is a set of bits, so one ticket can hold several answers at once, such as Locked and
// Unlocked.
std::shared_ptr<Ticket> ticketWithStatus(int status)
{
    auto ticket = std::make_shared<Ticket>();
    ticket->status = status;
    return ticket;
}

// A target that answered before the watcher came still reaches it.
TEST(LockWatcherTest, AttachingReplaysTheAnswersAlreadyGiven)
{
    LockWatcher<DualFolderLockData> watcher;
    QSignalSpy locked(&watcher, &LockWatcherBase::locked);
    QSignalSpy unlocked(&watcher, &LockWatcherBase::unlocked);
    QSignalSpy failed(&watcher, &LockWatcherBase::lockFailed);

    auto ticket = ticketWithStatus(Ticket::Locked | Ticket::Unlocked);
    watcher.attach(ticket);
    watcher.attach(ticket); // no second replay
    EXPECT_EQ(locked.count(), 0); // delivered through the event queue
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(locked.count(), 1);
    EXPECT_EQ(unlocked.count(), 1);
    EXPECT_EQ(failed.count(), 0);
    EXPECT_EQ(ticket->watchers.size(), 1);
}

TEST(LockWatcherTest, MovingToAnotherTicketDropsTheOldAnswers)
{
    LockWatcher<DualFolderLockData> watcher;
    QSignalSpy locked(&watcher, &LockWatcherBase::locked);
    QSignalSpy failed(&watcher, &LockWatcherBase::lockFailed);

    auto first = ticketWithStatus(Ticket::Locked);
    watcher.attach(first);
    auto second = ticketWithStatus(Ticket::LockFailed);
    // No events are delivered between the two attach() calls, so the first ticket's answer is
    // still queued and has to be discarded.
    watcher.attach(second);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(locked.count(), 0);
    EXPECT_EQ(failed.count(), 1);
    EXPECT_TRUE(first->watchers.isEmpty());

    QMutexLocker guard(&first->mutex);
    first->postToWatchers(LockEventBase::UnlockedKind); // reaches nobody
}

TEST(LockWatcherTest, DestroyedWatcherLeavesItsTicket)
{
    auto ticket = ticketWithStatus(Ticket::Requested);
    {
        LockWatcher<DualFolderLockData> watcher;
        watcher.attach(ticket);
        ASSERT_EQ(ticket->watchers.size(), 1);
    }
    // The test's shared pointer keeps the ticket alive after the watcher is gone; an entry left
    // behind would make the post below reach a destroyed object.
    EXPECT_TRUE(ticket->watchers.isEmpty());
    QMutexLocker guard(&ticket->mutex);
    ticket->postToWatchers(LockEventBase::LockedKind);
}

} // namespace
