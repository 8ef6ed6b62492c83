// A thumbnail grid on a real X server of two screens side by side, the
// second at twice the pixel ratio and with an Adobe RGB profile published
// on the root window: moved there, the grid asks for its thumbnails again
// at the new ratio and for the new profile, and again at the old ones when
// it comes back. A program of its own: the X server and the per-screen
// scale must exist before the application does.
#include "BrowserTestItems.h"
#include "ColorManager.h"
#include "ColorProfileWrapper.h"
#include "DisplayIccProfile.h"
#include "FakeRequestServer.h"
#include "RenderManager.h"
#include "SharedSettings.h"
#include "SimpleMediaItemsModel.h"
#include "ThumbnailControlState.h"
#include "ThumbnailGroupView.h"
#include "ThumbnailRenderer.h"
#include "XvfbServer.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

XvfbServer& xServer()
{
    static XvfbServer two(XvfbServer::twoScreens());
    return two;
}

// Set before the test environment makes the application on that display.
const bool onTwoScreens = [] {
    if (!xServer().becomeTheDisplay())
        return false;
    setenv("QT_SCREEN_SCALE_FACTORS", "1;2", 1);
    return true;
}();

class ThumbnailsOnTwoScreens : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LV_REQUIRE_XVFB(xServer());
        ASSERT_TRUE(onTwoScreens);
        ASSERT_EQ(QGuiApplication::screens().size(), 2);
        SharedSettings::updateFilePath();
        QSettings().remove(QStringLiteral("ThumbnailRenderer"));
        for (int i = 0; i < 8; ++i)
            model_.appendMediaItem(browserItem(QStringLiteral("/p/IMG_%1.JPG").arg(i)));
        manager_ = std::make_unique<RenderManager>(&model_, &server_);
        renderer_ = std::make_unique<ThumbnailRenderer>(manager_.get());
        view_.createGroup(true);
        view_.setControlState(&controls_);
        view_.setRenderer(renderer_.get());
        view_.setModel(&model_);
        view_.setNumColumns(4);
        view_.setGeometry(100, 100, 600, 400);
        view_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
        view_.ready();
    }

    bool movedTo(const QPoint& where, QScreen* screen)
    {
        view_.move(where);
        return QTest::qWaitFor([&] { return view_.windowHandle() && view_.windowHandle()->screen() == screen; },
                               3000);
    }
    // The requests made since `from`, as long as more keep coming; each is
    // answered as the cache would, in the pixels it asked for.
    QList<MediaCacheRequest> requestsSince(int from)
    {
        int seen = -1;
        while (seen != server_.submitted.size()) {
            for (int i = std::max(from, seen); i < server_.submitted.size(); ++i) {
                QImage image(server_.submitted.at(i).request.targetSize, QImage::Format_ARGB32);
                image.fill(Qt::darkCyan);
                server_.finish(manager_.get(), server_.submitted.at(i).identifier, image);
            }
            seen = server_.submitted.size();
            QTest::qWait(300);
        }
        QList<MediaCacheRequest> requests;
        for (int i = from; i < server_.submitted.size(); ++i)
            requests << server_.submitted.at(i).request;
        return requests;
    }

    SimpleMediaItemsModel model_;
    FakeRequestServer server_;
    ThumbnailControlState controls_{QStringLiteral("TwoScreens"), true};
    std::unique_ptr<RenderManager> manager_;
    std::unique_ptr<ThumbnailRenderer> renderer_;
    ThumbnailGroupView view_;
};

TEST_F(ThumbnailsOnTwoScreens, AScreenChangeRendersAgainAtTheNewRatioAndProfile)
{
    QScreen* first = QGuiApplication::screens().at(0);
    QScreen* second = QGuiApplication::screens().at(1);
    ASSERT_DOUBLE_EQ(first->devicePixelRatio(), 1.0);
    ASSERT_DOUBLE_EQ(second->devicePixelRatio(), 2.0);
    const std::vector<unsigned char> adobe = *ColorManager::profileToIccData(ColorManager::createAdobeRGBProfile());
    ASSERT_TRUE(DisplayIccProfile::publish(1, adobe));

    const QList<MediaCacheRequest> atFirst = requestsSince(0);
    ASSERT_FALSE(atFirst.isEmpty()) << "the shown thumbnails are asked for";
    const QSize firstSize = atFirst.last().targetSize;
    EXPECT_DOUBLE_EQ(atFirst.last().devicePixelRatio, 1.0);

    const int before = server_.submitted.size();
    ASSERT_TRUE(movedTo(QPoint(1400, 100), second));
    const QList<MediaCacheRequest> atSecond = requestsSince(before);
    ASSERT_FALSE(atSecond.isEmpty()) << "moving to the other screen renders again";
    const MediaCacheRequest& there = atSecond.last();
    EXPECT_DOUBLE_EQ(there.devicePixelRatio, 2.0);
    EXPECT_EQ(there.targetSize, firstSize * 2) << "the same logical size in twice the pixels";
    ASSERT_TRUE(there.displayProfile && there.displayProfile->hasProfile());
    EXPECT_EQ(ColorManager::colorSpaceName(PixelOrganization::kColorSpaceEmbeddedProfile,
                                           ColorManager::profileToIccData(there.displayProfile)),
              QLatin1String("Adobe RGB (1998)"));

    const int back = server_.submitted.size();
    ASSERT_TRUE(movedTo(QPoint(100, 100), first));
    const QList<MediaCacheRequest> again = requestsSince(back);
    ASSERT_FALSE(again.isEmpty()) << "and again on the way back";
    EXPECT_DOUBLE_EQ(again.last().devicePixelRatio, 1.0);
    EXPECT_EQ(again.last().targetSize, firstSize);
}

} // namespace
