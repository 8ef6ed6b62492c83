// A notice's fade and drag, the busy notice, and the frame the style sheet
// draws.
#include "BusyNotification.h"
#include "Notification.h"
#include "NotificationManager.h"
#include "NotificationWindows.h"
#include "ProgressNotification.h"
#include "UiGrab.h"
#include "UiInput.h"
#include "UiTestApplication.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QPropertyAnimation>
#include <QScreen>
#include <QSignalSpy>
#include <memory>
#include <QPointer>

#include <limits>

namespace {

// Tells the manager of one primary window and no secondary one. The window is not owned, and null,
// its first value, means that there is no window to put a notice over.
class OneWindow : public NotificationWindows
{
public:
    QWidget* notificationPrimaryWindow() const override { return window; }
    QWidget* notificationSecondaryWindow() const override { return nullptr; }
    bool showsSecondaryDisplay() const override { return false; }
    QMainWindow* window = nullptr;
};

// Looks the animation up among the notice's children on each call, and gives null while auto close
// is off. Do not keep the pointer across a toggle, since switching auto close off removes the
// animation.
QPropertyAnimation* fadeOf(Notification& notification)
{
    return notification.findChild<QPropertyAnimation*>();
}

TEST(Notification, OpaqueForFourFifthsThenFadingAndHeldByThePointer)
{
    // The pointer is sent far away, because resting over the notice it would hold the fade.
    QCursor::setPos(-1000, -1000);
    Notification notification;
    notification.setWidget(new QLabel(QStringLiteral("Source ejected")));
    notification.setAutoClose(true, 2000);
    notification.show();
    QPropertyAnimation* fade = fadeOf(notification);
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->state(), QAbstractAnimation::Running);
    // Paused, so that only setCurrentTime() moves the fade and the opacities do not depend on the
    // clock.
    fade->pause();
    // Four fifths of 2000 ms is 1600, the last moment at full opacity. The remaining 400 ms run
    // down to nothing, so 1800 is halfway and gives 0.5.
    fade->setCurrentTime(1600);
    EXPECT_DOUBLE_EQ(notification.windowOpacity(), 1.0);
    fade->setCurrentTime(1800);
    EXPECT_NEAR(notification.windowOpacity(), 0.5, 0.01);
    // The pointer over it stops the fade and makes it opaque; leaving starts
    // the whole time again.
    UiInput::enter(&notification);
    EXPECT_EQ(fade->state(), QAbstractAnimation::Stopped);
    EXPECT_DOUBLE_EQ(notification.windowOpacity(), 1.0);
    UiInput::leave(&notification);
    EXPECT_EQ(fade->state(), QAbstractAnimation::Running);
    // A time near zero shows a fresh start; a fade that merely went on would stand at 1800 or
    // more.
    EXPECT_LT(fade->currentTime(), 100);
    // At the end it hides, which says closed().
    QSignalSpy closed(&notification, &Notification::closed);
    // Jumping to the full duration ends the running animation, and with it the notice. The spy was
    // made just before, so it counts this closing alone.
    fade->setCurrentTime(2000);
    ASSERT_TRUE(UiTestApplication::waitUntil([&closed] { return closed.count() == 1; }));
    EXPECT_FALSE(notification.isVisible());
}

TEST(Notification, ToggledAutoCloseAndDraggingWithTheLeftButton)
{
    QCursor::setPos(-1000, -1000);
    Notification notification;
    notification.setWidget(new QLabel(QStringLiteral("Copying")));
    notification.show();
    EXPECT_FALSE(notification.autoClose());
    notification.toggleAutoClose();
    EXPECT_TRUE(notification.autoClose());
    ASSERT_NE(fadeOf(notification), nullptr);
    // The test gave no time, so this is the one toggling falls back on.
    EXPECT_EQ(fadeOf(notification)->duration(), 2000);
    notification.toggleAutoClose();
    EXPECT_FALSE(notification.autoClose());
    EXPECT_EQ(fadeOf(notification), nullptr);
    EXPECT_DOUBLE_EQ(notification.windowOpacity(), 1.0);

    notification.move(200, 200);
    const QPoint start = notification.pos();
    // The notice moves by as much as the pointer does: 60 - 10 = 50 across and 30 - 10 = 20 down.
    // The same drag with the right button must leave it there.
    UiInput::drag(&notification, QPoint(10, 10), QPoint(60, 30), 3);
    EXPECT_EQ(notification.pos(), start + QPoint(50, 20));
    UiInput::drag(&notification, QPoint(10, 10), QPoint(60, 30), 3, Qt::RightButton);
    EXPECT_EQ(notification.pos(), start + QPoint(50, 20));
}

