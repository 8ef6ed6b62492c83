// Display correction of a standalone run: the photograph's colour goes to
// the profile an X11 colour manager publishes for the screen, and to sRGB
// without one. Against a real X server (Xvfb), whose root window carries the
// profile the test makes.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QTemporaryDir>


#include <cstdlib>
#include <string>
#include <vector>

#include "DisplayIccProfile.h"
#include "DisplayProfile.h"
#include "Image.h"
#include "ShellTestFiles.h"
#include "StandaloneHostAdapter.h"
#include "XvfbServer.h"

using namespace amplon;

namespace {

// The grey 188 after the adapter's display correction.
int CorrectedGrey(StandaloneHostAdapter& adapter)
{
    PixelOrganization const organization(ColorModelRGB, 3, false);
    Image<unsigned char> pixels(organization, IntRect(0, 0, 4, 2));
    pixels.Fill(static_cast<unsigned char>(188), pixels.area);
    adapter.colorCorrect(pixels, Vector2<int>(0, 0), nullptr);
    return *pixels.PixelAt(1, 1);
}

// sRGB 188 is 128 on a linear-light screen.
std::vector<unsigned char> Linear()
{
    QByteArray const bytes = test::LinearLightProfile();
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

} // namespace

TEST(DisplayColour, ThePhotographGoesToTheScreensPublishedProfile)
{
    XvfbServer server;
    LV_REQUIRE_XVFB(server);
    char const* before = std::getenv("DISPLAY");
    std::string const kept = before ? before : "";
    setenv("DISPLAY", server.display().c_str(), 1);

    QTemporaryDir folder;
    QString const photo = folder.filePath(QStringLiteral("grey.jpg"));
    QImage image(64, 32, QImage::Format_RGB888);
    image.fill(QColor(188, 188, 188));
    ASSERT_TRUE(image.save(photo, "JPEG", 95));
    StandaloneHostAdapter adapter;
    adapter.addFiles({photo});
    int const id = adapter.imageIDs().value(0, -1);

    struct Case
    {
        char const* what;
        std::vector<unsigned char> published;
        int grey;
    } const cases[] = {
        {"no profile: sRGB", {}, 188},
        {"a linear screen", Linear(), 128},
        {"a damaged profile: sRGB", {1, 2, 3, 4}, 188},
    };
    for (Case const& c : cases)
    {
        if (!c.published.empty())
        {
            ASSERT_TRUE(DisplayIccProfile::publish(0, c.published));
        }
        // A new image reads the screen's profile again.
        ASSERT_TRUE(adapter.setCurrentImage(id, true)) << c.what;
        EXPECT_NEAR(CorrectedGrey(adapter), c.grey, 2) << c.what;
    }

    if (before)
        setenv("DISPLAY", kept.c_str(), 1);
    else
        unsetenv("DISPLAY");
    DisplayProfile::refresh();
}
