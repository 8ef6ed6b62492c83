// The editing window on a real X server of two screens side by side: the
// secondary display opens on the screen the main window is not on, and the
// full-screen preview spreads over the main window's screen and gives the
// secondary window back its place. A program of its own, since the X server
// must exist before the application does.
#include "EditWindowOverModel.h"
#include "FilmstripDock.h"
#include "LumivaneWindow.h"
#include "SecondaryWindow.h"
#include "SharedSettings.h"
#include "ThumbnailGroupView.h"
#include "WindowConfiguration.h"
#include "XvfbServer.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

XvfbServer& server()
{
    static XvfbServer xvfb({ { 1024, 768 }, { 1024, 768 } });
    return xvfb;
}

const bool onX = [] {
    if (!server().running())
        return false;
    setenv("DISPLAY", server().display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    return true;
}();

// The editing window over an empty model, on the first of the two screens.
class LumivaneWindowOnTwoScreens : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LV_REQUIRE_XVFB(server());
        ASSERT_TRUE(onX);
        ASSERT_EQ(QGuiApplication::screens().size(), 2);
        forget();
        attachWindow(window, model, undoer);
        window.Init();
        first = QGuiApplication::screens().at(0)->geometry();
        second = QGuiApplication::screens().at(1)->geometry();
        window.setGeometry(first.adjusted(40, 40, -40, -40));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        configuration = window.windowConfiguration();
        ASSERT_TRUE(configuration);
    }
    void TearDown() override
    {
        window.close();
        forget();
    }
    static void forget()
    {
        QSettings().remove(QStringLiteral("WindowConfiguration"));
        QSettings().remove(QStringLiteral("SecondaryWindow"));
    }

    SimpleMediaItemsModel model;
    Undoer undoer;
    LumivaneWindow window{nullptr, nullptr};
    QRect first;
    QRect second;
    WindowConfiguration* configuration = nullptr;
};

TEST_F(LumivaneWindowOnTwoScreens, TheSecondaryDisplayOpensOnTheOtherScreenAndThePreviewGivesItBack)
{

    configuration->dualWindowsAction()->trigger();
    SecondaryWindow* secondary = window.secondaryWindow();
    ASSERT_TRUE(secondary);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(secondary));
    EXPECT_TRUE(QTest::qWaitFor([&] { return second.contains(secondary->geometry().center()); }, 3000))
        << secondary->geometry().x() << "," << secondary->geometry().y();
    EXPECT_FALSE(secondary->defaultPlacement());
    // Without a window manager the state, not the final geometry, tells.
    secondary->showNormal();
    secondary->setGeometry(second.adjusted(100, 100, -300, -200));
    QTest::qWait(200);
    const QRect placed = secondary->geometry();

    configuration->fullScreenPreviewAction()->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return secondary->windowState() & Qt::WindowFullScreen; }, 3000));
    // The display was on already: the preview spreads over its own screen.
    EXPECT_TRUE(second.contains(secondary->geometry().center()));
    configuration->fullScreenPreviewAction()->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !(secondary->windowState() & Qt::WindowFullScreen); }, 3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return secondary->geometry() == placed; }, 3000))
        << secondary->geometry().x() << "," << secondary->geometry().y();
    EXPECT_TRUE(secondary->isVisible());
    EXPECT_TRUE(configuration->dualWindowsAction()->isChecked());

    // Started with the display off, the preview fills the main window's
    // screen and closes the display again after.
    configuration->dualWindowsAction()->trigger();
    EXPECT_FALSE(secondary->isVisible());
    configuration->fullScreenPreviewAction()->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return secondary->isVisible() && first.contains(secondary->geometry().center()); },
                                3000));
    configuration->fullScreenPreviewAction()->trigger();
    EXPECT_FALSE(configuration->dualWindowsAction()->isChecked());
}

TEST_F(LumivaneWindowOnTwoScreens, TheFilmstripGoesAlongAndAFullScreenDisplayHidesTwoSecondsAfterGoingOff)
{
    configuration->bottomDockAction()->setChecked(true);
    configuration->dualWindowsAction()->trigger();
    SecondaryWindow* secondary = window.secondaryWindow();
    ASSERT_TRUE(secondary);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(secondary));
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.contains(secondary->geometry().center()); }, 3000));
    // The strip lives on the second screen now, in the secondary window.
    ASSERT_TRUE(window.filmstripDock());
    ThumbnailGroupView* strip = window.filmstripDock()->filmstrip();
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->window(), secondary);
    ASSERT_TRUE(secondary->shownWindowHandle());
    EXPECT_EQ(secondary->shownWindowHandle()->screen(), QGuiApplication::screens().at(1));

    // Off while full screen: full screen ends at once, the window goes
    // 2 s later.
    secondary->showFullScreen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return secondary->isFullScreen(); }, 3000));
    configuration->dualWindowsAction()->trigger();
    EXPECT_FALSE(secondary->windowState() & Qt::WindowFullScreen);
    EXPECT_TRUE(secondary->isVisible());
    EXPECT_EQ(strip->window(), &window);
    QTest::qWait(1500);
    EXPECT_TRUE(secondary->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !secondary->isVisible(); }, 1500));

    // On again before the 2 s are over: the late hide leaves it shown.
    configuration->dualWindowsAction()->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(secondary));
    secondary->showFullScreen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return secondary->isFullScreen(); }, 3000));
    configuration->dualWindowsAction()->trigger();
    QTest::qWait(300);
    configuration->dualWindowsAction()->trigger();
    QTest::qWait(2500);
    EXPECT_TRUE(secondary->isVisible());
    EXPECT_EQ(strip->window(), secondary);

    configuration->dualWindowsAction()->trigger();
    configuration->bottomDockAction()->setChecked(false);
}

} // namespace
