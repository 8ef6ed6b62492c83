/*
 * Exercises the shared memory queue and the named lock and condition, mostly with creator and
 * opener living in one process under a fresh name. Messages are sent through one object and taken
 * through another or the same one, and the shared file is also opened directly to look at it or to
 * damage it. The lock tests follow a name file to the semaphore it names. Objects left by a
 * crashed run are imitated by giving up ownership.
 */
#include "TestNames.h"

#include "ChannelLeftovers.h"
#include "IPCGetSharedMemoryDir.h"
#include "IPCMemoryBuffer.h"
#include "InterProcessException.h"
#include "MessageQueue.h"
#include "Mutex.h"
#include "NamedCondition.h"
#include "NamedMutex.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <semaphore.h>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{

using Clock = std::chrono::steady_clock;

// Fills a 16-byte queue slot exactly: 4 bytes of selector and 12 of text, where "abcdefghijk"
// takes 11 and its terminator the last.
struct Slot
{
    int32_t selector;
    char text[12];
};

// Never waits: false means that the queue was full, which the tests rely on to find its limit.
bool sendNumber(MessageQueue& queue, int32_t number)
{
    return queue.try_send(&number, sizeof(number), 0);
}

// Takes the next message without waiting and returns its first four bytes. That also works for a
// Slot, whose selector comes first.
int32_t receiveNumber(MessageQueue& queue)
{
    unsigned char buffer[768];
    std::size_t received = 0;
    unsigned int priority = 0;
    EXPECT_TRUE(queue.try_receive(buffer, sizeof(buffer), received, priority));
    int32_t number = -1;
    std::memcpy(&number, buffer, sizeof(number));
    return number;
}

// The queue's shared file, opened as the peer would to scribble on it.
std::unique_ptr<IPCMemoryBuffer> openFile(const std::string& name)
{
    // The name goes in before newBuffer, which takes no argument and works with the current name.
    auto file = std::make_unique<IPCMemoryBuffer>(false);
    file->setCurrentName(name);
    file->newBuffer();
    return file;
}

// Views the start of the file as int32 fields: index 0 is the capacity, 1 the slot size and 2 the
// head. The pointer goes into the buffer's mapping, so the buffer must outlive it.
int32_t* queueHeader(const std::unique_ptr<IPCMemoryBuffer>& file)
{
    return static_cast<int32_t*>(file->GetAddress());
}

TEST(MessageQueueTest, ChannelQueueFileHasTheExpectedSize)
{
    const std::string name = uniqueTestName("q");
    MessageQueue queue(Create_Only, name, 10, 768);
    // Ten slots of 768 bytes make 7680, and 52 more bytes come on top; the file itself is another
    // 9 bytes longer.
    EXPECT_EQ(MessageQueue::payloadSize(10, 768), 7732);
    struct stat st;
    ASSERT_EQ(::stat((IPCGetSharedMemoryDir() + "/" + name).c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 7741);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The opener is given no geometry and has to learn it from the file.
    MessageQueue opened(Open_Only, name);
    EXPECT_EQ(opened.capacity(), 10);
    EXPECT_EQ(opened.slotSize(), 768);
}

TEST(MessageQueueTest, FullQueueRefusesUntilOneIsTaken)
{
    const std::string name = uniqueTestName("q");
    MessageQueue queue(Create_Only, name, 10, 768);
    MessageQueue peer(Open_Only, name);
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(sendNumber(queue, i));
    EXPECT_FALSE(sendNumber(queue, 10));
    const int32_t eleventh = 10;
    const auto begin = Clock::now();
    // Even a timeout of 0 costs one poll step before the send gives up, hence the lower bound of 5
    // ms.
    EXPECT_FALSE(queue.timed_send(&eleventh, sizeof(eleventh), 0, 0));
    EXPECT_GE(Clock::now() - begin, std::chrono::milliseconds(5)) << "one poll step";

    // The eleventh goes out as soon as the peer takes one.
    std::thread taker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(receiveNumber(peer), 0);
    });
    EXPECT_TRUE(queue.timed_send(&eleventh, sizeof(eleventh), 0, 5000));
    // Joined before the loop below, so that message 0 is gone and peer is used by one thread at a
    // time.
    taker.join();
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(receiveNumber(peer), i);
}

TEST(MessageQueueTest, OrderHoldsAcrossTheWrap)
{
    const std::string name = uniqueTestName("q");
    MessageQueue queue(Create_Only, name, 4, 16);
    // Three messages a round in a ring of four slots: the second round begins in the last slot and
    // goes on in the first, so its messages straddle the wrap.
    for (int round = 0; round < 3; ++round)
    {
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(sendNumber(queue, round * 10 + i));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(receiveNumber(queue), round * 10 + i) << "round " << round;
    }
    unsigned char buffer[16];
    std::size_t received = 0;
    unsigned int priority = 0;
    EXPECT_FALSE(queue.try_receive(buffer, sizeof(buffer), received, priority));
    const auto begin = Clock::now();
    EXPECT_FALSE(queue.timed_receive(buffer, sizeof(buffer), received, priority, 20));
    EXPECT_GE(Clock::now() - begin, std::chrono::milliseconds(20));
}

