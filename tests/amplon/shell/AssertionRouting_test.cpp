#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <thread>

#include "AssertionRouting.h"
#include "BFDebugUtil.h"
#include "ShellMessages.h"
#include "UiWait.h"

using namespace amplon;

// Two worker threads fail a check at once: each is asked about on the main
// thread, one after the other, and each worker goes on after its answer.
TEST(AssertionRouting, TwoWorkersAreAskedOnTheMainThreadOneAtATime)
{
    AssertionRouting::Install();
    std::atomic<int> asked{0}, open{0}, most{0};
    bool offMain = false;
    ShellMessages::setHandler([&](ShellMessages::Kind, QString const& text) {
        offMain = offMain || QThread::currentThread() != QCoreApplication::instance()->thread();
        most = std::max(most.load(), ++open);
        EXPECT_TRUE(text.contains("An internal check failed")) << text.toStdString();
        QThread::msleep(50);
        --open;
        ++asked;
        return true;
    });
    std::atomic<int> finished{0};
    std::thread a([&] {
        BF_ASSERT_MSG(false, "first worker");
        ++finished;
    });
    std::thread b([&] {
        BF_ASSERT_MSG(false, "second worker");
        ++finished;
    });
    EXPECT_TRUE(test::UiWait([&] { return finished == 2; }, 10000));
    a.join();
    b.join();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(most, 1);
    EXPECT_FALSE(offMain);
    ShellMessages::setHandler(nullptr);
}

// A main thread that never turns its loop does not hold the worker past the
// bound.
TEST(AssertionRouting, AWorkerGoesOnWhenTheMainThreadDoesNotAnswer)
{
    AssertionRouting::Install();
    AssertionRouting::setWaitMs(300);
    ShellMessages::setHandler([](ShellMessages::Kind, QString const&) { return true; });
    QElapsedTimer clock;
    clock.start();
    std::thread worker([] { BF_ASSERT(false); });
    worker.join();
    EXPECT_GE(clock.elapsed(), 250);
    EXPECT_LT(clock.elapsed(), 5000);
    // The late question is still answered once the loop turns.
    QCoreApplication::processEvents();
    AssertionRouting::setWaitMs(30000);
    ShellMessages::setHandler(nullptr);
}
