/*
 * Checks the mapping between source image and transformed output, for points, matrices and pixels
 * alike. Parameters are set on a TransformParameters object and handed to each Transformer call
 * together with the orientation and the image size. Forward and backward mapping have to undo each
 * other, and tiles, whole buffers and single points have to follow the same mapping. The last test
 * covers the constraint step, which shrinks or moves the crop until it fits inside the transformed
 * image. Expected numbers are mostly worked out by hand for a 4000 by 3000 image.
 */
#include "Transformer.h"

#include "TransformParameters.h"

#include <QImage>

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

namespace {

const QSize kImage(4000, 3000);

// Compares the coordinates one by one, so a failure tells which axis is off.
void expectNear(const QPointF& a, const QPointF& b, double tolerance)
{
    EXPECT_NEAR(a.x(), b.x(), tolerance);
    EXPECT_NEAR(a.y(), b.y(), tolerance);
}

TEST(Transformer, DefaultsAndCropShiftMapPointsAsTheyShould)
{
    Transformer t;
    TransformParameters p;
    QPointF point(123.5, 456.25);
    t.mapPoint(p, 1, kImage, point);
    expectNear(point, QPointF(123.5, 456.25), 1e-3);
    // The outline is a closed polygon of five points, the last repeating the first; index 2 is the
    // corner opposite the origin.
    const QPolygonF outline = t.sourceOutline(p, 1, kImage);
    ASSERT_EQ(outline.size(), 5);
    expectNear(outline[2], QPointF(4000, 3000), 1e-3);

    // The crop sits in the middle of the image: its left edge is at (4000 - 1000) / 2 = 1500 and
    // its top at (3000 - 1000) / 2 = 1000. Output points count from that corner, so (1500, 1000)
    // maps to (0, 0).
    p.setAdjustedSize(1, QSize(1000, 1000));
    QPointF corner(1500, 1000);
    t.mapPoint(p, 1, kImage, corner);
    expectNear(corner, QPointF(0, 0), 1e-3);
    QPointF back(0, 0);
    t.mapPointBack(p, 1, kImage, back);
    expectNear(back, QPointF(1500, 1000), 1e-3);
    const QPolygonF cropped = t.sourceOutline(p, 1, kImage);
    expectNear(cropped[0], QPointF(1500, 1000), 1e-3);
    expectNear(cropped[2], QPointF(2500, 2000), 1e-3);
}

TEST(Transformer, RotationKeystoneAndTheirInverse)
{
    Transformer t;
    TransformParameters rotated;
    rotated.setRotation(1, 10);
    const QPolygonF outline = t.transformedOutline(rotated, 1, kImage);
    // (0, 0) turned by 10 degrees about (2000, 1500), worked out by hand.
    expectNear(outline[0], QPointF(290.86, -324.51), 0.02);

    TransformParameters keystone;
    keystone.setVerticalKeystone(1, 0.2);
    // A vertical keystone of 0.2 narrows the top edge by 0.2 of the width, half of it on either
    // side: 0.2 * 1000 / 2 = 100. The top corners move to x = 100 and x = 900 while the bottom
    // edge stays.
    const cv::Mat m = t.perspectiveMatrix(keystone, 1, 1000, 800);
    std::vector<cv::Point2f> corners{{0, 0}, {1000, 0}, {1000, 800}, {0, 800}}, mapped;
    cv::perspectiveTransform(corners, mapped, m);
    const cv::Point2f expected[] = {{100, 0}, {900, 0}, {1000, 800}, {0, 800}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(mapped[size_t(i)].x, expected[i].x, 1e-3) << i;
        EXPECT_NEAR(mapped[size_t(i)].y, expected[i].y, 1e-3) << i;
    }

    // Every orientation: there and back again.
    TransformParameters all;
    all.setRotation(1, 7);
    all.setXScale(1, 1.2);
    all.setOffset(1, QPointF(0.1, -0.05));
    all.setHorizontalKeystone(1, -0.15);
    all.setAdjustedSize(1, QSize(2400, 2000));
    for (int o = 1; o <= 8; ++o) {
        // Orientations 5 to 8 swap the axes, so the image size has to be given swapped as well.
        // The start points lie inside both 4000 by 3000 and 3000 by 4000.
        const QSize size = o >= 5 ? kImage.transposed() : kImage;
        for (const QPointF& start : {QPointF(10, 20), QPointF(2000, 1400), QPointF(2999, 2999)}) {
            QPointF p = start;
            t.mapPoint(all, o, size, p);
            t.mapPointBack(all, o, size, p);
            expectNear(p, start, 0.05);
        }
    }
    // A quadrilateral spanning no area is no perspective: the affine mapping.
    TransformParameters flat;
    flat.setPerspectiveType(1);
    flat.setQuadPerspective(1, QPolygonF({QPointF(-0.5, 0), QPointF(0, 0), QPointF(0.5, 0), QPointF(0.2, 0),
                                          QPointF(-0.5, 0)}));
    // The type and the quadrilateral still count as a perspective here, so the fallback to the
    // affine mapping has to come from the mapping itself. All the points share y = 0, which leaves
    // no area to map.
    ASSERT_TRUE(flat.hasPerspective());
    QPointF p(100, 100);
    t.mapPoint(flat, 1, kImage, p);
    expectNear(p, QPointF(100, 100), 1e-3);
}

TEST(Transformer, TilesWholeImagesAndPointsShareOneMapping)
{
    Transformer t;
    TransformParameters p;
    p.setRotation(1, 12);
    p.setVerticalKeystone(1, 0.1);
    p.setAdjustedSize(1, QSize(300, 200));
    const QSize image(400, 300);
    BFImageBuffer source(PixelOrganization(ColorModelRGB, 3, false), IntRect(0, 0, 400, 300), 4);
    // The bright square covers the columns 241 to 245 and the rows 101 to 105, five pixels each
    // way. Its centre is therefore (243.5, 103.5) when pixel edges lie on whole numbers.
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            for (int c = 0; c < 3; ++c)
                *TypedSample<float>(source, x, y, c) = (x > 240 && x < 246 && y > 100 && y < 106) ? 1.0f : 0.0f;
    const QSize out = p.transformedSize(1, image, image);
    BFImageBuffer whole(source.organization, IntRect(0, 0, out.width(), out.height()), 4);
    t.transformTile(p, 1, image, out, source, whole);
    BFImageBuffer tiled(source.organization, whole.area, 4);
    for (const IntRect& cell : whole.area.DivideIntoSquares(5)) {
        // The view writes into the memory of the tiled buffer, within its own cell. After the loop
        // the cells together have to equal the buffer transformed in one call, sample for sample,
        // so no seam may show where two cells meet.
        BFImageBuffer view(tiled, cell);
        t.transformTile(p, 1, image, out, source, view);
    }
    // Sums for the centroid of the bright spot, each pixel weighted by its value and placed at its
    // centre, hence the added 0.5.
    double sx = 0, sy = 0, weight = 0;
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            ASSERT_EQ(*TypedSample<float>(tiled, x, y, 0), *TypedSample<float>(whole, x, y, 0));
            // Interpolation can undershoot below zero; a negative weight would pull the centroid
            // away from the spot.
            const float v = std::max(0.0f, *TypedSample<float>(whole, x, y, 0));
            sx += v * (x + 0.5);
            sy += v * (y + 0.5);
            weight += v;
        }
    // The bright square lands where its centre maps to.
    QPointF centre(243.5, 103.5);
    t.mapPoint(p, 1, image, centre);
    ASSERT_GT(weight, 0);
    expectNear(QPointF(sx / weight, sy / weight), centre, 0.6);

