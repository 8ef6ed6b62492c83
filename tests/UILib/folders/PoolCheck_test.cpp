// The folder view's pool checks run off the GUI thread with a client of
// their own; the answer comes back on the owner's thread, or not at all once
// the owner is gone.
#include "MediaItemsPool.h"
#include "PoolCheck.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <memory>

namespace {

// What the check saw on its own thread; it waits at the gate until let go.
struct HeldCheck
{
    QSemaphore gate;
    std::atomic<QThread*> ranOn{nullptr};
    std::atomic<bool> ended{false};
    QMutex mutex;
    QString folder;
    bool hadPool = false;

    PoolCheck::Check check(bool result)
    {
        return [this, result](MediaItemsPool& pool, const QString& asked) {
            {
                QMutexLocker locker(&mutex);
                folder = asked;
                hadPool = pool.pool() != nullptr;
            }
            ranOn = QThread::currentThread();
            gate.acquire();
            ended = true;
            return result;
        };
    }
};

} // namespace

TEST(PoolCheck, TheCheckRunsOffTheGuiThreadAndAnswersOnIt)
{
    for (const bool result : {true, false}) {
        SCOPED_TRACE(result);
        QObject owner;
        HeldCheck held;
        int answers = 0;
        bool answer = !result;
        QThread* answeredOn = nullptr;
        PoolCheck::start(&owner, QStringLiteral("/trip/day1/"), held.check(result), [&](bool checked) {
            ++answers;
            answer = checked;
            answeredOn = QThread::currentThread();
        });
        // The start came back while the check is still held.
        ASSERT_TRUE(waitFor([&] { return held.ranOn.load() != nullptr; }));
        EXPECT_NE(held.ranOn.load(), QThread::currentThread());
        QCoreApplication::processEvents();
        EXPECT_EQ(answers, 0);
        held.gate.release();
        ASSERT_TRUE(waitFor([&] { return answers > 0; }));
        EXPECT_EQ(answers, 1);
        EXPECT_EQ(answer, result);
        EXPECT_EQ(answeredOn, QThread::currentThread());
        QMutexLocker locker(&held.mutex);
        EXPECT_EQ(held.folder, QStringLiteral("/trip/day1/"));
        EXPECT_TRUE(held.hadPool);
    }
}

TEST(PoolCheck, AnOwnerGoneBeforeTheEndHearsNothing)
{
    auto owner = std::make_unique<QObject>();
    HeldCheck held;
    bool answered = false;
    PoolCheck::start(owner.get(), QStringLiteral("/trip/"), held.check(true), [&](bool) { answered = true; });
    ASSERT_TRUE(waitFor([&] { return held.ranOn.load() != nullptr; }));
    owner.reset();
    held.gate.release();
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_TRUE(held.ended);
    QCoreApplication::processEvents();
    EXPECT_FALSE(answered);
}
