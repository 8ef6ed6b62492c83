#include "ImageDifference.h"
#include "PreviewFixture.h"

#include "PreviewHooks.h"
#include "UiGrab.h"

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
    shown.save(UiGrab::keptPath(QStringLiteral("preview-transparency-grid")));
    // The program's grid picture: cells of white and light grey (blended
    // where the cells are scaled).
    bool white = false;
    bool grey = false;
    for (int x = 100; x < 164; ++x) {
        const QRgb under = at(shown, x, 100);
        EXPECT_TRUE(qRed(under) == qGreen(under) && qGreen(under) == qBlue(under) && qRed(under) >= 204)
            << std::hex << under;
        white = white || under == qRgb(255, 255, 255);
        grey = grey || under == qRgb(204, 204, 204);
    }
    EXPECT_TRUE(white && grey);
    // Outside the image the view's black stays.
    EXPECT_NE(at(shown, 10, 20), qRgb(204, 204, 204));
}

TEST_F(PreviewPainting, ADamagedFileShowsOnlyItsBadgeInTheMiddleOfTheView)
{
    const QImage badge(QStringLiteral(":/res/corrupt.png"));
    ASSERT_FALSE(badge.isNull());
    auto damaged = image(4000, 3000);
    // The reader found the file invalid; the catalog hands the code to both.
    damaged->mediaFile().setValidity(1);
    damaged->setMediaFileValidity(1);
    ASSERT_FALSE(damaged->isRenderable());
    const int before = server.submitted.size();
    scene->setMediaItem(damaged, QPixmap());
    QCoreApplication::processEvents();
    view->viewport()->repaint();
    EXPECT_EQ(server.submitted.size(), before) << "nothing to render";
    const QImage shown = grabbed();
    // Centred on the 1000 x 800 widget: (999 / 2 - width / 2, 799 / 2 - height / 2).
    const QPoint corner(499 - badge.width() / 2, 399 - badge.height() / 2);
    if (d() == 1) {
        QImage expected(badge.size(), QImage::Format_RGB32);
        expected.fill(shown.pixel(5, 5));
        QPainter painter(&expected);
        painter.drawImage(0, 0, badge);
        painter.end();
        EXPECT_LE(largestDifference(shown.copy(QRect(corner, badge.size())), expected), 2);
    }
    // Whatever the ratio, the badge is there and the rest is the ground.
    int marked = 0;
    for (int y = corner.y(); y < corner.y() + badge.height(); ++y)
        for (int x = corner.x(); x < corner.x() + badge.width(); ++x)
            marked += at(shown, x, y) != at(shown, 5, 5) ? 1 : 0;
    EXPECT_GT(marked, badge.width() * badge.height() / 10);
    EXPECT_EQ(at(shown, 100, 100), at(shown, 5, 5));
}

TEST_F(PreviewPainting, AFailedRenderLeavesTheLastPictureOnScreen)
{
    server.answerWith(item()->backgroundId(), Qt::green);
    item()->redraw();
    server.answer(item()->backgroundId(), QImage());
    QCoreApplication::processEvents();
    EXPECT_EQ(at(grabbed(), 500, 400), qRgb(0, 255, 0));
}

// Device pixels of the row at scene y whose red, green and blue all lie
// within [low, high].
QList<int> columnsWithin(const QImage& image, int y, int low, int high)
{
    QList<int> found;
    for (int x = 0; x < image.width(); ++x) {
        const QRgb p = image.pixel(x, y);
        if (qRed(p) >= low && qRed(p) <= high && qGreen(p) >= low && qGreen(p) <= high && qBlue(p) >= low
            && qBlue(p) <= high)
            found << x;
    }
    return found;
}

TEST_F(PreviewPainting, TheCropToolGetsATwoPixelBlackFrameRoundTheImage)
{
    server.answerWith(item()->backgroundId(), Qt::white);
    QCoreApplication::processEvents();
    const int row = int(400 * d());
    EXPECT_TRUE(columnsWithin(grabbed(), row, 0, 8).isEmpty()) << "no frame outside crop mode";
    item()->beginCropRotate(false, 0);
    QCoreApplication::processEvents();
    const QImage shown = grabbed();
    // The image's left edge is at scene x 25: the frame lies just outside it.
    QList<int> black = columnsWithin(shown, row, 0, 8);
    ASSERT_FALSE(black.isEmpty());
    EXPECT_GE(black.first(), int(22 * d()));
    EXPECT_LE(black.first(), int(26 * d()));
    EXPECT_EQ(at(shown, 30, 400), qRgb(255, 255, 255));
    EXPECT_NE(at(shown, 15, 400), qRgb(0, 0, 0));
    item()->endCropRotate();
}

TEST_F(PreviewPainting, TheAlignmentGridLinesAreFifteenScreenPixelsApart)
{
    server.answerWith(item()->backgroundId(), Qt::white);
    PreviewHooks::setAlignmentGridShown([] { return true; });
    item()->update();
    QCoreApplication::processEvents();
    const QImage shown = grabbed();
    PreviewHooks::reset();
    // (64, 64, 64) at half opacity over white, one device pixel wide.
    const QList<int> lines = columnsWithin(shown, int(400 * d()), 150, 170);
    ASSERT_GE(lines.size(), 60) << "950 scene pixels of image hold 64 lines";
    for (int i = 1; i < lines.size(); ++i) {
        EXPECT_NEAR(lines.at(i) - lines.at(i - 1), 15 * d(), 1.0) << i;
    }
    EXPECT_NEAR(lines.first(), 25 * d(), 1.0) << "the first line on the image's left edge";
    // Zoomed in, the spacing on screen stays the same.
    qint64 now = 0;
    item()->setClock([&now] { return now; });
    scene->setZoom(QPointF(-1500, -1100), 1);
    now = 1000;
    item()->geometryChanged();
    server.answerWith(item()->detailId(), Qt::white);
    PreviewHooks::setAlignmentGridShown([] { return true; });
    item()->update();
    QCoreApplication::processEvents();
    // A row between the horizontal lines (they fall on 400 here).
    const QList<int> zoomed = columnsWithin(grabbed(), int(407 * d()), 150, 170);
    PreviewHooks::reset();
    ASSERT_GE(zoomed.size(), 60);
    EXPECT_NEAR(zoomed.at(10) - zoomed.at(9), 15 * d(), 1.0);
}

}  // namespace
