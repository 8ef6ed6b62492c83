// The main window on a real X server of two screens side by side: the
// display profile of the screen under the window, published on the root
// window, and a geometry stored on two screens restored on one. A program
// of its own, since the X server must exist before the application does.
#include "ColorManager.h"
#include "DisplayColourService.h"
#include "DisplayIccProfile.h"
#include "FilterWindow.h"
#include "XvfbServer.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

XvfbServer& server()
{
    static XvfbServer xvfb({ { 1024, 768 }, { 1024, 768 } });
    return xvfb;
}

// Before the test environment makes the application: the window is to be
// drawn on the X server.
const bool onX = [] {
    if (!server().running())
        return false;
    setenv("DISPLAY", server().display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    return true;
}();

std::vector<unsigned char> adobeRgb()
{
    return *ColorManager::profileToIccData(ColorManager::createAdobeRGBProfile());
}

bool movedTo(FilterWindow& window, const QPoint& where)
{
    window.move(where);
    return QTest::qWaitFor([&] { return window.frameGeometry().topLeft() == where || window.pos() == where; },
                                        3000);
}

TEST(FilterWindowOnTwoScreens, TheSecondScreensProfileIsChosenOnceAndOnlyWhenItChanges)
{
    LV_REQUIRE_XVFB(server());
    ASSERT_TRUE(onX);
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    const std::vector<unsigned char> profile = adobeRgb();
    ASSERT_TRUE(DisplayIccProfile::publish(1, profile));

    FilterWindow window(nullptr, nullptr);
    window.setGeometry(100, 100, 400, 300);
    QSignalSpy changed(window.displayColour(), &DisplayColourService::displayProfileChanged);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The first screen publishes none: sRGB, nothing announced.
    EXPECT_TRUE(window.displayColour()->isSRGB());
    EXPECT_EQ(changed.count(), 0);

    ASSERT_TRUE(movedTo(window, QPoint(1200, 100)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() >= 1; }, 3000));
    EXPECT_EQ(window.displayColour()->sourceName(), QStringLiteral("X11 root window"));
    const QByteArray bytes(reinterpret_cast<const char*>(profile.data()), int(profile.size()));
    EXPECT_EQ(window.displayColour()->digest(), QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
    // Moving about on the same screen announces nothing more.
    for (int step = 1; step <= 5; ++step)
        movedTo(window, QPoint(1200 + 20 * step, 100));
    EXPECT_EQ(changed.count(), 1);

    ASSERT_TRUE(movedTo(window, QPoint(100, 100)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() >= 2; }, 3000));
    EXPECT_TRUE(window.displayColour()->isSRGB());
    EXPECT_EQ(changed.count(), 2);
    window.hide();
}

TEST(FilterWindowOnTwoScreens, AWindowStoredOnTwoScreensOpensOnTheScreensThatExist)
{
    LV_REQUIRE_XVFB(server());
    ASSERT_TRUE(onX);
    {
        // Stored with a third screen that this run does not have.
        QByteArray blob;
        QDataStream stream(&blob, QIODevice::WriteOnly);
        stream << 3 << QRect(0, 0, 1024, 768) << QRect(1024, 0, 1024, 768) << QRect(2048, 0, 1024, 768);
        QSettings settings;
        settings.beginGroup(QStringLiteral("FilterDialog"));
        settings.setValue(QStringLiteral("screens"), blob);
        settings.setValue(QStringLiteral("window_pos"), QPoint(2300, 50));
        settings.setValue(QStringLiteral("window_size"), QSize(900, 650));
    }
    FilterWindow window(nullptr, nullptr);
    window.RestoreSettings();
    EXPECT_EQ(window.geometry(), QGuiApplication::primaryScreen()->availableGeometry());

    // Stored on this run's two screens, on the second and half off it:
    // restored where it was, its top-left on the second screen.
    window.setGeometry(QRect(1500, 200, 800, 620));
    window.SaveSettings(false);
    {
        QSettings settings;
        settings.setValue(QStringLiteral("FilterDialog/window_pos"), QPoint(1500, 200));
    }
    FilterWindow again(nullptr, nullptr);
    again.RestoreSettings();
    const QRect second = QGuiApplication::screens().at(1)->availableGeometry();
    EXPECT_TRUE(second.contains(again.geometry().topLeft())) << again.geometry().x();
    EXPECT_EQ(again.geometry(), QRect(1500, 200, 800, 620));
    QSettings().remove(QStringLiteral("FilterDialog"));
}

} // namespace