TEST(MessageQueueTest, ShortMessageLeavesNoStaleBytes)
{
    const std::string name = uniqueTestName("q");
    // With a single slot the second message has to reuse the bytes of the first.
    MessageQueue queue(Create_Only, name, 1, 16);
    Slot longer{7, "abcdefghijk"};
    ASSERT_TRUE(queue.try_send(&longer, sizeof(longer), 0));
    receiveNumber(queue);
    ASSERT_TRUE(sendNumber(queue, 9));
    unsigned char buffer[32];
    // The fill shows which bytes the receive wrote. Bytes 4 to 15 belong to the slot and held the
    // longer message's text before; bytes 16 to 31 lie beyond the 16-byte slot and must come back
    // as zero too.
    std::memset(buffer, 0xee, sizeof(buffer));
    std::size_t received = 0;
    unsigned int priority = 0;
    ASSERT_TRUE(queue.try_receive(buffer, sizeof(buffer), received, priority));
    for (std::size_t i = 4; i < sizeof(buffer); ++i)
        ASSERT_EQ(buffer[i], 0) << "byte " << i;

    // One byte more than the slot holds is an error of the caller and throws, whereas a full queue
    // returns false.
    unsigned char tooLong[17] = {};
    EXPECT_THROW(queue.try_send(tooLong, sizeof(tooLong), 0), std::runtime_error);
}

struct CorruptionCase
{
    const char* what;
    int field;
    int32_t value;
};

TEST(MessageQueueTest, CorruptHeaderIsRefused)
{
    // Ten slots have the indexes 0 to 9, so a head of 10 is the first value out of range.
    const CorruptionCase cases[] = {
        {"head past the end", 2, 10},
        {"negative head", 2, -1},
        {"capacity changed", 0, 1000},
        {"slot size changed", 1, 70000},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string name = uniqueTestName("q");
        MessageQueue queue(Create_Only, name, 10, 768);
        auto file = openFile(name);
        // Changed while the queue is already open: the next send must check the header again, and
        // a fresh open must refuse it as well.
        queueHeader(file)[c.field] = c.value;
        EXPECT_THROW(sendNumber(queue, 1), InterProcessException);
        EXPECT_THROW(MessageQueue(Open_Only, name), InterProcessException);
    }
}

TEST(MessageQueueTest, GeometryLargerThanTheFileIsRefused)
{
    const std::string name = uniqueTestName("q");
    MessageQueue queue(Create_Only, name, 2, 16);
    auto file = openFile(name);
    queueHeader(file)[0] = 3; // three slots do not fit a file made for two
    EXPECT_THROW(MessageQueue(Open_Only, name), InterProcessException);
    EXPECT_THROW(MessageQueue(Create_Only, uniqueTestName("q"), 0, 768), std::runtime_error);
    EXPECT_THROW(MessageQueue(Create_Only, uniqueTestName("q"), 10, MessageQueue::MaxSlotSize + 1),
                 std::runtime_error);
}

TEST(MessageQueueTest, OwnerRemovesTheNamedObjects)
{
    const std::string name = uniqueTestName("q");
    const std::string file = IPCGetSharedMemoryDir() + "/" + name;
    {
        MessageQueue queue(Create_Only, name, 10, 768);
        {
            MessageQueue opened(Open_Only, name);
        }
        EXPECT_EQ(::access(file.c_str(), F_OK), 0) << "the opener removes nothing";
    }
    EXPECT_NE(::access(file.c_str(), F_OK), 0);
    // The queue keeps a condition and a lock beside its file, under its name with a suffix; the
    // owner has to remove these too.
    EXPECT_NE(::access((IPCGetSharedMemoryDir() + "/" + name + "_sentCond").c_str(), F_OK), 0);
    EXPECT_THROW(NamedMutex(Open_Only, name + "_mutex"), std::runtime_error);
}

