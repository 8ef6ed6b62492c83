/*
 * Drags the handles of a crop frame and checks the size and offset that come out in the transform
 * parameters. A drag is worked out in control units on an image shown at a fifth of its size, then
 * read back in image pixels. begin() records the starting crop and zone and must come before
 * resize(), which gets the press point and the current pointer position. The tests cover free,
 * symmetric and ratio-locked drags, and random ones on a turned, keystoned image.
 */
#include "CropDragState.h"

#include "TransformGeometry.h"
#include "TransformParameters.h"
#include "TransformZone.h"
#include "Transformer.h"

#include <random>

#include <gtest/gtest.h>

namespace {

const QSize kImage(3000, 2000);
// Shown at a fifth: one control unit is five image pixels.
const QRectF kShown(0, 0, 600, 400);

// The point where a zone's handle is pressed: a corner or the middle of a side. ZoneLeft is served
// by the default branch, as is any zone not listed.
QPointF handle(const QRectF& r, int zone)
{
    switch (zone) {
    case ZoneTopLeft:
        return r.topLeft();
    case ZoneTop:
        return QPointF(r.center().x(), r.top());
    case ZoneTopRight:
        return r.topRight();
    case ZoneRight:
        return QPointF(r.right(), r.center().y());
    case ZoneBottomRight:
        return r.bottomRight();
    case ZoneBottom:
        return QPointF(r.center().x(), r.bottom());
    case ZoneBottomLeft:
        return r.bottomLeft();
    default:
        return QPointF(r.left(), r.center().y());
    }
}

struct Drag
{
    TransformParameters params;
    Transformer transformer;
    CropDragState state;

    // Unconstrained, so that the plain cases test the handle arithmetic without the transformed
    // outline cutting in.
    Drag() { params.setConstrained(false); }
    // Drags the zone's handle by delta; returns the parameters after it.
    void run(int zone, const QPointF& delta, bool symmetric = false)
    {
        const QRectF crop = TransformGeometry::cropRectOn(params, 1, kImage, kShown);
        state.begin(params, transformer, 1, kImage, kShown, crop, zone);
        const QPointF press = handle(crop, zone);
        // resize() writes to a copy, so params keep the values begin() was given until the drag is
        // done.
        TransformParameters q;
        q.copyFrom(params);
        state.resize(q, press, press + delta, symmetric);
        params.copyFrom(q);
    }
};

} // namespace

TEST(CropDragState, HandlesMoveTheirSides)
{
    // Offsets count in half image sizes and grow as the crop moves left or up. With the right side
    // 500 pixels in, the centre moves 250 to the left: 250 / 1500 = 500 / 3000. In the last case
    // 2950 pixels in would leave 50, so the width stops at 100 and the centre moves by 1450.
    const struct {
        int zone;
        QPointF delta;
        bool symmetric;
        QSize size;
        QPointF offset;
    } cases[] = {
        // The right side 500 px in: the left side stays put.
        {ZoneRight, {-100, 0}, false, {2500, 2000}, {500.0 / 3000, 0}},
        {ZoneLeft, {100, 0}, false, {2500, 2000}, {-500.0 / 3000, 0}},
        {ZoneTop, {0, 40}, false, {3000, 1800}, {0, -0.1}},
        {ZoneBottomRight, {-60, -40}, false, {2700, 1800}, {0.1, 0.1}},
        // About the centre: twice the movement, the offset kept.
        {ZoneRight, {-100, 0}, true, {2000, 2000}, {0, 0}},
        // Never below 100 pixels.
        {ZoneRight, {-590, 0}, false, {100, 2000}, {2900.0 / 3000, 0}},
    };
    for (const auto& c : cases) {
        Drag drag;
        drag.run(c.zone, c.delta, c.symmetric);
        EXPECT_EQ(drag.params.adjustedSize(1), c.size) << c.zone;
        EXPECT_NEAR(drag.params.offset(1).x(), c.offset.x(), 1e-9) << c.zone;
        EXPECT_NEAR(drag.params.offset(1).y(), c.offset.y(), 1e-9) << c.zone;
    }
}

TEST(CropDragState, ACropBackToTheImageSizeIsUnset)
{
    Drag drag;
    drag.params.setAdjustedSize(1, QSize(2500, 2000));
    // Symmetric, this asks for 2500 + 2 x 500 = 3500 pixels. The width ends at the image's 3000,
    // and a crop of the full image is stored as (-1, -1).
    drag.run(ZoneRight, QPointF(100, 0), true);
    EXPECT_EQ(drag.params.adjustedSize(1), QSize(-1, -1));
}

TEST(CropDragState, ALockedCornerFollowsTheDiagonal)
{
    // In the second case the pointer is at (240, 200) from the centre and the diagonal is (300,
    // 200), so t = (72000 + 40000) / 130000 = 0.8615. The corner moves in by 41.5 x 27.7 units,
    // which leaves about 2792.3 x 1861.5 pixels before whole pixels are taken.
    const struct {
        QSize ratio;
        QPointF delta;
        QSize size;
    } cases[] = {
        {{3, 2}, {-60, -40}, {2700, 1800}},
        // Off the diagonal: its foot is taken, t = 112000 / 130000 from the centre.
        {{3, 2}, {-60, 0}, {2792, 1861}},
        // A side of 0 stands for the image's own ratio.
        {{0, 0}, {-60, -40}, {2700, 1800}},
    };
    for (const auto& c : cases) {
        Drag drag;
        drag.params.setAspectRatio(1, c.ratio);
        drag.run(ZoneBottomRight, c.delta);
        EXPECT_EQ(drag.params.adjustedSize(1), c.size) << c.delta.x() << "," << c.delta.y();
    }
}

TEST(CropDragState, RandomDragsOnATurnedKeystonedImageKeepTheCropInside)
{
    std::mt19937 random(72);
    std::uniform_real_distribution<double> move(-250, 250);
    // Needs the eight handle zones to have consecutive values from ZoneTopLeft to ZoneLeft.
    std::uniform_int_distribution<int> zone(ZoneTopLeft, ZoneLeft);
    Transformer transformer;
    TransformParameters start;
    start.setRotation(1, 30);
    start.setVerticalKeystone(1, 0.6);
    start.setConstrained(true);
    // The starting crop must lie inside the outline before the first drag.
    transformer.constrainParameters(start, 1, kImage);
    const QPolygonF outline = transformer.transformedOutline(start, 1, kImage);
    for (int i = 0; i < 400; ++i) {
        Drag drag;
        drag.params.copyFrom(start);
        const int z = zone(random);
        drag.run(z, QPointF(move(random), move(random)), i % 5 == 0);
        // A display rectangle of the image's own size gives the crop in image pixels, the units of
        // the outline.
        const QRectF r = TransformGeometry::cropRectOn(drag.params, 1, kImage, QRectF(0, 0, 3000, 2000));
        if (r.width() <= 100.5 || r.height() <= 100.5)
            continue; // the minimum size wins over the outline
        // One pixel of slack on each side allows for crop sizes held in whole pixels.
        EXPECT_TRUE(TransformParameters::polygonContainsRect(outline, r.adjusted(1, 1, -1, -1)))
            << "drag " << i << " zone " << z << " crop " << r.x() << "," << r.y() << " " << r.width() << "x"
            << r.height();
        EXPECT_GE(r.width(), 100);
        EXPECT_GE(r.height(), 100);
    }
}