TEST(NotificationManager, TheBusyNoticeWaitsForNoDialogAndIsSuppressible)
{
    QMainWindow window;
    window.resize(600, 400);
    window.show();
    OneWindow windows;
    windows.window = &window;
    NotificationManager manager(&windows);
    manager.showBusyNotification(QStringLiteral("rendering"), QStringLiteral("Rendering"));
    ASSERT_EQ(manager.shownNotifications().size(), 1);
    Notification* busy = *manager.shownNotifications().begin();
    auto* content = qobject_cast<BusyNotification*>(busy->widget());
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->message(), QStringLiteral("Rendering"));
    // A busy notice has no time of its own to end at, so it stays until something takes it away.
    EXPECT_FALSE(busy->autoClose());

    // While a dialog is open: nothing, and the older one stays.
    QDialog dialog(&window);
    // The answer is set up before exec(), which blocks in its own event loop until the callback,
    // run inside that loop, rejects the dialog.
    UiTestApplication::answerNextModal<QDialog>([&manager, busy](QDialog* open) {
        // Same identifier, new text: one notice and the same pointer afterwards show that the
        // request was dropped, neither added nor put in the older one's place.
        manager.showBusyNotification(QStringLiteral("rendering"), QStringLiteral("Rendering again"));
        EXPECT_EQ(manager.shownNotifications().size(), 1);
        EXPECT_TRUE(manager.shownNotifications().contains(busy));
        open->reject();
    });
    dialog.exec();

    // Switching an identifier off also removes its notice already on the screen. Events are
    // processed before the check, as that may take a pass of the loop; later requests under the
    // identifier show nothing.
    manager.setIdentifierEnabled(QStringLiteral("rendering"), false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(manager.shownNotifications().isEmpty());
    manager.showBusyNotification(QStringLiteral("rendering"), QStringLiteral("Rendering"));
    EXPECT_TRUE(manager.shownNotifications().isEmpty());
}

TEST(NotificationManager, ANoticeStaysOnTheScreenOfAWindowPartlyOffIt)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QMainWindow window;
    window.resize(600, 400);
    // Only a corner of about 100 by 50 pixels is left on the screen. The window's centre line is
    // 300 pixels in, some 200 past the right edge, so a notice centred there without a clamp would
    // lie outside.
    window.move(screen.right() - 100, screen.bottom() - 50);
    window.show();
    OneWindow windows;
    windows.window = &window;
    NotificationManager manager(&windows);
    manager.showNotification(QStringLiteral("UIAction"), QStringLiteral("Copied settings"), 2000);
    ASSERT_EQ(manager.shownNotifications().size(), 1);
    Notification* notice = *manager.shownNotifications().begin();
    EXPECT_TRUE(screen.contains(notice->geometry())) << notice->geometry().x() << "," << notice->geometry().y();
}

