// Notifications over the main window and the progress notification.
#include "Notification.h"
#include "NotificationManager.h"
#include "ProgressNotification.h"
#include "ProgressNotificationProxy.h"
#include "WindowConfiguration.h"
#include "StyleManager.h"
#include "WaitFor.h"

#include <QApplication>
#include <QTemporaryDir>

#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include "UiGrab.h"

namespace {

// The window has a fixed size and place, so the tests can work out where a notification belongs.
// The manager holds the address of the configuration and is therefore declared after it.
class NotificationsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        windows.setPrimaryWindow(&window);
        window.resize(800, 600);
        window.move(100, 50);
        window.show();
    }

    QMainWindow window;
    WindowConfiguration windows;
    NotificationManager manager{&windows};
};

TEST_F(NotificationsTest, AMessageOfTheSameKindReplacesTheOlderOne)
{
    manager.showNotification("UIAction", "Saved", 2000);
    ASSERT_EQ(manager.shownNotifications().size(), 1);
    // A QPointer becomes null when its object is deleted, which lets the test watch the older
    // notification go without touching freed memory.
    QPointer<Notification> first = *manager.shownNotifications().begin();
    // Read now, because the first notification may not exist any more after the next call.
    const QPoint spot = first->pos();
    manager.showNotification("UIAction", "Saved", 2000);
    ASSERT_EQ(manager.shownNotifications().size(), 1);
    Notification* second = *manager.shownNotifications().begin();
    EXPECT_EQ(second->pos(), spot); // no cascade: the first is gone
    // The manager drops the older notification from its set at once, but its deletion may come
    // later through the event loop, so it is waited for.
    EXPECT_TRUE(waitFor([&first] { return first.isNull(); }));
    // Centred across, at four fifths of the free height.
    EXPECT_EQ(spot.x(), window.pos().x() + int((window.width() - second->width()) * 0.5));
    // With the window at y 50 and 600 high, a notification 40 high would sit at 50 + int(560 *
    // 0.8) = 498. The cast cuts off any fraction.
    EXPECT_EQ(spot.y(), window.pos().y() + int((window.height() - second->height()) * 0.8));
}

// Different identifiers keep the three from replacing one another, equal text gives them equal
// sizes, and the long time keeps them all open during the checks.
TEST_F(NotificationsTest, NotificationsOfOneSizeCascadeUpAndLeft)
{
    manager.showNotification("a", "Same", 60000);
    manager.showNotification("b", "Same", 60000);
    manager.showNotification("c", "Same", 60000);
    QList<QPoint> spots;
    for (Notification* n : manager.shownNotifications())
        spots << n->pos();
    // Sorted from right to left, so the check does not depend on the order in which the manager
    // lists them. Each later one sits 8 further left and 8 further up: from (300, 400) the next
    // are at (292, 392) and (284, 384).
    std::sort(spots.begin(), spots.end(), [](const QPoint& p, const QPoint& q) { return p.x() > q.x(); });
    ASSERT_EQ(spots.size(), 3);
    EXPECT_EQ(spots[1], spots[0] - QPoint(8, 8));
    EXPECT_EQ(spots[2], spots[0] - QPoint(16, 16));
    manager.closeAll();
    EXPECT_TRUE(manager.shownNotifications().isEmpty());
}

// The opacity stays at 1 up to step 80 and then falls evenly to 0 at step 100, so step 90 gives
// (100 - 90) / 20 = 0.5.
TEST_F(NotificationsTest, TheFadeKeepsFourFifthsOpaque)
{
    Notification n;
    const struct
    {
        int step;
        double opacity;
    } cases[] = {{0, 1.0}, {80, 1.0}, {90, 0.5}, {100, 0.0}};
    for (const auto& c : cases) {
        // Set by name through the property system. The name must match the declared property, or
        // Qt would just store a dynamic one and the opacity would not change.
        n.setProperty("autoCloseStep", c.step);
        EXPECT_NEAR(n.windowOpacity(), c.opacity, 0.01) << c.step; // kept in 8 bits
    }
    n.toggleAutoClose();
    EXPECT_TRUE(n.autoClose());
    n.toggleAutoClose();
    EXPECT_FALSE(n.autoClose());
    // The loop left the notification at opacity 0, so switching the automatic close off has to
    // bring back full opacity, not merely stop the fade.
    EXPECT_DOUBLE_EQ(n.windowOpacity(), 1.0);
}

TEST_F(NotificationsTest, SuppressedKindsAreNotShownButProgressIs)
{
    manager.setIdentifierEnabled("rendering", false);
    manager.showNotification("rendering", "Rendering", 2000);
    EXPECT_TRUE(manager.shownNotifications().isEmpty());
    ProgressNotification* progress = manager.createProgressNotification();
    ASSERT_NE(progress, nullptr);
    // Closing by identifier touches only notifications of that kind, so the progress notification
    // stays until closeAll.
    manager.close("rendering");
    EXPECT_EQ(manager.shownNotifications().size(), 1);
    manager.closeAll();
    EXPECT_TRUE(manager.shownNotifications().isEmpty());
}

