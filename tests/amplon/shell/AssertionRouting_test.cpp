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

namespace {

class AssertionRoutingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AssertionRouting::Install();
        AssertionRouting::resetSuppression();
    }
    void TearDown() override
    {
        ShellMessages::setHandler(nullptr);
        AssertionRouting::setWaitMs(30000);
        AssertionRouting::resetSuppression();
    }
};

} // namespace

// Two worker threads fail at once: each is asked about on the main thread,
// one after the other, with the line and function in the text, and each
// worker goes on after its answer.
TEST_F(AssertionRoutingTest, TwoWorkersAreAskedOnTheMainThreadOneAtATime)
{
    std::atomic<int> asked{0}, open{0}, most{0};
    bool offMain = false;
    ShellMessages::setHandler([&](ShellMessages::Kind kind, QString const& text) {
        offMain = offMain || QThread::currentThread() != QCoreApplication::instance()->thread();
        most = std::max(most.load(), ++open);
        EXPECT_EQ(kind, ShellMessages::Question);
        EXPECT_TRUE(text.startsWith("Assertion failed on line ")) << text.toStdString();
        EXPECT_TRUE(text.contains("Continue viewing failed assertions?"));
        QThread::msleep(50);
        --open;
        ++asked;
        return true;
    });
    std::atomic<int> finished{0};
    auto fail = [&] {
        BF_ASSERT(false);
        ++finished;
    };
    std::thread a(fail), b(fail);
    EXPECT_TRUE(test::UiWait([&] { return finished == 2; }, 10000));
    a.join();
    b.join();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(most, 1);
    EXPECT_FALSE(offMain);
}

// No in the first box silences the second worker's, and any later one.
TEST_F(AssertionRoutingTest, NoSilencesTheRestOfTheRun)
{
    std::atomic<int> asked{0};
    ShellMessages::setHandler([&](ShellMessages::Kind, QString const&) {
        ++asked;
        return false;
    });
    std::atomic<int> finished{0};
    auto fail = [&] {
        BF_ASSERT(false);
        ++finished;
    };
    std::thread a(fail), b(fail);
    EXPECT_TRUE(test::UiWait([&] { return finished == 2; }, 10000));
    a.join();
    b.join();
    BF_ASSERT(false);
    EXPECT_EQ(asked, 1);
}

// A main thread that never turns its loop does not hold the worker past the
// bound.
TEST_F(AssertionRoutingTest, AWorkerGoesOnWhenTheMainThreadDoesNotAnswer)
{
    AssertionRouting::setWaitMs(300);
    ShellMessages::setHandler([](ShellMessages::Kind, QString const&) { return true; });
    QElapsedTimer clock;
    clock.start();
    std::thread worker([] { BF_ASSERT(false); });
    worker.join();
    EXPECT_GE(clock.elapsed(), 250);
    EXPECT_LT(clock.elapsed(), 5000);
    // The late question is answered once the loop turns.
    QCoreApplication::processEvents();
}