// A manager that goes takes the notices it still shows: one over no window
// would stay on the screen, over whatever comes there. One its window took
// along first is not deleted twice.
TEST(NotificationManager, AManagerThatGoesTakesItsNoticesWithIt)
{
    OneWindow windows;
    auto manager = std::make_unique<NotificationManager>(&windows);
    // A minute is far longer than the test runs, so no notice can go by its own auto close and
    // blur who deleted it.
    manager->showNotification(QStringLiteral("Tip"), QStringLiteral("Over no window"), 60000);
    ASSERT_EQ(manager->shownNotifications().size(), 1);
    // A QPointer turns null when its object is deleted, so the last check tells a deleted notice
    // from one that is only hidden.
    QPointer<Notification> orphan = *manager->shownNotifications().begin();
    ASSERT_TRUE(orphan && orphan->isVisible() && !orphan->parentWidget());

    auto window = std::make_unique<QMainWindow>();
    window->resize(600, 400);
    window->show();
    windows.window = window.get();
    manager->showNotification(QStringLiteral("UIAction"), QStringLiteral("Over the window"), 60000);
    ASSERT_EQ(manager->shownNotifications().size(), 2);
    // Destroying the window takes its notice along. The manager must drop that one from its set,
    // leaving only the notice without a parent for its own end.
    window.reset();
    EXPECT_EQ(manager->shownNotifications().size(), 1);

    manager.reset();
    EXPECT_FALSE(orphan);
}

TEST(NotificationManager, TheFrameIsPopupsWithADividerBorder)
{
    QMainWindow window;
    window.resize(600, 400);
    window.show();
    OneWindow windows;
    windows.window = &window;
    NotificationManager manager(&windows);
    manager.showNotification(QStringLiteral("UIAction"), QStringLiteral("Settings pasted"), 2000);
    Notification* notice = *manager.shownNotifications().begin();
    const UiGrab grab = UiGrab::of(*notice, QStringLiteral("ui-action"));
    const QSize size = grab.size();
    // The border is sampled at the middle of the top and left edges, away from the corners.
    EXPECT_TRUE(UiGrab::near(grab.colorAt(QPoint(size.width() / 2, 0)), QColor(0x46, 0x46, 0x46), 2))
        << grab.path().toStdString();
    EXPECT_TRUE(UiGrab::near(grab.colorAt(QPoint(0, size.height() / 2)), QColor(0x46, 0x46, 0x46), 2));
    // A small patch just inside the border and well within the 20 px side margin, so no text falls
    // into it.
    EXPECT_TRUE(grab.isUniform(QRect(2, 2, 4, 4), QColor(0x27, 0x27, 0x27), 2));
    // The "UIAction" text's margins: 8 px above and below, 20 px beside.
    auto* label = notice->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_GE(size.height(), label->fontMetrics().height() + 16 + 16);

    // A progress notice's Cancel turns into Close when it ends.
    ProgressNotification* progress = manager.createProgressNotification();
    progress->updateStatusMessage(QStringLiteral("Copying 12 files"));
    progress->updateProgress(0.4);
    UiGrab::of(*progress->window(), QStringLiteral("progress"));
}

TEST(ProgressNotification, SumsJustShortOfOneStillFinish)
{
    ProgressNotification progress;
    QSignalSpy fade(&progress, &ProgressNotification::toggleAutoClose);
    double sum = 0.0;
    // 0.1 has no exact binary form, so ten of them add up to just under 1. The ASSERT below makes
    // sure of that, or the test would prove nothing.
    for (int part = 0; part < 10; ++part)
        sum += 0.1;
    ASSERT_NE(sum, 1.0);
    progress.updateProgress(sum);
    EXPECT_FALSE(progress.isRunning());
    // Finishing asks for auto close exactly once; since the signal toggles, a second one would
    // switch it off again.
    EXPECT_EQ(fade.count(), 1);
    EXPECT_DOUBLE_EQ(progress.progress(), 1.0);
    // Out of range and not a number: no harm.
    ProgressNotification other;
    // NaN compares false with everything, so it must not count as finished. -3 is raised to 0, and
    // 0.999 shows how narrow the margin is: close to one, but still running.
    other.updateProgress(std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(other.isRunning());
    other.updateProgress(-3.0);
    EXPECT_DOUBLE_EQ(other.progress(), 0.0);
    other.updateProgress(0.999);
    EXPECT_TRUE(other.isRunning());
}

} // namespace
