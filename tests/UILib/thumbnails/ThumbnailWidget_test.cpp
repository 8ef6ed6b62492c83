// The navigator over a recording media cache: its size, the image laid out
// inside its frame, the footprint and its small marker, clicks that recentre
// the preview, the embedded thumbnail followed by one full render, and
// renders held back while paused.
#include "Analytics.h"
#include "FakeRequestServer.h"
#include "SimpleMediaItemsModel.h"
#include "ThumbnailWidget.h"
#include "UiGrab.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

namespace {

// Every call draws a new random id, so two photos of the same size are still different items to
// the widget.
std::shared_ptr<ImageMediaItem> photo(QSize size)
{
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, size);
    item->setFilled(true);
    return item;
}

// Only an answer built with true carries the text key; for a full render the key is absent rather
// than set to false. The 40 x 30 size is fixed and need not match the size that was asked for.
QImage answer(bool fromThumbnailData)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    if (fromThumbnailData)
        image.setText(QStringLiteral("fromThumbnailData"), QStringLiteral("true"));
    return image;
}

// The width given to the constructor settles the whole size: 240 gives 240 * 3 / 4 = 180, and 100
// gives 75. The navigator is never shown here, so the size has to be right before any layout or
// show event.
TEST(ThumbnailWidget, ThreeQuartersAsHighAsWide)
{
    SimpleMediaItemsModel model;
    FakeRequestServer server;
    for (const auto& size : { QSize(240, 180), QSize(100, 75) }) {
        ThumbnailWidget navigator(&model, size.width(), &server);
        EXPECT_EQ(navigator.size(), size);
    }
}

TEST(ThumbnailWidget, TheImageFitsTheFrameAndTheFootprintMarksWhatThePreviewShows)
{
    SimpleMediaItemsModel model;
    FakeRequestServer server;
    ThumbnailWidget navigator(&model, 240, &server);
    navigator.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&navigator));
    // The three sources are one far larger than the navigator, one slightly larger and one smaller
    // than it, with ratios of 1.5, 1.5 and 2.
    for (const QSize source : { QSize(6000, 4000), QSize(300, 200), QSize(100, 50) }) {
        SCOPED_TRACE(source.width());
        navigator.currentImageChanged(photo(source), QPixmap());
        const QRect image = navigator.imageRect();
        // Never wider than the frame leaves, whatever the screen's ratio.
        EXPECT_LE(image.width(), navigator.contentsRect().width());
        EXPECT_LE(image.height(), navigator.contentsRect().height());
        // The sides are whole pixels, so the ratio can only be close. In a 100 x 50 rectangle one
        // pixel less in height gives 100 / 49, about 2.04 instead of 2, which 0.05 still allows.
        EXPECT_NEAR(double(image.width()) / image.height(), double(source.width()) / source.height(), 0.05);
        // The rectangle is given in source pixels, while the footprint comes back in navigator
        // pixels counted from the image's own top left corner, not the widget's. The whole source
        // must therefore give a box at 0, 0 with the image's size.
        navigator.setCurrentRectangle(QRectF(QPointF(0, 0), source));
        EXPECT_EQ(navigator.footprint(), QRect(0, 0, image.width(), image.height()));
    }
    // A footprint under ten pixels is a 10 x 10 box moving in steps of nine or more.
    navigator.currentImageChanged(photo(QSize(6000, 4000)), QPixmap());
    // Source pixels per navigator pixel. The image is at most 240 wide, so this is 25 or more, and
    // the 60 source pixels used below cover at most 2.4 navigator pixels, well under the ten that
    // bring up the small box. The added half pixel keeps floating point error from tipping a
    // position into the neighbouring pixel.
    const double perPixel = 6000.0 / navigator.imageRect().width();
    navigator.setCurrentRectangle(QRectF(50.5 * perPixel, 40.5 * perPixel, 60, 60));
    EXPECT_EQ(navigator.footprint(), QRect(50, 40, 10, 10));
    // Five pixels from the box drawn at 50 is less than a step, so the box stays where it was.
    navigator.setCurrentRectangle(QRectF(55.5 * perPixel, 40.5 * perPixel, 60, 60));
    EXPECT_EQ(navigator.footprint(), QRect(50, 40, 10, 10));
    // Ten pixels from 50 is past the step of nine, so the box jumps to the new position itself,
    // not to a multiple of the step.
    navigator.setCurrentRectangle(QRectF(60.5 * perPixel, 40.5 * perPixel, 60, 60));
    EXPECT_EQ(navigator.footprint(), QRect(60, 40, 10, 10));
    // An empty rectangle does not leave the last box standing: it goes back to the origin at the
    // smallest size.
    navigator.setCurrentRectangle(QRectF());
    EXPECT_EQ(navigator.footprint(), QRect(0, 0, 10, 10));
}

TEST(ThumbnailWidget, ANewImageMarksItWholeUnlessThePreviewSendsWhatItsToolViewShows)
{
    SimpleMediaItemsModel model;
    FakeRequestServer server;
    ThumbnailWidget navigator(&model, 240, &server);
    navigator.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&navigator));
    const QSize source(6000, 4000);
    for (const bool toolView : {false, true}) {
        SCOPED_TRACE(toolView);
        int asked = 0;
        // The requester's result tells the navigator whether a rectangle has been sent. On true it
        // must keep the one it received, on false it marks the whole image. The rectangle arrives
        // through setCurrentRectangle while the requester is still running, so the navigator has
        // to accept that nested call.
        navigator.setFootprintRequester([&] {
            ++asked;
            if (toolView)  // the preview answers at once with its left half
                navigator.setCurrentRectangle(QRectF(0, 0, 3000, 4000));
            return toolView;
        });
        navigator.currentImageChanged(photo(source), QPixmap());
        EXPECT_GE(asked, 1);
        const QRect image = navigator.imageRect();
        const QRect box = navigator.footprint();
        EXPECT_EQ(box.topLeft(), QPoint(0, 0));
        EXPECT_EQ(box.height(), image.height());
        // 3000 of 6000 source pixels is half the image's width. One pixel of slack covers the
        // rounding to whole pixels.
        EXPECT_NEAR(box.width(), toolView ? image.width() / 2.0 : image.width(), 1.0);
    }
}