TEST_F(NotificationsTest, AProgressNotificationEndsOnceAndItsProxyOutlivesIt)
{
    // A QPointer, because the manager deletes the notification near the end of the test and the
    // pointer has to show that.
    QPointer<ProgressNotification> progress = manager.createProgressNotification();
    ASSERT_TRUE(progress);
    // This is the outer frame that carries the automatic close; the progress widget with its bar
    // and button sits inside it.
    Notification* notification = *manager.shownNotifications().begin();
    auto* bar = progress->findChild<QProgressBar*>("progressBar");
    auto* button = progress->findChild<QToolButton*>("cancelButton");
    auto* status = progress->findChild<QLabel*>("statusMessage");
    auto* detail = progress->findChild<QTextEdit*>("detailTextEdit");
    ASSERT_TRUE(bar && button && status && detail);
    EXPECT_TRUE(detail->isHidden());

    progress->updateStatusMessage("Copying 12 files...");
    progress->updateProgress(0.5);
    EXPECT_EQ(bar->value(), 50);
    progress->updateProgress(0.999);
    // The percentage is cut off, not rounded: 0.999 gives 99, so the bar does not look finished
    // before the operation is.
    EXPECT_EQ(bar->value(), 99);
    EXPECT_TRUE(progress->isRunning());
    UiGrab::of(*notification, QStringLiteral("progress-notification"));

    QSignalSpy cancel(progress.data(), &ProgressNotification::cancelRequested);
    // While the operation runs, the button only asks for a cancel. The notification stays open
    // until the operation reports its end.
    button->click();
    EXPECT_EQ(cancel.count(), 1);
    EXPECT_TRUE(progress->isCancelRequested());

    // The second argument decides whether the end starts the automatic close; with false the
    // notification waits for the user. The end also drops the pending cancel request and turns the
    // button into Close.
    progress->updateProgress(1.0, false);
    EXPECT_FALSE(progress->isRunning());
    EXPECT_FALSE(progress->isCancelRequested());
    EXPECT_EQ(button->text(), "Close");
    EXPECT_FALSE(notification->autoClose());
    progress->updateProgress(1.0);
    EXPECT_FALSE(notification->autoClose()); // ends only once

    progress->updateStatusMessage("");
    EXPECT_TRUE(status->isHidden());

    ProgressNotificationProxy proxy(progress);
    EXPECT_FALSE(proxy.isCancelRequested());
    button->click(); // Close now closes the notification, which the manager deletes
    EXPECT_TRUE(waitFor([&progress] { return progress.isNull(); }));
    proxy.updateProgress(0.3);
    proxy.failed();
    // Once the notification is gone, the proxy passes nothing on and answers that a cancel was
    // requested, so an operation that polls it stops.
    EXPECT_TRUE(proxy.isCancelRequested());
}

TEST_F(NotificationsTest, AFailedOperationStaysOpenAndCancelledFades)
{
    ProgressNotification* failed = manager.createProgressNotification();
    // The frame lies two parents above the progress widget. If that nesting changed, the cast
    // would give null, which the next check catches.
    Notification* failedFrame = qobject_cast<Notification*>(failed->parentWidget()->parentWidget());
    ASSERT_NE(failedFrame, nullptr);
    failed->failed();
    EXPECT_TRUE(failed->findChild<QProgressBar*>("progressBar")->isHidden());
    EXPECT_FALSE(failedFrame->autoClose());

    ProgressNotification* cancelled = manager.createProgressNotification();
    Notification* cancelledFrame = qobject_cast<Notification*>(cancelled->parentWidget()->parentWidget());
    cancelled->cancelled();
    EXPECT_TRUE(cancelledFrame->autoClose());
}

} // namespace

#include "FileManager.h"
#include "FileOp.h"

#include <QThread>

namespace {

// Reports half its work, then waits to be cancelled.
class WaitingOp : public FileOp
{
public:
    WaitingOp()
        : FileOp("FOTestWaiting", new QThread, nullptr)
    {
    }

protected:
    void execute() override
    {
        reportStatus("Copying 2 files");
        emit progress(0.5);
        // Runs until it is cancelled, so the test decides when the operation ends and can check
        // the half-way state without a race.
        while (!isCanceled())
            QThread::msleep(5);
        reportCanceled("Cancelled copying");
    }
};

TEST_F(NotificationsTest, AFileOperationShowsItsProgressAndItsCancelStopsIt)
{
    FileManager files(FileOpAllKinds | FileOpUnknown, nullptr);
    files.setProgressNotifier(
        [this](FileOp* operation) { return ProgressNotificationProxy::followOperation(&manager, operation); });
    files.startFileOp(new WaitingOp);
    // Checked without a wait: the notifier has to run inside startFileOp, so the notification is
    // there when the call returns.
    ASSERT_EQ(manager.shownNotifications().size(), 1);
    auto* progress = (*manager.shownNotifications().begin())->findChild<ProgressNotification*>();
    ASSERT_NE(progress, nullptr);
    QProgressBar* bar = progress->findChild<QProgressBar*>("progressBar");
    // The operation reports its status before its progress, so once the bar shows 50 the status
    // text has arrived as well and can be checked at once.
    ASSERT_TRUE(waitFor([bar] { return bar->value() == 50; }));
    EXPECT_EQ(progress->findChild<QLabel*>("statusMessage")->text(), "Copying 2 files");

    progress->findChild<QToolButton*>("cancelButton")->click();
    ASSERT_TRUE(waitFor([] { return !FileManager::hasActiveOperations(); }));
    // A second wait, because the operation can be off the active list before its end has reached
    // the notification.
    ASSERT_TRUE(waitFor([progress] { return !progress->isRunning(); }));
    EXPECT_EQ(progress->findChild<QLabel*>("statusMessage")->text(), "Cancelled copying");
}

} // namespace
