// The performance strip: the task log and the filtered average from the
// task tracker, and the reconciler's fill rate on a clock of the test's own.
#include <gtest/gtest.h>

#include "BannerWidget.h"
#include "PerformanceBanner.h"
#include "TaskTracker.h"
#include "UiTestApplication.h"

#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {

// The tests feed the banner by calling its slots directly with task names, durations and finished
// fills, then read its texts. Task tracking is tied to the banner's lifetime, and the fill rate
// takes its time from a clock that a test can replace. Durations show minutes unpadded, seconds in
// two digits and milliseconds in three: 75123 is 60000 + 15000 + 123, so "1:15.123".
TEST(PerformanceBanner, DurationsReadMinutesSecondsAndMilliseconds)
{
    EXPECT_EQ(PerformanceBanner::formatDuration(75123), "1:15.123");
    EXPECT_EQ(PerformanceBanner::formatDuration(5), "0:00.005");
    EXPECT_EQ(PerformanceBanner::formatDuration(60000), "1:00.000");
}

// Goes through one banner's life, from turning the tracker on to turning it off when deleted.
TEST(PerformanceBanner, TimingIsOnWhileItLivesAndTheFilterPicksTheAverage)
{
    BannerWidget host;
    auto* banner = new PerformanceBanner(false, nullptr);
    host.addBanner(banner);
    host.show();
    EXPECT_TRUE(TaskTracker::isEnabled());
    banner->onTaskFinished("Thumbnail", 12);
    EXPECT_EQ(banner->logText(), "Thumbnail: 0:00.012");
    // Without a filter text, tasks are logged but there is no average.
    EXPECT_TRUE(banner->averageText().isEmpty());

    auto* filter = banner->findChild<QLineEdit*>("filter");
    QTest::keyClicks(filter, "Render");
    banner->onTaskFinished("Thumbnail", 30);
    // The filter is "Render" and the case matters, so "render" is kept out of the log just like
    // "Thumbnail".
    banner->onTaskFinished("render", 30);
    EXPECT_EQ(banner->logText(), "Thumbnail: 0:00.012");
    banner->onTaskFinished("RenderPreview", 100);
    banner->onTaskFinished("RenderPreview", 301);
    // (100 + 301) / 2 is 200.5, cut to 200 whole milliseconds.
    EXPECT_EQ(banner->averageText(), "avg: 0:00.200");
    EXPECT_TRUE(banner->findChild<QToolButton*>("resetButton")->isVisible());
    // Typing empties the kept durations; the next match is the average.
    QTest::keyClick(filter, Qt::Key_Backspace);
    // The text is "Render" again, yet the earlier durations do not come back.
    QTest::keyClicks(filter, "r");
    EXPECT_TRUE(banner->averageText().isEmpty());
    banner->onTaskFinished("RenderPreview", 42);
    EXPECT_EQ(banner->averageText(), "avg: 0:00.042");

    filter->clear();
    // The log holds 1000 lines, so of "t0" to "t1000" the oldest is dropped and "t1" comes first.
    for (int i = 0; i < 1001; ++i)
        banner->onTaskFinished(QStringLiteral("t%1").arg(i), 1);
    const QStringList lines = banner->logText().split('\n');
    EXPECT_EQ(lines.size(), 1000);
    EXPECT_EQ(lines.first(), "t1: 0:00.001");
    // The banner is taken out of its host before it is deleted; its end is what turns tracking
    // off.
    delete host.takeBanner("performanceBanner");
    EXPECT_FALSE(TaskTracker::isEnabled());
}

TEST(PerformanceBanner, TheFillRateCountsFromTheFirstFill)
{
    PerformanceBanner banner(false, nullptr);
    qint64 now = 1000;
    // The clock reads the local by reference, so assigning to now moves the time on.
    banner.setClock([&] { return now; });
    banner.onFillFinished();
    banner.updateLabel();
    // The first fill only marks the start; with no time passed there is no rate to show.
    EXPECT_TRUE(banner.fillRateText().isEmpty());
    now = 1500;
    banner.onFillFinished();
    // Two fills in 500 ms make 4 a second, the first one included. The label is not updated by
    // hand here, so the macro runs the event loop until it changes.
    QTRY_COMPARE_WITH_TIMEOUT(banner.fillRateText(), QString("filled: 2; elapsed: 500ms (4/sec)"), 10000);
}

} // namespace
