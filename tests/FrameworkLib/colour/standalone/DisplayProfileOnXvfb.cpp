// The colour manager's display profile of a real window under the xcb
// platform on a private X server, in a process of its own because it sets
// DISPLAY and the platform before the application starts.
#include "ColorManager.h"
#include "ColorProfileWrapper.h"
#include "DisplayIccProfile.h"
#include "XvfbServer.h"

#include <QGuiApplication>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(DisplayProfileForView, WindowOnAnX11Screen)
{
    XvfbServer server;
    LV_REQUIRE_XVFB(server);
    setenv("DISPLAY", server.display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    int argc = 1;
    char name[] = "DisplayProfileOnXvfb";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    ASSERT_EQ(QGuiApplication::platformName(), QLatin1String("xcb"));

    QWindow window;
    window.resize(32, 32);
    window.show();
    const WId view = window.winId();
    ASSERT_NE(view, WId(0));

    // No profile published for the screen: sRGB.
    EXPECT_EQ(ColorManager::displayProfileForView(view), ColorManager::sRGBProfile());

    PixelOrganization adobe(ColorModelRGB, 3, false);
    adobe.SetColorSpace(ColorManager::kAdobeRGB);
    const ColorManager::IccData bytes = ColorManager::instance().iccData(adobe);
    ASSERT_TRUE(bytes && !bytes->empty());
    ASSERT_TRUE(DisplayIccProfile::publish(0, *bytes));
    const ColorManager::ColorProfilePtr profile = ColorManager::displayProfileForView(view);
    ASSERT_TRUE(profile && profile->hasProfile());
    EXPECT_NE(profile, ColorManager::sRGBProfile());
    EXPECT_EQ(profile->colorSpace(), PixelOrganization::kColorSpaceUnassigned);
    EXPECT_EQ(ColorManager::colorSpaceName(PixelOrganization::kColorSpaceEmbeddedProfile,
                                           ColorManager::profileToIccData(profile)),
              QLatin1String("Adobe RGB (1998)"));

    // An id that is no window of this process, and bytes that are no profile.
    EXPECT_EQ(ColorManager::displayProfileForView(view + 1000), ColorManager::sRGBProfile());
    ASSERT_TRUE(DisplayIccProfile::publish(0, std::vector<unsigned char>(200, 0x41)));
    // Bytes that do not open leave sRGB, so the screen still gets converted colours.
    EXPECT_EQ(ColorManager::displayProfileForView(view), ColorManager::sRGBProfile());
}

} // namespace
