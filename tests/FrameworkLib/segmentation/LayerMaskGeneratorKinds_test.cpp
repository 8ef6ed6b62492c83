/*
 * Checks how LayerMaskGenerator turns a stroke list into a 16-bit mask in which 32768 is full
 * strength, for regions, fills, segmented objects and colour limits. A test wraps its strokes in a
 * StrokeList, passes the list through render into a mask made by maskOf, and reads pixels back
 * with at. Region centres are offsets from the image centre and, like the radii, fractions of the
 * image diagonal. An inverted list starts from a full mask, a plain one from zero. Expected values
 * come from worked geometry, a QPainter drawing or a second rendering.
 */
#include "LayerMaskGenerator.h"

#include "BrushStroke.h"
#include "ColorManager.h"
#include "DummyAbortTester.h"
#include "FillMaskSolid.h"
#include "PlanarRegion.h"
#include "RadialRegion.h"
#include "SegmentationRegion.h"
#include "StrokeList.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <gtest/gtest.h>

#include <cmath>

namespace {

const IntRect kImage(0, 0, 1000, 1000);

SingleChannelImage<unsigned short> maskOf(const IntRect& area, unsigned short value = 0)
{
    SingleChannelImage<unsigned short> mask(area);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            *mask.SampleAt(x, y) = value;
    return mask;
}

unsigned short at(const SingleChannelImage<unsigned short>& mask, int x, int y)
{
    return *mask.SampleAt(x, y);
}

// The mask may cover only part of the image: the image rectangle decides where fractions of the
// diagonal fall, the mask's own area decides which pixels are drawn.
void render(const StrokeList& list, SingleChannelImage<unsigned short>& mask, const BFImageBuffer* reference = nullptr,
            const SegmentationMaskMap& segments = {}, bool segmentationOnly = false, const IntRect& image = kImage)
{
    DummyAbortTester abort;
    LayerMaskGenerator::GenerateMask(list, mask, image, abort, true, reference, segments, segmentationOnly);
}

// A centre of (0, 0) is the middle of the image, and the angle is in radians.
RadialRegion radial(double cx, double cy, float rx, float ry, float angle, float feather)
{
    RadialRegion region;
    region.setCenter(QPointF(cx, cy));
    region.radiusX = rx;
    region.radiusY = ry;
    region.angle = angle;
    region.feather = feather;
    region.opacity = 1.0f;
    return region;
}

StrokeList listOf(const Stroke& stroke, bool inverted = false)
{
    StrokeList list(inverted);
    list.addStroke(stroke);
    return list;
}

}  // namespace

TEST(LayerMaskGeneratorKinds, RadialRegionAlongTheCentreRow)
{
    auto mask = maskOf(kImage);
    // The diagonal of 1000 x 1000 pixels is 1414.2, so the radius is 141.4 pixels. A feather of
    // 0.5 spreads the edge by half the radius to either side: full up to 70.7 pixels, nothing from
    // 212.1 on.
    render(listOf(radial(0, 0, 0.1f, 0.1f, 0, 0.5f)), mask);
    for (int x = 500; x <= 570; ++x)
        ASSERT_EQ(at(mask, x, 500), 32768) << x;
    EXPECT_EQ(at(mask, 571, 500), 32767);
    EXPECT_EQ(at(mask, 600, 500), 29133);
    // Column 641 is 141 pixels out, almost on the nominal radius, so its value lies close to half
    // of 32768.
    EXPECT_EQ(at(mask, 641, 500), 16530);
    EXPECT_EQ(at(mask, 700, 500), 682);
    for (int x = 712; x < 1000; ++x)
        ASSERT_EQ(at(mask, x, 500), 0) << x;
    // Symmetric about the centre; a planar region with the same fields draws the same.
    EXPECT_EQ(at(mask, 400, 500), at(mask, 600, 500));
    PlanarRegion planar;
    planar.setCenter(QPointF(0, 0));
    planar.radiusX = planar.radiusY = 0.1f;
    planar.angle = 0;
    planar.feather = 0.5f;
    auto same = maskOf(kImage);
    render(listOf(planar), same);
    // Pixel by pixel: the rows' padding holds whatever the memory held.
    int differing = 0;
    for (int y = kImage.top; y < kImage.bottom; ++y)
        for (int x = kImage.left; x < kImage.right; ++x)
            differing += at(same, x, y) != at(mask, x, y);
    EXPECT_EQ(differing, 0);
}

