// Timing named tasks: off costs nothing, a second start keeps the first,
// names are exact.
#include <gtest/gtest.h>

#include "TaskTracker.h"

#include <QSignalSpy>
#include <QTest>

namespace {

TEST(TaskTracker, TimesEachNamedTaskFromItsFirstStart)
{
    TaskTracker* tracker = TaskTracker::instance();
    // The switch is static and so holds for the whole process; both tests turn it off again at
    // their end.
    TaskTracker::setEnabled(true);
    QSignalSpy finished(tracker, &TaskTracker::taskFinished);
    EXPECT_EQ(tracker->finishTask("never started"), -1);
    EXPECT_EQ(finished.count(), 0);

    tracker->startTask("task");
    for (int round = 0; round < 3; ++round) {
        tracker->startTask("task2");
        QTest::qWait(100);
        // The wait lies before this second start. If it restarted the clock, finishTask() would
        // give about 0 instead of at least 100.
        tracker->startTask("task2");
        EXPECT_GE(tracker->finishTask("task2"), 100);
    }
    // "task" ran through all three rounds: 3 x 100 = 300.
    EXPECT_GE(tracker->finishTask("task"), 300);
    EXPECT_EQ(tracker->finishTask("task"), -1);
    // Three rounds of "task2" and one "task" make 4. The calls that returned -1 sent no signal.
    ASSERT_EQ(finished.count(), 4);
    EXPECT_EQ(finished.last().at(0).toString(), "task");

    // Exact names: letter case makes another task.
    tracker->startTask("MainView Load a.jpg");
    EXPECT_EQ(tracker->finishTask("MainView Load A.jpg"), -1);
    EXPECT_GE(tracker->finishTask("MainView Load a.jpg"), 0);
    TaskTracker::setEnabled(false);
}

TEST(TaskTracker, OffTimesNothingAndLeavesRunningTasksAlone)
{
    TaskTracker* tracker = TaskTracker::instance();
    TaskTracker::setEnabled(false);
    tracker->startTask("task");
    QTest::qWait(10);
    EXPECT_EQ(tracker->finishTask("task"), -1);

    TaskTracker::setEnabled(true);
    tracker->startTask("kept");
    TaskTracker::setEnabled(false);
    // Finishing while switched off gives -1 but does not drop the running task.
    EXPECT_EQ(tracker->finishTask("kept"), -1);
    TaskTracker::setEnabled(true);
    QTest::qWait(20);
    // The 20 ms passed before this start, so a result of 20 or more shows that the first start
    // still counts.
    tracker->startTask("kept");
    EXPECT_GE(tracker->finishTask("kept"), 20);
    TaskTracker::setEnabled(false);
}

} // namespace