    // Buffers that do not match are left alone.
    BFImageBuffer grey(PixelOrganization(ColorModelRGB, 1, false), whole.area, 4);
    *TypedSample<float>(grey, 0, 0, 0) = 7.0f;
    t.transformTile(p, 1, image, out, source, grey);
    EXPECT_EQ(*TypedSample<float>(grey, 0, 0, 0), 7.0f);
}

TEST(Transformer, WarpsIntoTheTransformedSizeOnly)
{
    Transformer t;
    TransformParameters p;
    p.setFillColor(QColor(255, 0, 0));
    // As a preview-only size, 1000 by 2000 gives a canvas of the shape 1:2 around the whole 4000
    // by 3000 image: 4000 wide and 8000 high. The first target has another size, so the warp must
    // leave its pixels at 1.
    p.setAdjustedSize(1, QSize(1000, 2000));
    p.setPreviewOnly(true);
    const cv::Mat src(3000, 4000, CV_8UC3, cv::Scalar(10, 20, 30));
    cv::Mat wrong(3000, 4000, CV_8UC3, cv::Scalar(1, 1, 1));
    t.warp(p, 1, kImage, src, wrong);
    EXPECT_EQ(wrong.at<cv::Vec3b>(0, 0), cv::Vec3b(1, 1, 1));
    // The canvas path: 4000 x 8000 from a 4000 x 3000 source.
    cv::Mat dst(8000, 4000, CV_8UC3, cv::Scalar(0, 0, 0));
    t.warp(p, 1, kImage, src, dst);
    // The 3000 rows of the picture are centred in the 8000 of the canvas, with (8000 - 3000) / 2 =
    // 2500 above it. Rows 2500 to 5499 are picture, so 2499 and 5500 are the nearest rows of fill
    // on either side.
    for (int row : {0, 2499, 5500, 7999})
        EXPECT_EQ(dst.at<cv::Vec3b>(row, 2000), cv::Vec3b(255, 0, 0)) << row;
    EXPECT_EQ(dst.at<cv::Vec3b>(4000, 2000), cv::Vec3b(10, 20, 30));

    BFImageBuffer planar(PixelOrganization(ColorModelPlanar, 3, false), IntRect(0, 0, 4, 4), 4);
    cv::Mat header;
    // A matrix header needs the channels of a pixel side by side, which a planar buffer does not
    // have.
    EXPECT_FALSE(Transformer::bufferAsMat(planar, header));
}