TEST(NamedMutexTest, SemaphoreIsPrivateAndStaleOnesAreReplaced)
{
    const std::string name = uniqueTestName("m");
    // A crashed run left the lock taken, and the file naming its semaphore.
    std::string staleSemaphore;
    {
        NamedMutex crashed(Create_Only, name);
        ASSERT_TRUE(crashed.timedLock(100));
        // Without ownership the destructor leaves the name file and the taken semaphore behind, as
        // a crash would.
        crashed.setOwnership(false);
        staleSemaphore = crashed.semaphoreName();
    }

    NamedMutex mutex(Create_Only, name);
    EXPECT_NE(mutex.semaphoreName(), staleSemaphore);
    struct stat st;
    ASSERT_EQ(::stat(ChannelLeftovers::semaphoreFile(mutex.semaphoreName()).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(mutex.timedLock(100)) << "the new semaphore starts free";
    NamedMutex opened(Open_Only, name);
    EXPECT_EQ(opened.semaphoreName(), mutex.semaphoreName());
    // Both objects lead to the same semaphore, which mutex holds, so the opener runs into its time
    // limit.
    EXPECT_FALSE(opened.timedLock(50));
    // Bounds the plain lock() as well, which then throws instead of waiting on.
    opened.setLockTimeoutMs(50);
    EXPECT_THROW(opened.lock(), std::runtime_error);
    mutex.unlock();
    EXPECT_NO_THROW(opened.lock());
    opened.unlock();
    ::sem_unlink(("/" + staleSemaphore).c_str());
}

// Anyone can work out a name made of the channel and a process id, and take
// it first in the folder every user shares; the semaphore's own name has a
// random part instead, and the lock's name only leads to it through the
// private folder.
TEST(NamedMutexTest, TheSemaphoreNameHasARandomPart)
{
    const std::string name = uniqueTestName("m");
    const std::string prefix = "bfipc" + std::to_string(::getpid()) + "_";
    std::string first;
    {
        NamedMutex mutex(Create_Only, name);
        first = mutex.semaphoreName();
    }
    NamedMutex again(Create_Only, name);
    for (const std::string& made : {first, again.semaphoreName()})
    {
        // The two checks below start behind the prefix, so a wrong prefix ends the test here. With
        // it, a name is "bfipc", the process id, "_" and 16 lowercase hex digits.
        ASSERT_EQ(made.compare(0, prefix.size(), prefix), 0) << made;
        EXPECT_EQ(made.size(), prefix.size() + 16) << made;
        EXPECT_EQ(made.find_first_not_of("0123456789abcdef", prefix.size()), std::string::npos) << made;
    }
    EXPECT_NE(first, again.semaphoreName());
    EXPECT_NE(::access(ChannelLeftovers::semaphoreFile(first).c_str(), F_OK), 0) << "the owner removed it";
    EXPECT_NE(::access(ChannelLeftovers::semaphoreFile(name).c_str(), F_OK), 0) << "no semaphore of the lock's name";
}

TEST(NamedMutexTest, ForeignSemaphoreIsNotOpened)
{
    const std::string name = uniqueTestName("m");
    NamedMutex mutex(Create_Only, name);
    // The semaphore was made with mode 0600; one that others may write is refused even though its
    // name is right.
    ASSERT_EQ(::chmod(ChannelLeftovers::semaphoreFile(mutex.semaphoreName()).c_str(), 0666), 0);
    EXPECT_THROW(NamedMutex(Open_Only, name), std::runtime_error);
}

TEST(NamedMutexTest, ANameFileThatNamesNoSemaphoreOfOursIsRefused)
{
    // The name file's text comes from the peer: only a semaphore name of the
    // channel's form is opened.
    for (const char* text : {"", "../etc/passwd", "other_name", "bfipc1_/x", "bfipc1_0123456789abcdeg",
                             "bfipc1_0123456789abcdef"})
    {
        SCOPED_TRACE(text);
        const std::string name = uniqueTestName("m");
        // The buffer plays the name file and stays alive during the open. The fifth text ends in
        // g, which is no hex digit; the last has the right form but names no semaphore made by the
        // test.
        IPCMemoryBuffer file(name, "", 64, false);
        std::memcpy(file.GetAddress(), text, std::strlen(text) + 1);
        EXPECT_THROW(NamedMutex(Open_Only, name), std::runtime_error);
    }
}

TEST(NamedMutexTest, HostileNamesAreRefused)
{
    EXPECT_THROW(NamedMutex(Create_Only, "a/b"), std::runtime_error);
    EXPECT_THROW(NamedMutex(Open_Only, "../x"), std::runtime_error);
    EXPECT_THROW(NamedMutex(Create_Only, ""), std::runtime_error);
}

TEST(NamedConditionTest, TimedWaitSeesANotifyAndTimesOutWithout)
{
    const std::string name = uniqueTestName("c");
    NamedCondition condition(Create_Only, name);
    NamedCondition other(Open_Only, name);
    Mutex mutex;
    // The wait is entered with the mutex held and comes back with it held, on a timeout too: the
    // second wait and the final unlock count on that.
    mutex.lock();
    const auto begin = Clock::now();
    EXPECT_FALSE(condition.timed_wait(30, mutex));
    EXPECT_GE(Clock::now() - begin, std::chrono::milliseconds(30));

    std::thread notifier([&] {
        // The delay lets the wait begin first, and the notify comes from the other object, so it
        // has to travel through the shared state.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        other.notify_one();
    });
    EXPECT_TRUE(condition.timed_wait(5000, mutex));
    notifier.join();
    mutex.unlock();
}

} // namespace