// A hard-edged turned ellipse against the same ellipse drawn by the 2-D
// painter: they may differ only on the outline.
TEST(LayerMaskGeneratorKinds, HardRadialRegionMatchesAPainterDrawing)
{
    IntRect const image(0, 0, 400, 300);
    // The diagonal of 400 x 300, which puts the centre at (225, 130) and makes the radii 100 and
    // 50 pixels.
    double const d = 500.0;
    RadialRegion const region = radial(0.05, -0.04, 0.2f, 0.1f, 0.5f, 0.0f);
    auto mask = maskOf(image);
    render(listOf(region), mask, nullptr, {}, false, image);

    QImage reference(400, 300, QImage::Format_Grayscale8);
    reference.fill(0);
    {
        QPainter painter(&reference);
        // Without antialiasing the drawing is pure black and white, like a region without feather,
        // so a pixel can be compared as simply in or out.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        QTransform t;
        // QTransform applies the operation added last first: the ellipse turns about its own
        // centre and then moves. The other order would swing the centre around the image corner.
        t.translate(0.05 * d + 200.0, -0.04 * d + 150.0);
        t.rotateRadians(0.5);
        painter.setTransform(t);
        painter.drawEllipse(QPointF(0, 0), 0.2 * d, 0.1 * d);
    }
    int inside = 0, differ = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
        {
            bool const painted = qGray(reference.pixel(x, y)) > 127;
            bool const masked = at(mask, x, y) >= 16384;
            // Counting the covered pixels keeps two empty drawings from passing as equal; the
            // ellipse should cover pi x 100 x 50 = 15708.
            inside += masked;
            differ += painted != masked;
        }
    // The outline is about 2 pi sqrt((a^2 + b^2) / 2) = 560 pixels long.
    EXPECT_NEAR(inside, M_PI * 100 * 50, 200);
    EXPECT_LT(differ, 560);
}

TEST(LayerMaskGeneratorKinds, HalfPlanarRegionCoversItsPositiveSide)
{
    PlanarRegion half;
    half.kind = Stroke::HalfPlanarKind;
    half.setCenter(QPointF(0, 0));
    half.radiusX = PlanarRegion::bandHalfLength;
    half.radiusY = 0.1f;
    half.angle = 0;
    half.feather = 0.4f;
    auto mask = maskOf(kImage);
    render(listOf(half), mask);
    // Full below the centre line, fading to nothing 2 x 0.1 diagonals above it.
    double const fade = 2 * 0.1 * std::sqrt(2.0) * 1000;
    // The centre line is horizontal, so the first, middle and last columns must show the same
    // fade.
    for (int x : {0, 500, 999})
    {
        EXPECT_EQ(at(mask, x, 999), 32768);
        EXPECT_GE(at(mask, x, 501), 32767);
        EXPECT_GT(at(mask, x, 450), 0);
        EXPECT_LT(at(mask, x, 450), 32768);
        // The fade is 282.8 pixels long, so this reads row int(217.2) - 2 = 215, just beyond its
        // end.
        EXPECT_EQ(at(mask, x, int(500 - fade) - 2), 0);
        EXPECT_EQ(at(mask, x, 0), 0);
    }
    // Rows count downwards, so the strength may only rise with y. The loop ends at 998 because it
    // also reads the row after.
    for (int y = 300; y < 999; ++y)
        ASSERT_LE(at(mask, 500, y), at(mask, 500, y + 1)) << y;
}