// Canvas points go back to the source without the crop's centring shift:
// (290.86, -324.51) is where a 10-degree turn sends (0, 0), and the keystone
// target (100, 0) comes from the corner (0, 0).
TEST(Transformer, CanvasPointsMapBackToTheSource)
{
    Transformer t;
    TransformParameters rotated;
    rotated.setRotation(1, 10);
    rotated.setAdjustedSize(1, QSize(1000, 1000));
    TransformParameters keystone;
    keystone.setVerticalKeystone(1, 0.2);
    const struct
    {
        const char* name;
        // Held by reference, since the parameters are a QObject and cannot be copied. The objects
        // above must outlive the table.
        const TransformParameters& params;
        QSize size;
        cv::Point2f canvas;
    } cases[] = {
        { "rotation, cropped", rotated, kImage, { 290.86f, -324.51f } },
        { "keystone", keystone, QSize(1000, 800), { 100.0f, 0.0f } },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // The list starts with a stray point, so the check on its size shows that the call
        // replaces the contents and does not append.
        QList<cv::Point2f> back { { 7.0f, 7.0f } };
        t.inverseMapPoints(row.params, 1, row.size.width(), row.size.height(), { row.canvas }, back);
        ASSERT_EQ(back.size(), 1);
        EXPECT_NEAR(back.first().x, 0.0, 0.05);
        EXPECT_NEAR(back.first().y, 0.0, 0.05);
    }
}

