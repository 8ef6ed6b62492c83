// Popovers and notices near the edges of two screens side by side, on a real
// X server of the test's own (Xvfb, two 1280x800 screens joined by
// Xinerama). A process of its own: the display is chosen before the
// application starts.
#include "Notification.h"
#include "NotificationManager.h"
#include "NotificationWindows.h"
#include "Popover.h"
#include "UiTestApplication.h"
#include "WindowFading.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTest>

#include <memory>

namespace {

// Listing the tests needs no display.
bool listingOnly()
{
    QFile command(QStringLiteral("/proc/self/cmdline"));
    return command.open(QIODevice::ReadOnly) && command.readAll().contains("--gtest_list_tests");
}

// Started while the program's statics are made, before the test
// environment makes the application on the display it names.
struct TwoScreens
{
    TwoScreens()
    {
        if (listingOnly())
            return;
        server = std::make_unique<XvfbServer>(XvfbServer::twoScreens());
        if (!server->running())
            return;
        qputenv("DISPLAY", QByteArray::fromStdString(server->display()));
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    std::unique_ptr<XvfbServer> server;
};

TwoScreens& display()
{
    static TwoScreens screens;
    return screens;
}

[[maybe_unused]] const bool started = (display(), true);

class OneWindow : public NotificationWindows
{
public:
    QWidget* notificationPrimaryWindow() const override { return window; }
    QWidget* notificationSecondaryWindow() const override { return nullptr; }
    bool showsSecondaryDisplay() const override { return false; }
    QMainWindow* window = nullptr;
};

class TwoScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(display().server);
        LV_REQUIRE_XVFB(*display().server);
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ASSERT_EQ(QGuiApplication::screens().size(), 2);
    }

    // The geometry a popover took on the screen for an anchor.
    static QRect popoverAt(const QRect& anchor)
    {
        Popover popover;
        auto* content = new QLabel(QStringLiteral("a popover of some width"));
        content->setFixedSize(300, 120);
        popover.setWidget(content);
        QRect shown;
        UiTestApplication::answerNextPopup<Popover>([&shown](Popover* open) {
            QTest::qWait(50);
            shown = open->geometry();
            open->close();
        });
        popover.exec(anchor);
        return shown;
    }
};

TEST_F(TwoScreenTest, TheScreensLieSideBySide)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    EXPECT_EQ(screens.at(0)->geometry(), QRect(0, 0, 1280, 800));
    EXPECT_EQ(screens.at(1)->geometry(), QRect(1280, 0, 1280, 800));
}

TEST_F(TwoScreenTest, PopoversStayOnTheScreenOfTheirAnchor)
{
    const QRect first(0, 0, 1280, 800), second(1280, 0, 1280, 800);
    // At the right edge of the first screen: it does not reach onto the second.
    const QRect rightOfFirst = popoverAt(QRect(1260, 300, 16, 16));
    EXPECT_EQ(rightOfFirst.right(), first.right());
    // At the left edge of the second: it does not reach back.
    const QRect leftOfSecond = popoverAt(QRect(1284, 300, 16, 16));
    EXPECT_EQ(leftOfSecond.left(), second.left());
    // Low on the second screen: pulled up over the anchor.
    const QRect low = popoverAt(QRect(1900, 780, 16, 16));
    EXPECT_EQ(low.bottom(), second.bottom());
    EXPECT_TRUE(second.contains(low));
    // At the very top: never above the screen.
    const QRect high = popoverAt(QRect(600, -40, 16, 16));
    EXPECT_GE(high.top(), 0);
}

TEST_F(TwoScreenTest, NoticesOverAWindowAtAScreensEdgeStayOnThatScreen)
{
    QMainWindow window;
    window.resize(700, 500);
    window.move(1280 + 1280 - 300, 800 - 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    OneWindow windows;
    windows.window = &window;
    NotificationManager manager(&windows);
    manager.showNotification(QStringLiteral("UIAction"), QStringLiteral("Copied settings"), 4000);
    ASSERT_EQ(manager.shownNotifications().size(), 1);
    Notification* notice = *manager.shownNotifications().begin();
    QTest::qWait(50);
    EXPECT_TRUE(QRect(1280, 0, 1280, 800).contains(notice->geometry()))
        << notice->geometry().x() << "," << notice->geometry().y();
}

TEST_F(TwoScreenTest, WithoutACompositingManagerANoticeStaysOpaqueUntilItGoes)
{
    EXPECT_FALSE(WindowFading::isAvailable());
    Notification notice;
    notice.setWidget(new QLabel(QStringLiteral("Rendering finished")));
    QCursor::setPos(10, 10);
    notice.move(600, 400);
    notice.setAutoClose(true, 2000);
    notice.show();
    auto* fade = notice.findChild<QPropertyAnimation*>();
    ASSERT_NE(fade, nullptr);
    fade->pause();
    fade->setCurrentTime(1800);
    EXPECT_DOUBLE_EQ(notice.windowOpacity(), 1.0);
    fade->setCurrentTime(2000);
    ASSERT_TRUE(UiTestApplication::waitUntil([&notice] { return !notice.isVisible(); }));
}

} // namespace