TEST(ThumbnailWidget, AClickRecentresThePreviewClampedToTheImage)
{
    SimpleMediaItemsModel model;
    FakeRequestServer server;
    ThumbnailWidget navigator(&model, 240, &server);
    navigator.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&navigator));
    navigator.currentImageChanged(photo(QSize(6000, 4000)), QPixmap());
    QSignalSpy recentred(&navigator, &ThumbnailWidget::viewRecentered);
    // The instance has to exist before the spy can connect to it, and the spy has to be in place
    // before the first click.
    Analytics::create();
    QSignalSpy events(Analytics::instance(), &Analytics::eventTracked);
    const QRect image = navigator.imageRect();
    QTest::mouseClick(&navigator, Qt::LeftButton, Qt::NoModifier, image.center());
    ASSERT_EQ(recentred.count(), 1);
    ASSERT_EQ(events.count(), 1) << "a press that moves the centre is a usage event";
    EXPECT_EQ(events.at(0).at(0).toString(), QStringLiteral("Navigator"));
    EXPECT_EQ(events.at(0).at(1).toString(), QStringLiteral("Move Center"));
    // A click can only hit a whole navigator pixel, so the centre may be off by what one pixel
    // covers: 6000 / 240 = 25 source pixels for an image 240 wide.
    EXPECT_NEAR(recentred.at(0).at(0).toDouble(), 3000, 6000.0 / image.width());
    EXPECT_NEAR(recentred.at(0).at(1).toDouble(), 2000, 4000.0 / image.height());
    // The same point again gives the same centre, so no second signal is sent.
    QTest::mouseClick(&navigator, Qt::LeftButton, Qt::NoModifier, image.center());
    EXPECT_EQ(recentred.count(), 1);
    // Above the image: clamped to its edge (a press, then a drag there).
    QTest::mousePress(&navigator, Qt::LeftButton, Qt::NoModifier, QPoint(image.left(), image.top()));
    // The event is built by hand to state that the left button is held during the move: a move has
    // no button of its own, hence NoButton first and LeftButton as the held state.
    QMouseEvent drag(QEvent::MouseMove, QPointF(image.left(), 0), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&navigator, &drag);
    QTest::mouseRelease(&navigator, Qt::LeftButton, Qt::NoModifier, QPoint(image.left(), 0));
    // The press on the corner already recentres to 0, 0. The drag above the image is clamped to
    // that same point and need not signal again, so two is the least to expect.
    ASSERT_GE(recentred.count(), 2);
    EXPECT_EQ(recentred.last().at(0).toDouble(), 0.0);
    EXPECT_EQ(recentred.last().at(1).toDouble(), 0.0);
    EXPECT_EQ(events.count(), 2) << "the second press; neither the drag nor a press on the same point";
    Analytics::destroyInstance();
}

TEST(ThumbnailWidget, TheEmbeddedThumbnailComesFirstThenOneFullRenderAndNothingWhilePaused)
{
    SimpleMediaItemsModel model;
    FakeRequestServer server;
    ThumbnailWidget navigator(&model, 240, &server);
    navigator.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&navigator));
    // Pausing comes before the image is set, so that the request is held back from the start.
    navigator.setPaused(true);
    navigator.currentImageChanged(photo(QSize(6000, 4000)), QPixmap());
    QTest::qWait(10);
    EXPECT_TRUE(server.submitted.isEmpty());
    // The held request goes out within this call; the count is checked without running the event
    // loop.
    navigator.setPaused(false);
    ASSERT_EQ(server.submitted.size(), 1);
    const MediaCacheRequest& first = server.submitted.at(0).request;
    EXPECT_EQ(first.kind, MediaCacheRequest::NavigatorThumbnail);
    EXPECT_TRUE(first.allowThumbnailData);
    // The image rectangle is in logical pixels, the request in device pixels, so the screen's
    // ratio is multiplied in.
    EXPECT_EQ(first.targetSize, navigator.imageRect().size() * navigator.devicePixelRatioF());
    // The answer is handed straight to the navigator, since the server only records requests. An
    // embedded thumbnail is shown at once and also sets off the second request, which no longer
    // permits thumbnail data.
    navigator.requestFinished(answer(true), QVariant(), QVariant());
    EXPECT_FALSE(navigator.pixmap().isNull());
    ASSERT_EQ(server.submitted.size(), 2);
    EXPECT_FALSE(server.submitted.at(1).request.allowThumbnailData);
    // The full render ends the sequence. If it set off another request, each answer would lead to
    // the next without end.
    navigator.requestFinished(answer(false), QVariant(), QVariant());
    EXPECT_EQ(server.submitted.size(), 2);
    // A small source is asked at its own size, never enlarged.
    navigator.currentImageChanged(photo(QSize(120, 80)), QPixmap());
    QTest::qWait(10);
    ASSERT_EQ(server.submitted.size(), 3);
    EXPECT_EQ(server.submitted.at(2).request.targetSize, QSize(120, 80));
    navigator.grab().save(UiGrab::keptPath(QStringLiteral("grid-navigator")));
}

}  // namespace