// A matrix maps points and warps pixels by the parameters' kind: the 2 x 3
// affine matrix of a turn as it is, the keystone's 3 x 3 projectively.
TEST(Transformer, MatricesMapPointsAndWarpByTheirKind)
{
    Transformer t;
    TransformParameters rotated;
    rotated.setRotation(1, 10);
    TransformParameters keystone;
    keystone.setVerticalKeystone(1, 0.2);
    const struct
    {
        const char* name;
        const TransformParameters& params;
        cv::Mat matrix;
        QSize size;
        cv::Point2f corner;
    } cases[] = {
        { "a turn", rotated, t.affineMatrix(rotated, 1, 4000, 3000), kImage, { 290.86f, -324.51f } },
        { "a keystone", keystone, t.perspectiveMatrix(keystone, 1, 1000, 800), QSize(1000, 800), { 100.0f, 0.0f } },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Two stray points to begin with: the output has to shrink to the one point that was
        // mapped.
        std::vector<cv::Point2f> mapped { { 1.0f, 1.0f }, { 2.0f, 2.0f } };
        t.mapPointsWithMatrix(row.params, { { 0.0f, 0.0f } }, mapped, row.matrix);
        ASSERT_EQ(mapped.size(), 1u);
        EXPECT_NEAR(mapped.front().x, row.corner.x, 0.02);
        EXPECT_NEAR(mapped.front().y, row.corner.y, 0.02);
        // A white picture warped: the pixel at the corner's target is
        // picture, the one outside the turned or narrowed top is fill.
        const cv::Mat white(row.size.height(), row.size.width(), CV_8UC1, cv::Scalar(255));
        cv::Mat warped;
        t.warpWithMatrix(row.params, white, warped, row.matrix, white.size(), cv::Scalar(0));
        ASSERT_EQ(warped.size(), white.size());
        EXPECT_EQ(warped.at<uchar>(row.size.height() / 2, row.size.width() / 2), 255);
        EXPECT_EQ(warped.at<uchar>(1, 1), 0);
    }
}

// A picture's buffer holds its pixels as red, green, blue, alpha bytes and
// is labelled sRGB (colour space 1000), as a QImage is.
TEST(Transformer, AnImagesBufferIsRgbaInSrgb)
{
    // A pixel of this format is one 32-bit number, whose bytes lie as blue, green, red, alpha on a
    // little-endian machine. The buffer therefore cannot be a plain copy of the image memory
    // there; the channels have to be put in order.
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(10, 20, 30, 255));
    image.setPixel(1, 0, qRgba(200, 100, 50, 255));
    const BFImageBufferPtr buffer = Transformer::bufferFromImage(image);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->organization.colorModel, ColorModelRGB);
    EXPECT_EQ(buffer->organization.colorSpace, 1000);
    EXPECT_TRUE(buffer->organization.hasAlpha);
    const auto* bytes = static_cast<const uint8_t*>(buffer->data);
    EXPECT_EQ(std::vector<int>(bytes, bytes + 8), (std::vector<int>{ 10, 20, 30, 255, 200, 100, 50, 255 }));
}

// Warping only what a picture on a fill-coloured canvas reaches gives the
// whole warp's pixels.
TEST(Transformer, AWarpAroundAPictureMatchesTheWholeWarp)
{
    Transformer t;
    const QSize cell(120, 80);
    // The canvas is three cells wide and three high, with the picture in the middle one and the
    // fill colour in the rest. This leaves room for the picture to turn and grow.
    const IntRect area(0, 0, 3 * cell.width(), 3 * cell.height());
    const QColor fill(30, 60, 90);
    BFImageBuffer canvas(PixelOrganization(ColorModelRGB, 3, true), area, 1);
    cv::Mat c;
    ASSERT_TRUE(Transformer::bufferAsMat(canvas, c));
    c.setTo(cv::Scalar(30, 60, 90, 255));
    cv::Mat middle = c(cv::Rect(cell.width(), cell.height(), cell.width(), cell.height()));
    // Random pixels make a shift of even one pixel show up as a large difference, which a smooth
    // picture could hide.
    cv::randu(middle, cv::Scalar::all(0), cv::Scalar::all(256));
    struct Case
    {
        double rotation, xScale, yScale;
    };
    // The cases go from no change through plain turns and unequal scales to a picture three times
    // as large and turned by 90 degrees, which reaches far beyond its own cell.
    for (const Case& k : {Case{0, 1, 1}, Case{17, 1, 1}, Case{-40, 1.6, 1.2}, Case{90, 3, 3}}) {
        SCOPED_TRACE(k.rotation);
        TransformParameters p;
        p.setFillColor(fill);
        p.setRotation(1, k.rotation);
        p.setXScale(1, k.xScale);
        p.setYScale(1, k.yScale);
        BFImageBuffer whole(canvas.organization, area, 1), around(canvas.organization, area, 1);
        t.transformBuffer(p, 1, cell, canvas, whole);
        // The rectangle tells where the picture lies in the canvas; outside it the canvas has to
        // be of the fill colour for the shortcut to match the whole warp.
        t.transformBufferAround(p, 1, cell, canvas, around, QRect(QPoint(cell.width(), cell.height()), cell));
        cv::Mat a, b;
        ASSERT_TRUE(Transformer::bufferAsMat(whole, a) && Transformer::bufferAsMat(around, b));
        cv::Mat difference;
        cv::absdiff(a, b, difference);
        double largest = 0;
        // The search for the largest value works on one channel, so the four channels are laid out
        // as one. A difference of 1 is left for rounding.
        cv::minMaxLoc(difference.reshape(1), nullptr, &largest);
        EXPECT_LE(largest, 1);
    }
}

