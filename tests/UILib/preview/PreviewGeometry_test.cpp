#include "PreviewGeometry.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct GeometryCase {
    const char* name;
    int w, h;
    double px, py, scale, dpr;
    bool partial;
    IntRect fitted;
    IntRect fullScaled;
    IntRect desired;
    QSize desiredSize;
    QPointF offset;
    QSizeF size;
};

void PrintTo(const GeometryCase& c, std::ostream* os) { *os << c.name; }

class PreviewGeometryTable : public ::testing::TestWithParam<GeometryCase> {};

// A 4000 x 3000 image in a 1000 x 800 view at (0, 0).
TEST_P(PreviewGeometryTable, MatchesTheWorkedValues)
{
    const GeometryCase& c = GetParam();
    const PreviewGeometry g = computePreviewGeometry(c.w, c.h, c.px, c.py, c.scale, c.dpr, 0, 0, 1000, 800);
    EXPECT_TRUE(g.isValid);
    EXPECT_EQ(g.isPartial, c.partial);
    EXPECT_EQ(g.fittedFullArea, c.fitted);
    EXPECT_EQ(g.fittedDesiredArea, c.fitted);
    EXPECT_EQ(g.fittedSize, QSize(c.fitted.Width(), c.fitted.Height()));
    EXPECT_EQ(g.fullImageScaled, c.fullScaled);
    EXPECT_EQ(g.desiredArea, c.desired);
    EXPECT_EQ(g.desiredSize, c.desiredSize);
    EXPECT_EQ(g.offset, c.offset);
    EXPECT_EQ(g.size, c.size);
    EXPECT_EQ(g.scale, c.scale);
}

// Worked by hand:
// - 0.2 centred at (100, 100): F = 800 x 600 lies inside the view grown by
//   two pixels: whole, fitted 800 x 600.
// - 1 centred at (-1500, -1100): the window (1500, 1100, 1002, 802) is inside
//   F = 4000 x 3000; fitted into the grown view box 1002 x 802:
//   factor min(1002/4000, 802/3000) = 0.2505 -> 1002 x floor(751.5 + 0.5) = 752.
// - 2 centred at (-3500, -2600): t = 2, the window halves to
//   (1750, 1300, 501, 401) in image pixels; offset and size are its corner and size.
// - DPR 2, fit scale 0.1 at (300, 250): F = 800 x 600 device pixels, whole.
// - DPR 2, one-to-one 0.5 at (-500, -350): t = 1, window (1000, 700, 2004, 1604)
//   in device pixels; box 2004 x 1604 -> factor 0.501 -> 2004 x 1503.
// - scale 1e-4: F would be 0.4 x 0.3, raised to 0.5 x 0.5; box 1 x 1 ->
//   factor 1/4000 -> 1 x floor(0.75 + 0.5) = 1.
INSTANTIATE_TEST_SUITE_P(
    Vectors, PreviewGeometryTable,
    ::testing::Values(
        GeometryCase{"FitWhole", 4000, 3000, 100, 100, 0.2, 1, false, IntRect(0, 0, 800, 600), {}, {}, {0, 0}, {}, {}},
        GeometryCase{"OneToOne", 4000, 3000, -1500, -1100, 1, 1, true, IntRect(0, 0, 1002, 752),
                     IntRect(0, 0, 4000, 3000), IntRect(1500, 1100, 2502, 1902), {1002, 802}, {}, {}},
        GeometryCase{"TwoToOneInImagePixels", 4000, 3000, -3500, -2600, 2, 1, true, IntRect(0, 0, 1002, 752),
                     IntRect(0, 0, 4000, 3000), IntRect(1750, 1300, 2251, 1701), {501, 401}, {1750, 1300},
                     {501, 401}},
        GeometryCase{"Dpr2FitWhole", 4000, 3000, 300, 250, 0.1, 2, false, IntRect(0, 0, 800, 600), {}, {}, {0, 0},
                     {}, {}},
        GeometryCase{"Dpr2OneToOne", 4000, 3000, -500, -350, 0.5, 2, true, IntRect(0, 0, 2004, 1503),
                     IntRect(0, 0, 4000, 3000), IntRect(1000, 700, 3004, 2304), {2004, 1604}, {}, {}},
        GeometryCase{"TinyScale", 4000, 3000, 0, 0, 1e-4, 1, false, IntRect(0, 0, 1, 1), {}, {}, {0, 0}, {}, {}}),
    [](const ::testing::TestParamInfo<GeometryCase>& info) { return std::string(info.param.name); });

TEST(PreviewGeometry, ImageHangingOffTheTopLeftClipsTheDetailToTheImage)
{
    // Scale 1 at (500, 400): only the top-left 502 x 402 of the image shows
    // (view 1000 x 800 plus two pixels, minus the 500 x 400 left of the image).
    const PreviewGeometry g = computePreviewGeometry(4000, 3000, 500, 400, 1, 1, 0, 0, 1000, 800);
    EXPECT_TRUE(g.isPartial);
    EXPECT_EQ(g.desiredArea, IntRect(0, 0, 502, 402));
}

TEST(PreviewGeometry, SameRequestsIgnoresOffsetSizeAndScale)
{
    PreviewGeometry a = computePreviewGeometry(4000, 3000, -3500, -2600, 2, 1, 0, 0, 1000, 800);
    PreviewGeometry b = a;
    b.offset = QPointF(1, 2);
    b.scale = 3;
    EXPECT_TRUE(a.sameRequests(b));
    b.desiredArea.left += 1;
    EXPECT_FALSE(a.sameRequests(b));
    a.clearAreas();
    EXPECT_FALSE(a.isValid);
    EXPECT_TRUE(a.desiredArea.IsEmpty());
    EXPECT_EQ(a.scale, 2);
}

}  // namespace
