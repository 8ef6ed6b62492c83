#include "PreviewFixture.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

class PreviewPainting : public PreviewFixture
{
protected:
    void SetUp() override
    {
        PreviewFixture::SetUp();
        show(4000, 3000);  // fitted at 0.2375: 950 x 712.5 at (25, 43.75)
        ASSERT_TRUE(waitFor([this] { return server.pending(item()->backgroundId()) != nullptr; }));
    }
    QImage grabbed() const { return view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    QRgb at(const QImage& image, double x, double y) const { return image.pixel(int(x * d()), int(y * d())); }
};

TEST_F(PreviewPainting, ARenderOfExactlyTheFittedSizeIsCopiedPixelForPixel)
{
    const MediaCacheRequest request = server.pending(item()->backgroundId())->request;
    QImage render(request.targetArea.Width(), request.targetArea.Height(), QImage::Format_RGB32);
    QPainter painter(&render);
    QLinearGradient gradient(0, 0, render.width(), render.height());
    gradient.setColorAt(0, QColor(10, 200, 30));
    gradient.setColorAt(1, QColor(240, 20, 160));
    painter.fillRect(render.rect(), gradient);
    for (int x = 0; x < render.width(); x += 7)
        painter.fillRect(x, 0, 1, render.height(), Qt::white);  // hair lines show any resampling
    painter.end();
    render.setDevicePixelRatio(request.devicePixelRatio);
    ASSERT_TRUE(server.answer(item()->backgroundId(), render));
    QCoreApplication::processEvents();
    const QImage shown = grabbed();
    // The item's top-left is rounded to the scene pixel (25, 44).
    const QRect placed(int(25 * d()), int(44 * d()), render.width(), render.height());
    EXPECT_EQ(shown.copy(placed), render.convertToFormat(QImage::Format_RGB32).copy());
}

TEST_F(PreviewPainting, SplitModeTwoShowsTheOriginalLeftWithATwoPixelLine)
{
    scene->setSplitMode(MainScene::OriginalLeft);
    ASSERT_NE(server.pending(item()->originalBackgroundId()), nullptr);
    server.answerWith(item()->backgroundId(), Qt::red);
    server.answerWith(item()->originalBackgroundId(), Qt::blue);
    QCoreApplication::processEvents();
    const QImage shown = grabbed();
    // The visible image spans scene x 25 .. 975: its middle is 500.
    EXPECT_EQ(at(shown, 480, 400), qRgb(0, 0, 255));
    EXPECT_EQ(at(shown, 520, 400), qRgb(255, 0, 0));
    int black = 0;
    for (int x = int(490 * d()); x < int(510 * d()); ++x)
        black += shown.pixel(x, int(400 * d())) == qRgb(0, 0, 0) ? 1 : 0;
    EXPECT_EQ(black, 2);  // cosmetic: two device pixels
}

TEST_F(PreviewPainting, AnImageWithAlphaShowsTheGridUnderIt)
{
    const MediaCacheRequest request = server.pending(item()->backgroundId())->request;
    QImage render(request.targetArea.Width(), request.targetArea.Height(), QImage::Format_ARGB32);
    render.fill(Qt::transparent);
    render.setDevicePixelRatio(request.devicePixelRatio);
    server.answer(item()->backgroundId(), render);
    QCoreApplication::processEvents();
    const QImage shown = grabbed();
    const QRgb under = at(shown, 100, 100);
    EXPECT_TRUE(under == qRgb(204, 204, 204) || under == qRgb(153, 153, 153)) << std::hex << under;
    // Outside the image the view's black stays.
    EXPECT_NE(at(shown, 10, 20), qRgb(204, 204, 204));
}

TEST_F(PreviewPainting, AFailedRenderLeavesTheLastPictureOnScreen)
{
    server.answerWith(item()->backgroundId(), Qt::green);
    item()->redraw();
    server.answer(item()->backgroundId(), QImage());
    QCoreApplication::processEvents();
    EXPECT_EQ(at(grabbed(), 500, 400), qRgb(0, 255, 0));
}

}  // namespace