TEST(TransformConstraint, RotationShrinksTheCropAboutTheCentre)
{
    Transformer t;
    TransformParameters p;
    p.setRotation(1, 10);
    TransformParameters free(nullptr);
    free.copyFrom(p);
    // Without the constraint the crop stays unset, even though the turned image no longer fills
    // its frame.
    free.setConstrained(false);
    t.constrainParameters(free, 1, kImage);
    EXPECT_EQ(free.adjustedSize(1), QSize(-1, -1));
    t.constrainParameters(p, 1, kImage);
    // The crop keeps the 4:3 shape and has to fit inside the image turned by 10 degrees. For a
    // width w the tighter condition is w * (sin 10 + 0.75 * cos 10) <= 3000, or 0.9123 * w <=
    // 3000, so w = 3288 and the height is 2466. The second call finds a crop that fits and must
    // not shrink it again.
    EXPECT_EQ(p.adjustedSize(1), QSize(3288, 2466));
    t.constrainParameters(p, 1, kImage);
    EXPECT_EQ(p.adjustedSize(1), QSize(3288, 2466));

    TransformParameters identity;
    t.constrainParameters(identity, 1, kImage);
    EXPECT_EQ(identity, TransformParameters::defaults());

    // A move that takes the crop's centre outside the image is undone.
    TransformParameters moved;
    moved.setAdjustedSize(1, QSize(1000, 1000));
    // An offset of 1 is half the image width, so 1.9 is 3800 pixels, while the image's edge is
    // only 2000 from the centre.
    moved.setOffset(1, QPointF(1.9, 0));
    t.constrainParameters(moved, 1, kImage);
    EXPECT_EQ(moved.offset(1), QPointF(0, 0));

    const QPolygonF own({QPointF(0, 0), QPointF(4000, 0), QPointF(4000, 3000), QPointF(0, 3000), QPointF(0, 0)});
    EXPECT_TRUE(TransformParameters::polygonContainsRect(own, QRectF(0, 0, 4000, 3000)));
    // A width of 4 puts the band's edges 2 to either side of the line; the polygon is closed like
    // the outlines.
    EXPECT_EQ(TransformParameters::bandAroundLine(QLineF(0, 0, 10, 0), 4),
              QPolygonF({QPointF(0, -2), QPointF(10, -2), QPointF(10, 2), QPointF(0, 2), QPointF(0, -2)}));

    // A drag stops at the last crop position that still fits.
    TransformParameters drag;
    drag.setAdjustedSize(1, QSize(1000, 1000));
    QPointF requested(0.2, 0);
    drag.constrainOffset(1, kImage, own, QPointF(), requested);
    // A shift of 0.2 is 400 pixels, and the crop has 1500 free on either side, so the request
    // passes unchanged.
    EXPECT_EQ(requested, QPointF(0.2, 0));
    requested = QPointF(1.9, 0);
    drag.constrainOffset(1, kImage, own, QPointF(), requested);
    // The crop's left edge stops at 0: centre at 500, offset 2 * 1500 / 4000.
    EXPECT_NEAR(requested.x(), 0.75, 1e-3);
    EXPECT_NEAR(requested.y(), 0, 1e-9);
}

} // namespace
