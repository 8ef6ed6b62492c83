// A card copy's progress in a notification, and its cancel.
#include "IngestProgress.h"
#include "IngestProgressAbortDelegate.h"
#include "NotificationManager.h"
#include "ProgressNotification.h"
#include "WaitFor.h"
#include "WindowConfiguration.h"

#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The members build in declaration order and go in reverse: the manager is given the address of
// the window configuration, and the progress that of the manager, so each is declared after what
// it points to.
class IngestProgressTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        windows.setPrimaryWindow(&window);
        window.show();
    }
    // What a worker thread's reports turn into.
    void report(double d)
    {
        progress.abortDelegate()->UpdateProgress(d);
        // The condition is never true, so waitFor runs to its limit of 20. That gives a report
        // which arrives through the event loop time to reach the notification before the caller
        // checks it.
        waitFor([] { return false; }, 20);
    }

    QMainWindow window;
    WindowConfiguration windows;
    NotificationManager manager{&windows};
    IngestProgress progress{&manager};
};

TEST_F(IngestProgressTest, TheBarNeverMovesBackAndOneEndsTheCopy)
{
    QSignalSpy began(&progress, &IngestProgress::ingestBegan);
    QSignalSpy ended(&progress, &IngestProgress::ingestEnded);
    report(0.2);
    ASSERT_NE(progress.notification(), nullptr);
    // Found by object name. The bar belongs to this notification, so the pointer must not be used
    // after the copy has ended and the notification may be gone.
    QProgressBar* bar = progress.notification()->findChild<QProgressBar*>("progressBar");
    EXPECT_EQ(bar->value(), 20);
    report(0.5);
    // A late, lower report must not pull the bar back: after 0.5 the 0.4 is passed over and the
    // bar stays at 50.
    report(0.4);
    EXPECT_EQ(bar->value(), 50);
    report(1.0);
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(progress.notification(), nullptr);

    // The next copy gets a notification of its own.
    report(0.1);
    // One start at 0.2 and another at 0.1. The rule against moving back holds within one copy, so
    // after an end a lower value is accepted as the start of the next.
    EXPECT_EQ(began.count(), 2);
}

TEST_F(IngestProgressTest, AFatalErrorWithoutANotificationShowsNothing)
{
    // No progress was reported before, so there is no notification to mark as failed, and the
    // error must not bring one up.
    progress.abortDelegate()->fatalErrorRequested("The card was removed");
    waitFor([] { return false; }, 20);
    EXPECT_EQ(progress.notification(), nullptr);
    EXPECT_TRUE(manager.shownNotifications().isEmpty());
}

// Status lines from the worker reach the notification shown; a fatal error
// then marks it failed: its bar goes, its message stays and it keeps open.
TEST_F(IngestProgressTest, StatusAndAFatalErrorReachTheNotificationShown)
{
    report(0.3);
    ProgressNotification* shown = progress.notification();
    ASSERT_NE(shown, nullptr);
    auto* status = shown->findChild<QLabel*>("statusMessage");
    progress.abortDelegate()->statusChangedRequested("Copying IMG_0001.CR2");
    waitFor([] { return false; }, 20);
    EXPECT_EQ(status->text(), "Copying IMG_0001.CR2");
    progress.abortDelegate()->fatalErrorRequested("Cannot create folder for copying photos from card.");
    waitFor([] { return false; }, 20);
    EXPECT_EQ(status->text(), "Cannot create folder for copying photos from card.");
    EXPECT_FALSE(shown->findChild<QProgressBar*>("progressBar")->isVisible());
    EXPECT_FALSE(shown->isRunning());
    // A failure does not let go of the notification, whereas a report of 1.0 does.
    EXPECT_EQ(progress.notification(), shown);
}

TEST_F(IngestProgressTest, CancellingReachesTheWorkersAndTheEndSaysCancelled)
{
    bool workerCancelled = false;
    // The flag is checked right after the click without a wait, so the cancel has to arrive by
    // direct calls on the same thread.
    QObject::connect(progress.abortDelegate(), &IngestProgressAbortDelegate::abortRequested,
                     [&workerCancelled] { workerCancelled = true; });
    progress.showStatus("Copying 3 files...");
    ProgressNotification* shown = progress.notification();
    ASSERT_NE(shown, nullptr);
    shown->cancelClicked();
    EXPECT_TRUE(workerCancelled);
    EXPECT_TRUE(progress.abortDelegate()->AbortRequested());
    // Set up after the cancel, so the count covers only the end that the final report brings.
    QSignalSpy ended(&progress, &IngestProgress::ingestEnded);
    report(1.0);
    EXPECT_EQ(shown->findChild<QLabel*>("statusMessage")->text(), "Cancelled");
    // The end clears the request; otherwise the next copy would find itself already cancelled.
    EXPECT_FALSE(progress.abortDelegate()->AbortRequested());
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(progress.notification(), nullptr);
}

// A notification the user closed is forgotten without an end of the copy;
// the copy's next report brings a new one.
TEST_F(IngestProgressTest, ANotificationClosedByTheUserIsForgotten)
{
    QSignalSpy began(&progress, &IngestProgress::ingestBegan);
    QSignalSpy ended(&progress, &IngestProgress::ingestEnded);
    report(0.3);
    ASSERT_NE(progress.notification(), nullptr);
    // Deleting the widget plays the part of the user's closing it. The progress must notice this
    // by itself, since nothing tells it beforehand.
    delete progress.notification();
    EXPECT_EQ(progress.notification(), nullptr);
    report(0.6);
    ASSERT_NE(progress.notification(), nullptr);
    EXPECT_EQ(progress.notification()->findChild<QProgressBar*>("progressBar")->value(), 60);
    // The second start comes from the report of 0.6, which found no notification. The copy itself
    // never ended, so the other spy stays at 0.
    EXPECT_EQ(began.count(), 2);
    EXPECT_EQ(ended.count(), 0);
}

} // namespace