TEST(LayerMaskGeneratorKinds, FillsStartsAndSegments)
{
    // Starts at 77, which is neither empty nor full, so both renders below have to replace what
    // the mask held.
    auto mask = maskOf(IntRect(0, 0, 8, 8), 77);
    render(StrokeList(true), mask);
    EXPECT_TRUE(mask.IsUniform(32768));
    render(StrokeList(false), mask);
    EXPECT_TRUE(mask.IsUniform(0));

    FillMaskSolid fill;
    fill.setDensity(30);
    fill.setErasing(true);
    // Erasing 30 percent of a full mask leaves 32768 x 0.7 = 22937.6, which rounds to 22938.
    render(listOf(fill, true), mask);
    EXPECT_TRUE(mask.IsUniform(22938));

    // A segmented object's mask, painted at its opacity; a negative opacity erases.
    SegmentationRegion segment;
    segment.setOpacity(-50);
    auto object = std::make_shared<SingleChannelImage<unsigned short>>(IntRect(2, 2, 6, 6));
    for (int y = 2; y < 6; ++y)
        for (int x = 2; x < 6; ++x)
            *object->SampleAt(x, y) = 32768;
    SegmentationMaskMap const segments{{segment.uuid(), object}};
    StrokeList list(true);
    list.addStroke(BrushStroke(false, 0, 100, QPointF(0.5, 0.5), 0, 0.5));
    list.addStroke(segment);
    // The object covers only 2 to 5 in both directions: (0, 0) still shows the inverted list's
    // full start, while (3, 3) has lost half, 32768 x 0.5 = 16384.
    render(list, mask, nullptr, segments, true);
    EXPECT_EQ(at(mask, 0, 0), 32768);  // the brush stroke is left out
    EXPECT_EQ(at(mask, 3, 3), 16384);
    // The erase flag and the negative opacity both ask for erasing. Together they must neither
    // cancel out nor count twice, so the result stays 16384.
    segment.setErasing(true);
    render(listOf(segment, true), mask, nullptr, segments);
    EXPECT_EQ(at(mask, 3, 3), 16384);
    // Without the object's mask the region adds nothing.
    render(listOf(segment, true), mask);
    EXPECT_TRUE(mask.IsUniform(32768));
}

TEST(LayerMaskGeneratorKinds, ColourConstraintsLimitStrokesToTheirColours)
{
    IntRect const area(0, 0, 20, 4);
    PixelOrganization organization(ColorModelRGB, 3, false);
    organization.SetColorSpace(ColorManager::kProPhotoRGB);
    BFImageBuffer reference(organization, area, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 20; ++x)
        {
            float const v = x < 10 ? 0.05f : 0.9f;  // dark left, bright right, a warm tint
            *TypedSample<float>(reference, x, y, 0) = v;
            *TypedSample<float>(reference, x, y, 1) = v * 0.6f;
            *TypedSample<float>(reference, x, y, 2) = v * 0.3f;
        }
    StrokeList list(false);
    auto pod = std::make_shared<LCHpod>();
    pod->lum.setOrderedPoints(0.5f, 0.6f, 1.0f, 1.0f);  // bright colours only
    int const id = list.colorConstraints().addConstraint(pod);
    FillMaskSolid fill;
    fill.setPodIndex(id);
    list.addStroke(fill);
    auto mask = maskOf(area);
    render(list, mask, &reference, {}, false, area);
    EXPECT_EQ(at(mask, 2, 1), 0);
    EXPECT_GT(at(mask, 15, 1), 30000);

    // A pod the list does not hold leaves the stroke unlimited.
    fill.setPodIndex(id + 7);
    // Only the stroke is exchanged; the copied list still has its one constraint, so it is the
    // stroke's index that finds nothing.
    StrokeList unlimited = list;
    unlimited.replaceStroke(0, fill);
    render(unlimited, mask, &reference, {}, false, area);
    EXPECT_TRUE(mask.IsUniform(32768));
}

TEST(LayerMaskGeneratorKinds, StripsRenderLikeTheWholeMask)
{
    StrokeList list(true);
    list.addStroke(radial(0.1, 0.05, 0.2f, 0.1f, 0.3f, 0.3f));
    list.addStroke(BrushStroke(true, 40, 80, QPointF(0.3, 0.4), 0, 0.1));
    FillMaskSolid fill;
    fill.setDensity(20);
    IntRect const area(0, 0, 300, 200);
    auto whole = maskOf(area);
    render(list, whole, nullptr, {}, false, area);
    for (IntRect const& strip : area.DivideIntoHorizontalStrips(7))
    {
        // The view shares the rows of the whole mask and keeps image coordinates, so the same x
        // and y name the same pixel in both.
        SingleChannelImage<unsigned short> view(BFImageBuffer(whole, strip));
        auto part = maskOf(strip);
        // The image rectangle stays the full area although the mask is one strip. Passing the
        // strip instead would change the diagonal and the centre, and so resize and move the
        // strokes.
        render(list, part, nullptr, {}, false, area);
        for (int y = strip.top; y < strip.bottom; ++y)
            for (int x = 0; x < 300; ++x)
                ASSERT_EQ(at(part, x, y), at(view, x, y)) << x << "," << y;
    }
}
