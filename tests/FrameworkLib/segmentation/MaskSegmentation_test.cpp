// The segmentation of a painted classmap into a region mask on the
// processor: parameters, copies, the label census, the passes and drivers,
// the mask forms, the effects brush and the outline of a mask. The images
// are synthetic, with regions whose true outline is known.
#include "MaskSegmentation.h"

#include "AbortTester.h"
#include "CoordinatePolygon.h"
#include "SegmentationFixtures.h"
#include "SegmentationRegion.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

using namespace SegmentationFixtures;

namespace
{

// Stands in for a cancel request that arrives at a known moment. The poll count decides the
// answer, not a clock, so the iteration at which a run stops can be stated exactly.
class CountingAbort : public AbortTester
{
public:
    explicit CountingAbort(int allowed) : allowed_(allowed) {}
    // The current poll is counted before the comparison, so allowed 2 answers false, false, true
    // and stays true afterwards, and allowed 0 cancels at the first poll.
    bool AbortRequested() override { return ++polls > allowed_; }
    int polls = 0;

private:
    int allowed_;
};

// A segmentation set up the way the mask stage sets it up.
void configure(MaskSegmentation& seg)
{
    // The edge band, the edge shift and the abort settings are not touched here, so callers may
    // set those before or after this call.
    seg.beta = 0.01f;
    seg.refinementMethod = 11;
    seg.useLABWeighting = true;
    seg.maxIterations = 10000;
    // Takes the larger of the class default and 0.02, so the fraction cannot drop below 0.02 even
    // if the default is smaller.
    seg.fragmentFraction = std::max(seg.fragmentFractionDefault, 0.02f);
}

// Labels painted from a region's marks the way the layer mask stage paints
// them with a 2-D painter: everything starts as background (the first mark
// includes), each polygon is filled with subject or background by its include
// flag, and its outline, drawn by the mark itself, becomes the undecided band.
// The label is carried in the blue channel of an RGB image.
BFImageBufferPtr labelsFromMarks(SegmentationRegion const& region, IntRect const& area)
{
    // The image starts at (0, 0) whatever the area's origin is, so the copy at the end has to
    // subtract left and top again.
    QImage image(area.right - area.left, area.bottom - area.top, QImage::Format_RGB32);
    // Blue 1 is the background label, which is what a pixel that no mark reaches keeps.
    image.fill(QColor(0, 0, 1));
    QRectF const rect(0, 0, image.width(), image.height());
    QPainter painter(&image);
    // Without this the polygon fill would also be stroked with the painter's default pen, and the
    // black outline would read back as label 0.
    painter.setPen(Qt::NoPen);
    // Marks are painted in their stored order and each one overwrites what lies beneath, so where
    // two marks overlap the later one decides the label.
    for (CoordinatePolygon const* mark : region.polygons())
    {
        painter.setBrush(QColor(0, 0, mark->isInclude() ? 3 : 1));
        painter.drawPolygon(mark->polygonF(rect), Qt::OddEvenFill);
        // The band comes after the fill because the two overlap along the polygon's edge. In the
        // other order the fill would replace the inner half of the band with 3 or 1, and seeds
        // would reach right up to the drawn line.
        painter.setBrush(QColor(0, 0, 4));
        mark->paint(&painter, rect, false);
    }
    painter.end();
    auto labels = plane16(area, 0);
    // The loops run in the coordinates of the area, and the image is read at x - left, y - top.
    // Blue holds the class code itself, so a value blended between 1 and 3 would be taken for
    // class 2.
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            *at16(*labels, x, y) = uint16_t(qBlue(image.pixel(x - area.left, y - area.top)));
    return labels;
}

}  // namespace

// ---- Parameters

TEST(MaskSegmentation, MarginsFollowTheEdgeBandAndTheShift)
{
    MaskSegmentation fresh;
    EXPECT_EQ(fresh.margin(), 9);  // 3 + 5 + 0 + 1, band off
    EXPECT_EQ(fresh.storedMargin(), 5);
    // Passing 2 leaves the stored margin at the 5 it already had.
    fresh.updateMargin(2);
    EXPECT_EQ(fresh.storedMargin(), 5);

    struct Case
    {
        int width;
        int outside, inside, margin;
    };
    // In each row the stored margin is the outside width plus 5, for instance 7 + 5 = 12 and 21 +
    // 5 = 26. The inside width does not enter it. A width of 100 is held to 21 on both sides, and
    // a width of 3 has no inside part at all.
    for (Case c : {Case{7, 7, 2, 12}, Case{10, 10, 2, 15}, Case{100, 21, 21, 26}, Case{3, 3, 0, 8}})
    {
        MaskSegmentation seg;
        seg.set_edge_band(c.width);
        EXPECT_TRUE(seg.edgeBandEnabled) << c.width;
        EXPECT_EQ(seg.edgeBandOutside, c.outside) << c.width;
        EXPECT_EQ(seg.edgeBandInside, c.inside) << c.width;
        EXPECT_EQ(seg.storedMargin(), c.margin) << c.width;
    }
    // Zero and negative widths both switch the band off but leave the outside width 10 and the
    // stored margin 15 behind. Code that wants to know whether there is a band must therefore ask
    // edgeBandEnabled and not look at the width.
    for (int off : {0, -4})
    {
        MaskSegmentation seg;
        seg.set_edge_band(10);
        seg.set_edge_band(off);
        EXPECT_FALSE(seg.edgeBandEnabled);
        EXPECT_EQ(seg.edgeBandOutside, 10);
        EXPECT_EQ(seg.storedMargin(), 15);
    }
    MaskSegmentation shifted;
    // The size of the shift counts, not its sign, and its fraction is cut off: 2.7 adds 2, so 3 +
    // 5 + 2 + 1 = 11.
    shifted.edgeShift = -2.7f;
    EXPECT_EQ(shifted.margin(), 11);
    // A hostile shift cannot widen the margin without bound.
    shifted.edgeShift = 1e9f;
    EXPECT_EQ(shifted.margin(), 3 + 5 + 50 + 1);
    // NaN has to be caught before it becomes an integer, since that conversion is undefined in
    // C++. It counts as no shift, which gives the plain margin of 9.
    shifted.edgeShift = NAN;
    EXPECT_EQ(shifted.margin(), 9);
}

// ---- Copies

TEST(MaskSegmentation, DuplicateCopiesTheOverlapAndPadsTheRest)
{
    MaskSegmentation seg;
    // The right and bottom limits are exclusive, so this plane holds columns 10 to 13 and rows 20
    // to 22. Each pixel stores 100 * y + x, which makes a copy that is shifted by even one pixel
    // show up in the value.
    BFImageBufferPtr const src = plane16(IntRect(10, 20, 14, 23), 0);
    for (int y = 20; y < 23; ++y)
        for (int x = 10; x < 14; ++x)
            *at16(*src, x, y) = uint16_t(100 * y + x);

    // A default-constructed area asks for the whole source, and the call writes the area it used
    // back into the variable. The area is therefore both an input and an output.
    IntRect area;
    BFImageBufferPtr same = seg.duplicate(src, false, area, 7.0f);
    ASSERT_TRUE(same);
    EXPECT_TRUE(area == src->area);
    EXPECT_TRUE(same->area == src->area);
    EXPECT_EQ(*at16(*same, 13, 22), 2213);

    struct Case
    {
        IntRect area;
        int x, y;
        int expected;
    };
    // The first area surrounds the source, so (8, 18) is padding and (12, 21) is copied. The
    // second overlaps only its lower right corner, where (13, 22) is the last source pixel and
    // (20, 22) is padding in the same row. The third does not touch the source, so the result is
    // all padding and still counts as a success.
    for (Case c : {Case{IntRect(8, 18, 16, 25), 8, 18, 7}, Case{IntRect(8, 18, 16, 25), 12, 21, 2112},
                   Case{IntRect(12, 22, 30, 30), 13, 22, 2213}, Case{IntRect(12, 22, 30, 30), 20, 22, 7},
                   Case{IntRect(40, 40, 42, 42), 41, 41, 7}})
    {
        IntRect a = c.area;
        BFImageBufferPtr out = seg.duplicate(src, false, a, 7.0f);
        ASSERT_TRUE(out);
        EXPECT_TRUE(out->area == c.area);
        EXPECT_EQ(*at16(*out, c.x, c.y), c.expected) << c.x << "," << c.y;
    }

    BFImageBufferPtr const idx = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelGray, 1, false),
                                                                 IntRect(0, 0, 2, 2), 4);
    // The area is one pixel wider on every side, so (-1, -1) and (2, 2) are both padding. The
    // source pixels are not read, which is why they need no values.
    IntRect wider(-1, -1, 3, 3);
    // Four-byte samples may be integers or floats, and the size alone cannot tell which. The flag
    // decides how the padding is written: true stores the integer -2, false the float -2.0. With
    // the wrong flag an index plane would be padded with the bit pattern of a float.
    EXPECT_EQ(*TypedSample<int32_t>(*seg.duplicate(idx, true, wider, -2.0f), -1, -1, 0), -2);
    EXPECT_EQ(*TypedSample<float>(*seg.duplicate(idx, false, wider, -2.0f), 2, 2, 0), -2.0f);

    BFImageBufferPtr const bytes = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelGray, 1, false),
                                                                   IntRect(0, 0, 2, 2), 1);
    // Padding that does not fit in a byte wraps instead of stopping at 255: 300 - 256 = 44.
    EXPECT_EQ(*TypedSample<uint8_t>(*seg.duplicate(bytes, false, wider, 300.0f), -1, 0, 0), 44);

    IntRect none;
    // A null source gives a null result and leaves code 1 in the status.
    EXPECT_FALSE(seg.duplicate(nullptr, false, none, 0.0f));
    EXPECT_EQ(seg.Status(), 1);
}

// ---- Census

TEST(MaskSegmentation, ClassPresenceIsJudgedByMethod)
{
    // S B D U L O present, method, expected code (0 = success).
    struct Case
    {
        char const* labels;
        int method;
        int code;
    };
    // Method 11 needs subject and band but no background, so "34" passes, while method 1 refuses
    // "14" with 13. Method 21 works without subject seeds: "14" passes and "314" gets 12. A
    // leftover 2 is refused by method 11 (23) but accepted by 21 and 31. Method 5, which has no
    // rule here, accepts even an empty map.
    std::vector<Case> const cases = {
        {"", 1, 12},      {"", 11, 12},     {"", 21, 12},     {"", 31, 13},     {"2", 11, 12},
        {"31", 11, 14},   {"314", 11, 0},   {"3142", 11, 23}, {"34", 11, 0},    {"314", 1, 0},
        {"31", 1, 13},    {"14", 1, 13},    {"314a", 1, 23},  {"314a", 31, 0},  {"314", 21, 12},
        {"14", 21, 0},    {"148", 21, 0},   {"142", 21, 0},   {"14a", 21, 23},  {"31", 31, 13},
        {"3142", 31, 0},  {"", 5, 0},
    };
    for (Case const& c : cases)
    {
        MaskSegmentation seg;
        std::string const text = c.labels;
        int const w = std::max<int>(1, int(text.size()));
        // The empty string becomes a map of zero width, so the census runs over no pixels at all.
        // The other strings become a single row with one pixel per character.
        seg.classmap = plane16(IntRect(0, 0, text.empty() ? 0 : w, 1), 0);
        // The letter a stands for 10, a label that needs two digits and so could not be written as
        // one character.
        for (int x = 0; x < int(text.size()); ++x)
            *at16(*seg.classmap, x, 0) = text[size_t(x)] == 'a' ? 10 : uint16_t(text[size_t(x)] - '0');
        seg.processingArea = seg.classmap->area;
        seg.refinementMethod = c.method;
        // The return value is true just when the code is 0. Code 14 is thus a refusal at this
        // level, although segment() reports the same code with a true result when there is nothing
        // to refine.
        EXPECT_EQ(seg.check_class_presence(), c.code == 0) << c.labels << " method " << c.method;
        EXPECT_EQ(seg.Status(), c.code) << c.labels << " method " << c.method;
    }
}

TEST(MaskSegmentation, CensusCountsEveryLabelAndRelabellingTouchesOnlyOne)
{
    MaskSegmentation seg;
    // The labels are 3 for s, 1 for b, 4 for d, 2 for u and 8 for l. Anything else, here the a
    // (10) and the 0, is counted in o, so the six counts add up to the 12 pixels.
    seg.classmap = labelRows({"1234", "8a04", "4433"});
    seg.processingArea = seg.classmap->area;
    int s, b, d, u, l, o;
    ASSERT_TRUE(seg.count_up(s, b, d, u, l, o));
    EXPECT_EQ(std::vector<int>({s, b, d, u, l, o}), std::vector<int>({3, 1, 4, 1, 1, 2}));
    // Every 4 becomes 3 and the other labels, including the 8, the a and the 0, keep their place.
    ASSERT_TRUE(seg.assign_type(4, 3));
    EXPECT_EQ(rowsOf(seg.classmap), std::vector<std::string>({"1233", "8a03", "3333"}));
    // Relabelling a class to itself succeeds and changes nothing.
    ASSERT_TRUE(seg.assign_type(3, 3));
    EXPECT_EQ(rowsOf(seg.classmap), std::vector<std::string>({"1233", "8a03", "3333"}));

    // The area matches, but the samples take four bytes where labels take two. The refusal has to
    // come before any copying, as the unchanged rows afterwards show.
    BFImageBufferPtr wrongSize = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelGray, 1, false),
                                                                 seg.classmap->area, 4);
    EXPECT_FALSE(seg.restore_classmap(seg.classmap, wrongSize));
    EXPECT_EQ(rowsOf(seg.classmap), std::vector<std::string>({"1233", "8a03", "3333"}));
}

// ---- Run preconditions and set-up

TEST(MaskSegmentation, RunPreconditionsRefuseMismatchedImages)
{
    IntRect const area(0, 0, 8, 6);
    BFImageBufferPtr const source = rgbImage(area, [](int, int) { return Colour{0.2f, 0.3f, 0.4f}; });
    {
        MaskSegmentation seg;
        // Missing labels are reported with a code of their own, 19, different from the 11 of a
        // size mismatch.
        EXPECT_FALSE(seg.segment(source, nullptr));
        EXPECT_EQ(seg.Status(), 19);
    }
    {
        MaskSegmentation seg;
        // The label plane is one column wider than the source, so column 8 would have no colour to
        // read.
        EXPECT_FALSE(seg.setup_images(source, plane16(IntRect(0, 0, 9, 6), 4)));
        EXPECT_EQ(seg.Status(), 11);
    }
    {
        // One float channel would be read as three: refused.
        MaskSegmentation seg;
        BFImageBufferPtr grey = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelGray, 1, false), area, 4);
        EXPECT_FALSE(seg.setup_images(grey, plane16(area, 4)));
        EXPECT_EQ(seg.Status(), 4);
    }
    {
        MaskSegmentation seg;
        // Three channels are not enough: the samples take two bytes each, and the passes read the
        // source as floats.
        BFImageBufferPtr shorts = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false), area, 2);
        EXPECT_FALSE(seg.setup_images(shorts, plane16(area, 4)));
        EXPECT_EQ(seg.Status(), 4);
    }
    {
        MaskSegmentation seg;
        // Labels may cover just a part of the source. The 6 x 4 label area becomes the processing
        // area, and the working source is cut down to it while keeping its coordinates, so pixel
        // (3, 2) is still addressed as (3, 2).
        BFImageBufferPtr labels = plane16(IntRect(1, 1, 7, 5), 3);
        ASSERT_TRUE(seg.setup_images(source, labels));
        EXPECT_TRUE(seg.processingArea == labels->area);
        EXPECT_TRUE(seg.workingSource->area == labels->area);
        EXPECT_EQ(TypedSample<float>(*seg.workingSource, 3, 2, 0)[1], 0.3f);  // RGB kept without LAB weighting
        seg.sourceImage = source;
        // One row more than the 8 x 6 source. A replacement of another size is refused with code
        // 36.
        BFImageBufferPtr offByOne = rgbImage(IntRect(0, 0, 8, 7), [](int, int) { return Colour{0, 0, 0}; });
        EXPECT_FALSE(seg.replace_working_source(offByOne));
        EXPECT_EQ(seg.Status(), 36);
    }
}

TEST(MaskSegmentation, LabWorkingSourceIsScaledToFractions)
{
    IntRect const area(0, 0, 2, 1);
    BFImageBufferPtr const source =
        rgbImage(area, [](int x, int) { return x == 0 ? Colour{1.0f, 1.0f, 1.0f} : Colour{0.0f, 0.0f, 0.0f}; });
    MaskSegmentation seg;
    seg.useLABWeighting = true;
    ASSERT_TRUE(seg.setup_images(source, plane16(area, 3)));
    float const* white = TypedSample<float>(*seg.workingSource, 0, 0, 0);
    // L* of white is 100 in CIELAB, so the expected 1.0 means that the values are divided by 100.
    // A threshold or a colour distance meant for the working source has to be given on that scale.
    EXPECT_NEAR(white[0], 1.0f, 1e-3f);
    // White does not come out exactly neutral here: a is about -0.44 before scaling. The tolerance
    // of 0.002 is narrow enough that an exact 0 would not pass.
    EXPECT_NEAR(white[1], -0.0044f, 2e-3f);
    EXPECT_NEAR(white[2], 0.0f, 3e-3f);
    float const* black = TypedSample<float>(*seg.workingSource, 1, 0, 0);
    EXPECT_NEAR(black[0], 0.0f, 1e-4f);
    EXPECT_NEAR(black[1], 0.0f, 1e-4f);
}

TEST(MaskSegmentation, NormalisationStretchesEachChannelFromItsOwnRange)
{
    IntRect const area(0, 0, 4, 2);
    // Three kinds of range in one image: red is constant, green runs from -2 at the first pixel
    // down to -9 at the last, and blue goes from 0 to 0.75.
    BFImageBufferPtr const source =
        rgbImage(area, [](int x, int y) { return Colour{0.5f, -2.0f - float(x + 4 * y), 0.25f * float(x)}; });
    MaskSegmentation seg;
    seg.workingSource = source;
    seg.processingArea = area;
    ASSERT_TRUE(seg.Normalize_the_Source());
    EXPECT_EQ(seg.sourceMinimum[1], -9.0f);
    // A maximum search that began at 0 would report 0 here and stretch the channel over 9 instead
    // of 7.
    EXPECT_EQ(seg.sourceMaximum[1], -2.0f);  // an all-negative channel keeps its true maximum
    for (int x = 0; x < 4; ++x)
    {
        // The working source shares its buffer with source and is stretched in place, so the
        // result can be read through either pointer.
        float const* p = TypedSample<float>(*source, x, 1, 0);
        // The range gets 0.0001 added before the division. For a constant channel that makes 0 /
        // 0.0001 = 0 where a bare range would give 0 / 0.
        EXPECT_EQ(p[0], 0.0f);  // constant channel
        // The range is 9 - 2 = 7, plus the 0.0001. In row 1 the first pixel gives (-6 + 9) /
        // 7.0001 = 0.4286 and the last gives 0.
        EXPECT_NEAR(p[1], (-2.0f - float(x + 4) + 9.0f) / 7.0001f, 1e-6f);
        // At x = 3 this is 0.75 / 0.7501 = 0.99987, so the largest value stays just under 1.
        EXPECT_NEAR(p[2], 0.25f * float(x) / 0.7501f, 1e-6f);
    }
}

// ---- Passes

TEST(MaskSegmentation, HybridPassTakesTheStrictlyCheapestNeighbourInOrder)
{
    // A 3 x 3 grey image; the centre (black square) looks at its four
    // neighbours, each pointing at a seed of a known colour.
    struct Case
    {
        char const* what;
        float up, left, right, down;  // colours of the neighbour seeds (grey)
        int32_t own;                  // -1 unassigned, else a seed index
        char expectedLabel;
        int expectedFrom;  // neighbour taken: 0 up, 1 left, 2 right, 3 down, -1 none
    };
    // The centre is 0.5. In the first case the differences are 0.4, 0.2, 0.05 and 0.4, so the
    // right neighbour wins. In the second all four are 0.25, and in the third left and right are
    // both 0.25. Quarters are exact in binary, so these are true ties, and only a strict
    // comparison in the order up, left, right, down keeps the earlier neighbour.
    std::vector<Case> const cases = {
        {"cheapest wins", 0.9f, 0.3f, 0.55f, 0.1f, -1, 'L', 2},
        {"tie keeps the earlier", 0.25f, 0.75f, 0.75f, 0.25f, -1, 'U', 0},
        {"left before right on a tie", 0.0f, 0.75f, 0.25f, 1.0f, -1, 'L', 1},
    };
    for (Case const& c : cases)
    {
        // A new object for each case, because the pass changes labels, references and counters in
        // place.
        MaskSegmentation seg;
        IntRect const area(0, 0, 3, 3);
        float const grey[3][3] = {{0, c.up, 0}, {c.left, 0.5f, c.right}, {0, c.down, 0}};
        seg.workingSource = rgbImage(area, [&](int x, int y) {
            float const g = grey[y][x];
            return Colour{g, g, g};
        });
        // Neighbour labels: up 'U'=3, left 1, right 3, down 1; the seeds are the neighbours themselves.
        seg.classmap = labelRows({"030", "143", "010"});
        // A reference of -2 marks a pixel that is itself a seed, and -1 one that has no reference
        // yet. The corners have -1, so they offer nothing.
        seg.subjectIndices = indexRows({{-1, -2, -1}, {-2, c.own, -2}, {-1, -2, -1}});
        seg.processingArea = area;
        // The two halves of a checkerboard are handled in separate calls. With the area at the
        // origin, true covers the pixels whose x + y is even, here the centre (1, 1). Its four
        // neighbours belong to the other half and do not change while it reads them.
        seg.SegRef_squares_hybrid_cpu(true);  // the centre is white
        int const x[4] = {1, 0, 2, 1}, y[4] = {0, 1, 1, 2};
        char const labels[4] = {'3', '1', '3', '1'};
        // A reference is the position of the seed's first float in the working source, not a pixel
        // number: y * rowStep + x * 3. The right neighbour (2, 1) is rowStep + 6. A seed holds -2
        // itself, so the pass has to store the seed's own position and not copy its entry.
        int32_t const expectedIndex = c.expectedFrom < 0 ? c.own
                                                         : int32_t(y[c.expectedFrom] * seg.workingSource->rowStep +
                                                                   x[c.expectedFrom] * 3);
        EXPECT_EQ(*TypedSample<int32_t>(*seg.subjectIndices, 1, 1, 0), expectedIndex) << c.what;
        // Label and reference must come from the same neighbour, or the pixel would point at a
        // seed of the other class.
        EXPECT_EQ(rowsOf(seg.classmap)[1][1], labels[c.expectedFrom]) << c.what;
        EXPECT_EQ(seg.boundaryCount, 1) << c.what;
    }
}

TEST(MaskSegmentation, HybridPassLeavesPixelsWithoutCandidatesAlone)
{
    MaskSegmentation seg;
    IntRect const area(0, 0, 3, 1);
    seg.workingSource = rgbImage(area, [](int x, int) { return Colour{0.1f * float(x), 0, 0}; });
    // Two undecided pixels with only an unclassified one between them, and no references anywhere,
    // so no candidate exists.
    seg.classmap = labelRows({"424"});
    seg.subjectIndices = indexRows({{-1, -1, -1}});
    seg.processingArea = area;
    seg.SegRef_squares_hybrid_cpu(true);
    seg.SegRef_squares_hybrid_cpu(false);
    EXPECT_EQ(rowsOf(seg.classmap)[0], "424");
    EXPECT_EQ(seg.changeCount, 0);
    // Both band pixels, x = 0 and x = 2, fall into the first half pass. The second half sees only
    // x = 1 and leaves the count at 2, so the count belongs to the pair of calls.
    EXPECT_EQ(seg.boundaryCount, 2);
}

TEST(MaskSegmentation, LassoPassStopsAtColourEdges)
{
    // Seed (subject) at the left; the middle pixel is close to it, the right
    // one far: the lasso takes the middle and stops before the right.
    MaskSegmentation seg;
    IntRect const area(0, 0, 3, 1);
    // The step from seed to middle is 0.05, squared 0.0025, which is under the threshold of 0.01
    // although 0.05 itself is not. From the middle to the right it is 0.4, squared 0.16, and from
    // the seed 0.45, squared 0.2025, both far above. The threshold has to be chosen with squared
    // distances in mind.
    float const red[3] = {0.50f, 0.55f, 0.95f};
    seg.workingSource = rgbImage(area, [&](int x, int) { return Colour{red[x], 0.2f, 0.2f}; });
    seg.classmap = labelRows({"344"});
    seg.subjectIndices = indexRows({{-2, -1, -1}});
    seg.processingArea = area;
    seg.lassoPixelThreshold = 0.01f;
    // One round is enough for the label to reach the middle pixel. The further rounds show that
    // the front then stays where it is and does not creep over the edge with time.
    for (int k = 0; k < 3; ++k)
    {
        int changed = 0;
        seg.SegRef_squares_lasso_ref_cpu(true, changed);
        seg.SegRef_squares_lasso_ref_cpu(false, changed);
    }
    EXPECT_EQ(rowsOf(seg.classmap)[0], "334");
}

TEST(MaskSegmentation, FractionalPassOnlyTakesReferencesOfTheSearchLabel)
{
    // The band pixel's left neighbour points at a background seed whose
    // colour matches exactly; only the subject reference may be taken.
    MaskSegmentation seg;
    IntRect const area(0, 0, 3, 1);
    float const red[3] = {0.5f, 0.5f, 0.9f};
    seg.workingSource = rgbImage(area, [&](int x, int) { return Colour{red[x], 0, 0}; });
    seg.classmap = labelRows({"143"});
    seg.subjectIndices = indexRows({{-2, -1, -2}});
    seg.processingArea = area;
    // The band pixel (1, 0) has an odd x + y, so it belongs to the false half. The pass is told
    // which reference plane to fill and which label, 3 for subject, a reference must have.
    seg.SegRef_squares_fractional_cpu(false, seg.subjectIndices, 3);
    // Pixel 2 in row 0 starts at float 2 * 3 = 6. Its colour is 0.4 away while the background
    // seed's is 0 away, so the label test has to come before the comparison of costs.
    EXPECT_EQ(*TypedSample<int32_t>(*seg.subjectIndices, 1, 0, 0), 6);
    EXPECT_EQ(rowsOf(seg.classmap)[0], "133");
    EXPECT_EQ(seg.boundaryCount, 1);
}

// ---- Drivers

TEST(MaskSegmentation, DriversStopByConvergenceLimitOrCancellation)
{
    // The scene is shared, but each run below asks it for a new painted classmap, so no run starts
    // from labels that another one may have changed.
    DiscScene const scene(64, 20, 4);
    {
        MaskSegmentation seg;
        configure(seg);
        seg.maxIterations = 0;
        ASSERT_TRUE(seg.setup_images(scene.source, scene.paintedClassmap()));
        // With no iteration allowed the refinement returns false and leaves the status at 0. A
        // caller has to look at the return value, since a status of 0 does not prove success.
        EXPECT_FALSE(seg.SegRef_refine());
        EXPECT_EQ(seg.Status(), 0);
    }
    {
        // Still changing at the limit: the refinement fails, with no code of its own.
        MaskSegmentation seg;
        configure(seg);
        seg.maxIterations = 2;
        ASSERT_TRUE(seg.setup_images(scene.source, scene.paintedClassmap()));
        EXPECT_FALSE(seg.SegRef_refine());
        EXPECT_EQ(seg.iterationCount, 2);
        EXPECT_EQ(seg.Status(), 0);
    }
    // Intervals of 0 and -3 act like 1 and poll at each iteration. Used directly as a divisor, 0
    // would be undefined behaviour.
    for (int interval : {1, 0, -3})
    {
        // Cancelled at the third poll: the run stops at that check.
        MaskSegmentation seg;
        configure(seg);
        CountingAbort abort(2);
        seg.abortTester = &abort;
        seg.abortCheckInterval = interval;
        EXPECT_FALSE(seg.segment(scene.source, scene.paintedClassmap()));
        EXPECT_EQ(seg.Status(), 26);
        // Polls one and two are granted and the third, in the third iteration, cancels. The count
        // includes the iteration in which the run was stopped.
        EXPECT_EQ(seg.iterationCount, 3) << interval;
    }
    {
        MaskSegmentation seg;
        configure(seg);
        CountingAbort abort(0);
        seg.abortTester = &abort;
        seg.abortCheckInterval = 5;
        EXPECT_FALSE(seg.segment(scene.source, scene.paintedClassmap()));
        EXPECT_EQ(seg.iterationCount, 1);  // i = 0 is polled
    }
    {
        MaskSegmentation seg;
        configure(seg);
        ASSERT_TRUE(seg.segment(scene.source, scene.paintedClassmap()));
        int const converged = seg.iterationCount;
        EXPECT_GT(converged, 1);
        // Converging on the last allowed iteration is a success too.
        MaskSegmentation exact;
        configure(exact);
        // The limit is inclusive. Convergence must be looked at before the limit is judged,
        // otherwise a run that settles in its last allowed iteration would be reported as a
        // failure.
        exact.maxIterations = converged;
        EXPECT_TRUE(exact.segment(scene.source, scene.paintedClassmap()));
        EXPECT_EQ(exact.iterationCount, converged);
    }
    {
        MaskSegmentation seg;
        configure(seg);
        // Stage 3 goes with the lasso method 21. Combined with method 11 it is refused with code
        // 34.
        seg.refinementStage = 3;
        ASSERT_TRUE(seg.setup_images(scene.source, scene.paintedClassmap()));
        EXPECT_FALSE(seg.SegRef_refine());
        EXPECT_EQ(seg.Status(), 34);
    }
}

TEST(MaskSegmentation, DriversGiveWhatFullPassesGive)
{
    // Subject seeds on the left, background seeds on the right, a noisy
    // gradient between: references keep improving behind the label front,
    // so a driver that leaves out quiet parts of the area must still end
    // where passes over every pixel end.
    IntRect const area(0, 0, 200, 96);
    auto source = rgbImage(area, [](int x, int y) {
        float const g = float(x) / 200.0f;
        return Colour{g + 0.08f * noise(x, y, 0), 0.5f + 0.08f * noise(x, y, 1), 1.0f - g + 0.08f * noise(x, y, 2)};
    });
    auto painted = [&] {
        // Subject seeds are the first eight columns plus three thin spikes in rows 0, 37 and 74
        // that reach to column 59. Background seeds are the last eight columns. The spikes make
        // fronts from several directions meet, so references get replaced by better ones long
        // after a label has arrived.
        auto labels = plane16(area, 2);
        for (int y = 0; y < area.bottom; ++y)
            for (int x = 0; x < area.right; ++x)
                *at16(*labels, x, y) = x < 8 || (y % 37 == 0 && x < 60) ? 3 : x >= 192 ? 1 : 2;
        return labels;
    };
    struct Case
    {
        char const* what;
        int method;
    };
    for (Case const c : {Case{"hybrid", 11}, Case{"lasso", 21}})
    {
        MaskSegmentation driven;
        configure(driven);
        driven.refinementMethod = c.method;
        driven.lassoPixelThreshold = 0.02f;
        driven.lassoSpread = 1.0f;
        ASSERT_TRUE(driven.setup_images(source, painted()));
        ASSERT_TRUE(driven.SegRef_refine()) << c.what << driven.Status();

        MaskSegmentation full;
        configure(full);
        full.refinementMethod = c.method;
        // The comparison run calls the passes by hand, so the stage that fits the method is set
        // here: 3 for the lasso, 1 for the hybrid.
        full.refinementStage = c.method == 21 ? 3 : 1;
        full.lassoPixelThreshold = 0.02f;
        ASSERT_TRUE(full.setup_images(source, painted()));
        // The passes need the set-up done first, and with no driver in this run it has to be
        // called explicitly, after the images are in place.
        ASSERT_TRUE(full.prepare_refinement());
        // The full passes get at most as many rounds as the driver used, so both results are
        // compared after the same number of steps.
        for (int i = 0; i < driven.iterationCount; ++i)
        {
            int changed = 0;
            // The hybrid pass adds to the member changeCount and the lasso pass to the variable
            // handed in. Both have to start each round at 0 and be read after both halves, because
            // one half may be quiet while the other still changes.
            full.changeCount = 0;
            if (c.method == 21)
            {
                full.SegRef_squares_lasso_ref_cpu(true, changed);
                full.SegRef_squares_lasso_ref_cpu(false, changed);
            }
            else
            {
                full.SegRef_squares_hybrid_cpu(true);
                full.SegRef_squares_hybrid_cpu(false);
                changed = full.changeCount;
            }
            if (changed == 0)
                break;
        }
        // The lasso passes spread from the background and leave the enclosed band undecided. This
        // last step turns it into subject, and without it the labels could not match those of the
        // driver.
        if (c.method == 21)
            full.lasso_boundary_to_subject();
        EXPECT_EQ(rowsOf(driven.classmap), rowsOf(full.classmap)) << c.what;
        bool sameReferences = true;
        // Equal labels are not enough. The soft mask is computed from the colours the references
        // point at, so the references must agree pixel by pixel too.
        for (int y = 0; y < area.bottom; ++y)
            for (int x = 0; x < area.right; ++x)
                sameReferences = sameReferences && *TypedSample<int32_t>(*driven.subjectIndices, x, y, 0) ==
                                                       *TypedSample<int32_t>(*full.subjectIndices, x, y, 0);
        EXPECT_TRUE(sameReferences) << c.what;
    }
}

TEST(MaskSegmentation, NothingToRefineIsASuccessThatChangesNothing)
{
    DiscScene const scene(32, 8, 0);
    MaskSegmentation seg;
    configure(seg);
    BFImageBufferPtr labels = scene.truth();  // subject and background only
    std::vector<std::string> const before = rowsOf(labels);
    // Without band pixels the call returns true and the status is 14. A status other than 0 is
    // therefore not by itself a failure.
    EXPECT_TRUE(seg.segment(scene.source, labels));
    EXPECT_EQ(seg.Status(), 14);
    EXPECT_EQ(seg.iterationCount, 0);
    EXPECT_EQ(rowsOf(labels), before);
}

// ---- End to end

TEST(MaskSegmentation, DiscOnAGradientIsRecovered)
{
    DiscScene const scene(96, 20, 6);
    MaskSegmentation seg;
    configure(seg);
    BFImageBufferPtr mask = plane16(scene.area, 0);
    ASSERT_TRUE(seg.segmentRegion(scene.source, scene.paintedClassmap(), mask, nullptr, false)) << seg.Status();
    EXPECT_EQ(scene.hardMismatches(*mask, 1.5f), 0);
    EXPECT_FALSE(seg.processorRetry);
}

TEST(MaskSegmentation, DiscWithAnEdgeBandGetsASoftEdgeInTheRightPlace)
{
    DiscScene const scene(96, 20, 6);
    MaskSegmentation seg;
    configure(seg);
    // A width of 7 gives a band of 7 pixels outside and 2 inside the found edge.
    seg.set_edge_band(7);
    BFImageBufferPtr mask = plane16(scene.area, 0);
    ASSERT_TRUE(seg.segmentRegion(scene.source, scene.paintedClassmap(), mask, nullptr, false)) << seg.Status();
    EXPECT_EQ(scene.softMismatches(*mask, 2.0f), 0);
    // Well inside and well outside the band the mask is hard.
    EXPECT_EQ(*at16(*mask, 48, 48), 32768);
    EXPECT_EQ(*at16(*mask, 2, 2), 0);
    // The soft mask belongs to stage 2, yet after the run the method and the stage read 11 and 1
    // again, so the settings of the object are those it was configured with.
    EXPECT_EQ(seg.refinementMethod, 11);
    EXPECT_EQ(seg.refinementStage, 1);
}

TEST(MaskSegmentation, TwoTexturesAreSeparatedAlongTheirBorder)
{
    TextureScene const scene(128, 64);
    MaskSegmentation seg;
    configure(seg);
    BFImageBufferPtr mask = plane16(scene.area, 0);
    ASSERT_TRUE(seg.segmentRegion(scene.source, scene.paintedClassmap(), mask, nullptr, false)) << seg.Status();
    EXPECT_EQ(scene.mismatches(*mask, 1.5f), 0);
}

TEST(MaskSegmentation, DiscIsRecoveredFromTheMarksOfASegmentationRegion)
{
    DiscScene const scene(96, 20, 6);
    QRectF const rect(0, 0, 96, 96);
    // Line widths are stored as a percentage of the image diagonal, here 135.76 pixels. Sixteen
    // pixels become 16 * 100 / 135.76 = 11.79.
    double const diagonal = std::hypot(96.0, 96.0);

    // An including polygon of twelve corners 16 pixels from the disc's centre,
    // drawn 16 pixels wide: subject seeds within about 7.5 pixels of the
    // centre, background seeds beyond 24, the disc's edge (20) in between.
    // An excluding square in the far corner marks background.
    SegmentationRegion drawn;
    CoordinatePolygon* subject = drawn.addPolygon(CoordinatePolygon::PolygonType);
    subject->setBaseWidth(16.0 * 100.0 / diagonal);
    // The corners lie 30 degrees apart. The middle of a side is 16 * cos 15 = 15.45 pixels from
    // the centre, and half the line width takes off 8 more, which leaves 7.45 pixels of subject
    // seed. At the corners the line reaches out to 16 + 8 = 24.
    for (int k = 0; k < 12; ++k)
    {
        double const a = 2.0 * M_PI * k / 12.0;
        QPointF const p(48.0 + 16.0 * std::cos(a), 48.0 + 16.0 * std::sin(a));
        subject->appendCoordinate(CoordinateData(CoordinatePolygon::toNormalized(rect, p)));
    }
    subject->setPolygonComplete(true);
    CoordinatePolygon* background = drawn.addPolygon(CoordinatePolygon::PolygonType);
    // The outline of an excluding mark is painted as band like any other, only its inside becomes
    // background. The square runs from 80 to 92 and its line is 4 wide, so (86, 80) is band and
    // (86, 86), six pixels from every side, is background.
    background->setInclude(false);
    background->setBaseWidth(4.0 * 100.0 / diagonal);
    for (QPointF const p : {QPointF(80, 80), QPointF(92, 80), QPointF(92, 92), QPointF(80, 92)})
        background->appendCoordinate(CoordinateData(CoordinatePolygon::toNormalized(rect, p)));
    background->setPolygonComplete(true);

    // The region as the renderer gets it: read back from its stored text.
    SegmentationRegion region;
    region.fromJson(QJsonDocument::fromJson(drawn.toString().toUtf8()).object());
    // Stops here if storing and reading lose anything, since the label checks below would then
    // fail for a reason that has nothing to do with painting.
    ASSERT_EQ(region, drawn);

    BFImageBufferPtr labels = labelsFromMarks(region, scene.area);
    EXPECT_EQ(*at16(*labels, 48, 48), 3);
    EXPECT_EQ(*at16(*labels, 68, 48), 4);  // on the disc's edge
    // Thirty pixels below the centre, past the 24 that the line reaches, so this pixel still has
    // the label of the first fill.
    EXPECT_EQ(*at16(*labels, 48, 78), 1);
    EXPECT_EQ(*at16(*labels, 86, 80), 4);  // on the square's outline
    EXPECT_EQ(*at16(*labels, 86, 86), 1);

    MaskSegmentation seg;
    // Shift and band come from the region. They may be set before configure() because it leaves
    // both alone.
    seg.edgeShift = float(region.expand());
    seg.set_edge_band(region.matting());
    configure(seg);
    BFImageBufferPtr mask = plane16(scene.area, 0);
    ASSERT_TRUE(seg.segmentRegion(scene.source, labels, mask, nullptr, false)) << seg.Status();
    EXPECT_EQ(scene.hardMismatches(*mask, 1.5f), 0);
    EXPECT_EQ(*at16(*mask, 48, 48), 32768);
    EXPECT_EQ(*at16(*mask, 86, 86), 0);
}

TEST(MaskSegmentation, TwoSegmentationsOnTwoThreadsGiveTheirOwnMasks)
{
    DiscScene const disc(96, 20, 6);
    TextureScene const textures(128, 64);
    BFImageBufferPtr discMask = plane16(disc.area, 0);
    BFImageBufferPtr textureMask = plane16(textures.area, 0);
    bool discOk = false, texturesOk = false;
    // Each thread builds its own MaskSegmentation, so parameters, counters and working images are
    // not shared between the runs. The buffer pointers are copied, but they lead to the same
    // buffers, which is how the masks get back to the caller.
    auto run = [](BFImageBufferPtr source, BFImageBufferPtr labels, BFImageBufferPtr mask, int band, bool& ok) {
        MaskSegmentation seg;
        configure(seg);
        seg.setThreadCount(3);
        seg.set_edge_band(band);
        ok = seg.segmentRegion(source, labels, mask, nullptr, false);
    };
    // std::thread copies its arguments, so the flag has to go through std::ref to be written in
    // place. One run has a soft band and the other none, which would show up if settings leaked
    // from one to the other.
    std::thread a(run, disc.source, disc.paintedClassmap(), discMask, 7, std::ref(discOk));
    std::thread b(run, textures.source, textures.paintedClassmap(), textureMask, 0, std::ref(texturesOk));
    // The flags and masks may be read only after both joins, which make the writes of the threads
    // visible here.
    a.join();
    b.join();
    EXPECT_TRUE(discOk);
    EXPECT_TRUE(texturesOk);
    EXPECT_EQ(disc.softMismatches(*discMask, 2.0f), 0);
    EXPECT_EQ(textures.mismatches(*textureMask, 1.5f), 0);
}

TEST(MaskSegmentation, LassoKeepsTheLargestColourRegion)
{
    // A lasso band round a disc plus a small island of the same colour in
    // the band: the band spreads from the background over everything of
    // background colour, the rest becomes subject, the island is dropped.
    DiscScene scene(80, 16, 0, false);
    MaskSegmentation seg;
    configure(seg);
    seg.refinementMethod = 21;
    seg.lassoPixelThreshold = 0.002f;
    seg.lassoSpread = 0.5f;
    // Distances are now taken between RGB values, and the small threshold of 0.002 is meant for
    // that scale.
    seg.useLABWeighting = false;
    // Background outside and band inside, with no subject seed at all: method 21 refuses a map
    // that contains label 3.
    BFImageBufferPtr labels = plane16(scene.area, 1);
    for (int y = 6; y < 74; ++y)
        for (int x = 6; x < 74; ++x)
            *at16(*labels, x, y) = 4;
    // The island is 3 x 3 pixels and starts two pixels inside the band. The spread flows round it,
    // so it is left over like the disc and only its size tells the two apart.
    for (int y = 8; y < 11; ++y)
        for (int x = 8; x < 11; ++x)
            setRgb(*scene.source, x, y, scene.discColour);
    BFImageBufferPtr mask = plane16(scene.area, 0);
    ASSERT_TRUE(seg.segmentRegion(scene.source, labels, mask, nullptr, false)) << seg.Status();
    EXPECT_EQ(seg.refinementStage, 3);
    EXPECT_EQ(*at16(*mask, 9, 9), 0);
    EXPECT_EQ(scene.hardMismatches(*mask, 1.5f), 0);
}

// ---- Mask forms

TEST(MaskSegmentation, FractionalMaskPlacesBandPixelsBetweenTheirReferences)
{
    // Pixel 0 is the background reference (0.2), pixel 1 the subject
    // reference (0.6); pixel 2 is the band pixel under test.
    struct Case
    {
        char const* what;
        float band;  // red of the band pixel
        int32_t qs, qb;
        float subjectRed;
        int expected;
    };
    float const M = 32768.0f;
    // The squared distance between the two references, (0.6 - 0.2)^2, used as the divisor of the
    // projection.
    float const l2 = 0.16f;
    // The value is the position of the band colour on the line from background to subject.
    // Halfway: (0.4 - 0.2) * (0.6 - 0.2) = 0.08, over 0.160001, gives 16383. At 0.9 it is 0.28 /
    // 0.16 = 1.75, limited to the full value, and at 0.1 it is negative, limited to 0. The added
    // 0.000001 keeps equal references from dividing by 0, and it is why a perfect subject match
    // gives 32767 and not 32768.
    std::vector<Case> const cases = {
        {"no background reference", 0.4f, 3, -1, 0.6f, 32768},
        {"no subject reference", 0.4f, -1, 0, 0.6f, 0},
        {"halfway", 0.4f, 3, 0, 0.6f, int(0.08f / (l2 + 0.000001f) * M)},
        {"beyond the subject", 0.9f, 3, 0, 0.6f, 32768},
        {"beyond the background", 0.1f, 3, 0, 0.6f, 0},
        {"equal references", 0.4f, 3, 0, 0.2f, 0},
        {"at the background", 0.2f, 3, 0, 0.6f, 0},
        {"at the subject", 0.6f, 3, 0, 0.6f, int(M * (l2 / (l2 + 0.000001f)))},
    };
    for (Case const& c : cases)
    {
        MaskSegmentation seg;
        IntRect const area(0, 0, 4, 1);
        float const red[4] = {0.2f, c.subjectRed, c.band, 0.0f};
        seg.workingSource = rgbImage(area, [&](int x, int) { return Colour{red[x], 0, 0}; });
        seg.classmap = labelRows({"1342"});
        // References count floats, so the 3 in the table is pixel 1, the subject seed, and 0 is
        // pixel 0, the background seed.
        seg.subjectIndices = indexRows({{-2, -2, c.qs, -1}});
        seg.backgroundIndices = indexRows({{-2, -2, c.qb, -1}});
        // Filled with 999, a value that no class produces, so a pixel that the calculation skips
        // would be noticed.
        seg.outImg = plane16(area, 999);
        seg.processingArea = area;
        ASSERT_TRUE(seg.Calculate_fractional_mask());
        EXPECT_EQ(*at16(*seg.outImg, 2, 0), c.expected) << c.what;
        EXPECT_EQ(*at16(*seg.outImg, 0, 0), 0);
        EXPECT_EQ(*at16(*seg.outImg, 1, 0), 32768);
        EXPECT_EQ(*at16(*seg.outImg, 3, 0), 0) << "unclassified";
    }
}

TEST(MaskSegmentation, HardMaskWritesTheFullValueForSubjectOnly)
{
    MaskSegmentation seg;
    seg.classmap = labelRows({"12348"});
    seg.processingArea = seg.classmap->area;
    // The starting value 77 shows that the other labels are actively set to 0 and not just left
    // alone.
    BFImageBufferPtr mask = plane16(seg.classmap->area, 77);
    ASSERT_TRUE(seg.generate_mask(mask, nullptr));
    EXPECT_EQ(*at16(*mask, 2, 0), 32768);
    for (int x : {0, 1, 3, 4})
        EXPECT_EQ(*at16(*mask, x, 0), 0);
}

TEST(MaskSegmentation, AFailedMaskLeavesTheCallersImageAsItWas)
{
    MaskSegmentation seg;
    seg.classmap = labelRows({"1334"});
    // The processing area is one column wider than the mask, so the request is refused with 20
    // before anything is computed.
    seg.processingArea = IntRect(0, 0, 5, 1);
    BFImageBufferPtr mask = plane16(IntRect(0, 0, 4, 1), 77);
    EXPECT_FALSE(seg.generate_mask(mask, nullptr));
    EXPECT_EQ(seg.Status(), 20);
    seg.processingArea = IntRect(0, 0, 4, 1);
    // A soft mask without its references fails after the set-up.
    seg.refinementStage = 2;
    EXPECT_FALSE(seg.generate_mask(mask, nullptr));
    EXPECT_EQ(seg.Status(), 8);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(*at16(*mask, x, 0), 77);
}

TEST(MaskSegmentation, EdgeShiftGrowsOrShrinksTheMask)
{
    struct Case
    {
        float shift;
        int x;  // a column left of the square's edge at 10
        bool raised;
    };
    // The square starts at column 10. A shift of 0.005 is too small to act, 0.5 already raises the
    // neighbouring column 9, and 3 reaches as far as column 6. Column 0 is out of reach in every
    // case.
    for (Case c : {Case{0.005f, 9, false}, Case{0.5f, 9, true}, Case{3.0f, 8, true}, Case{3.0f, 6, true}})
    {
        MaskSegmentation seg;
        seg.classmap = plane16(IntRect(0, 0, 30, 30), 1);
        for (int y = 10; y < 20; ++y)
            for (int x = 10; x < 20; ++x)
                *at16(*seg.classmap, x, y) = 3;
        seg.processingArea = seg.classmap->area;
        seg.edgeShift = c.shift;
        BFImageBufferPtr mask = plane16(seg.classmap->area, 0);
        ASSERT_TRUE(seg.generate_mask(mask, nullptr)) << c.shift;
        EXPECT_EQ(*at16(*mask, c.x, 15) > 0, c.raised) << c.shift << " at " << c.x;
        EXPECT_EQ(*at16(*mask, 0, 15), 0) << c.shift;
    }
    MaskSegmentation shrink;
    shrink.classmap = plane16(IntRect(0, 0, 30, 30), 1);
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 20; ++x)
            *at16(*shrink.classmap, x, y) = 3;
    shrink.processingArea = shrink.classmap->area;
    shrink.edgeShift = -3.0f;
    BFImageBufferPtr mask = plane16(shrink.classmap->area, 0);
    ASSERT_TRUE(shrink.generate_mask(mask, nullptr));
    // After the binary pass the square is 11..18; the nearest unset pixel of
    // the centre lies 4 columns away and the Gaussian of radius 2.5 weighs
    // its complement by exp(-16 / 12.5).
    EXPECT_NEAR(*at16(*mask, 15, 15), 32767.0 - 32767.0 * std::exp(-16.0 / 12.5), 2.0);
    // Column 10 was the first column of the square and is now fully removed.
    EXPECT_EQ(*at16(*mask, 10, 15), 0);
}

TEST(MaskSegmentation, EdgeBandGrowsOnePixelPerStepAndKeepsFrozenLabels)
{
    MaskSegmentation seg;
    // A subject square 3..6 with a painted background pixel next to it.
    seg.classmap = labelRows({"111111111", "111111111", "111111111", "111333111", "111333111", "111333111",
                              "111111111", "111111111", "111111111"});
    seg.processingArea = seg.classmap->area;
    // Painted: a background row and one subject pixel; 2 is never put back.
    seg.frozenClassmap = labelRows({"222222222", "111111111", "222222222", "222322222", "222222222", "222222222",
                                    "222222222", "222222222", "222222222"});
    // Two steps outwards turn columns and rows 1 to 7 into band, and one step inwards leaves only
    // the centre (4, 4) as subject. Then the painted labels return: row 1 is background again and
    // (3, 3) is subject again. The painted 2s are ignored, or they would wipe out the whole band.
    seg.edgeBandOutside = 2;
    seg.edgeBandInside = 1;
    ASSERT_TRUE(seg.grow_edge_band());
    EXPECT_EQ(rowsOf(seg.classmap), std::vector<std::string>({"111111111", "111111111", "144444441", "144344441",
                                                              "144434441", "144444441", "144444441", "144444441",
                                                              "111111111"}));

    // Diagonal contact and the mirrored edge: a subject pixel in the corner.
    MaskSegmentation corner;
    corner.classmap = labelRows({"311", "111", "111"});
    corner.processingArea = corner.classmap->area;
    // With the frozen labels switched off no frozen classmap is needed. The last case below leaves
    // them on, has none, and fails with code 1.
    corner.keepFrozenLabels = false;
    corner.edgeBandOutside = 1;
    corner.edgeBandInside = 0;
    ASSERT_TRUE(corner.grow_edge_band());
    // Pixel (1, 1) touches the subject only diagonally and still joins the band, so growth uses
    // all eight neighbours. With no inside step the subject pixel itself stays 3.
    EXPECT_EQ(rowsOf(corner.classmap), std::vector<std::string>({"341", "441", "111"}));

    MaskSegmentation missing;
    missing.classmap = labelRows({"31"});
    missing.processingArea = missing.classmap->area;
    missing.edgeBandOutside = 1;
    EXPECT_FALSE(missing.grow_edge_band());
    EXPECT_EQ(missing.Status(), 1);
}

TEST(MaskSegmentation, LassoBandIsNotUndoneByTheFrozenLabels)
{
    for (int steps : {1, 2, 3})
    {
        MaskSegmentation seg;
        // For the lasso the painted labels are not put back. Under the rule of the previous test
        // the frozen 1s would turn every band pixel back into background.
        seg.refinementMethod = 21;
        seg.classmap = labelRows({"1111111", "1113111", "1111111"});
        seg.frozenClassmap = labelRows({"1111111", "1113111", "1111111"});
        seg.processingArea = seg.classmap->area;
        seg.edgeBandOutside = steps;
        seg.edgeBandInside = 0;
        ASSERT_TRUE(seg.grow_edge_band());
        // The subject is at column 3, so after 1, 2 or 3 steps the outermost band pixel is at
        // column 2, 1 or 0, the last one on the image border.
        EXPECT_EQ(rowsOf(seg.classmap)[1][3 - steps], '4') << steps;
    }
}

TEST(MaskSegmentation, LargestRegionFilterDropsIslandsAndFaintPixels)
{
    MaskSegmentation seg;
    BFImageBufferPtr mask = plane16(IntRect(0, 0, 12, 6), 0);
    // Sixteen connected pixels against an island of two. What survives keeps its value of 30000
    // and is not raised to the full value.
    for (int y = 1; y < 5; ++y)
        for (int x = 1; x < 5; ++x)
            *at16(*mask, x, y) = 30000;
    *at16(*mask, 9, 2) = 30000;
    *at16(*mask, 10, 2) = 30000;
    *at16(*mask, 8, 5) = 200;  // at or below 327
    ASSERT_TRUE(seg.keep_largest_region(mask, nullptr));
    EXPECT_EQ(*at16(*mask, 2, 2), 30000);
    EXPECT_EQ(*at16(*mask, 9, 2), 0);
    EXPECT_EQ(*at16(*mask, 8, 5), 0);

    // Everything is at 300, below the limit, so there is no region to keep. That is a success with
    // an empty mask, not an error.
    BFImageBufferPtr faint = plane16(IntRect(0, 0, 4, 4), 300);
    ASSERT_TRUE(seg.keep_largest_region(faint, nullptr));
    EXPECT_EQ(*at16(*faint, 1, 1), 0);
}

// ---- Effects brush

TEST(MaskSegmentation, EffectsBrushRewritesOnlyItsBand)
{
    DiscScene const scene(64, 16, 4);
    // The existing mask: the disc, but with a wrong strip across its right
    // edge and soft values elsewhere that the brush must not touch.
    BFImageBufferPtr mask = plane16(scene.area, 0);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            *at16(*mask, x, y) = scene.inside(x, y) ? 32768 : 0;
    // The strip covers columns 44 to 51, on both sides of the edge near column 48. Its 20000 is
    // above the half value of 16384, so its outer part counts as subject until the brush decides
    // it again.
    for (int y = 26; y < 38; ++y)
        for (int x = 44; x < 52; ++x)
            *at16(*mask, x, y) = 20000;
    *at16(*mask, 5, 5) = 10000;
    // Copied pixel by pixel, because copying the pointer would give a second name for the mask
    // that the brush is about to change.
    BFImageBufferPtr before = plane16(scene.area, 0);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            *at16(*before, x, y) = *at16(*mask, x, y);
    // The brush reaches two pixels past the strip on every side, so the strip lies wholly within
    // the band that is decided again.
    BFImageBufferPtr brush = plane16(scene.area, 0);
    for (int y = 24; y < 40; ++y)
        for (int x = 42; x < 54; ++x)
            *at16(*brush, x, y) = 4;

    MaskSegmentation seg;
    configure(seg);
    ASSERT_TRUE(seg.Apply_Effects_Brush(scene.source, brush, mask)) << seg.Status();
    int changedOutside = 0, wrongInside = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            // Outside the brush the values must be identical, including the lone 10000. Inside,
            // only the side of the half value counts, and pixels within 2 of the edge are left
            // out. Pixel (51, 32) is about 3 outside the edge, so it is counted if its old 20000
            // survives.
            bool const band = *at16(*brush, x, y) == 4;
            if (!band)
                changedOutside += *at16(*mask, x, y) != *at16(*before, x, y);
            else if (std::fabs(scene.radiusAt(x, y) - scene.radius) > 2.0f)
                wrongInside += (*at16(*mask, x, y) > 16384) != scene.inside(x, y);
        }
    EXPECT_EQ(changedOutside, 0);
    EXPECT_EQ(wrongInside, 0);

    // No band pixel: nothing to re-decide, the mask stays.
    BFImageBufferPtr empty = plane16(scene.area, 0);
    MaskSegmentation none;
    configure(none);
    // Returns false with code 13, unlike segment(), which treats an image without band pixels as a
    // success.
    EXPECT_FALSE(none.Apply_Effects_Brush(scene.source, empty, mask));
    EXPECT_EQ(none.Status(), 13);

    MaskSegmentation larger;
    // The brush is one column wider than the mask and the source, which is refused with 11.
    EXPECT_FALSE(larger.Apply_Effects_Brush(scene.source, plane16(IntRect(0, 0, 65, 64), 4), mask));
    EXPECT_EQ(larger.Status(), 11);
}

TEST(MaskSegmentation, ClassmapFromMaskUsesTruncatedThresholds)
{
    MaskSegmentation seg;
    BFImageBufferPtr mask = plane16(IntRect(0, 0, 6, 1), 0);
    // The limits are 0.05 * 32768 = 1638.4 and 0.95 * 32768 = 31129.6, cut to 1638 and 31129.
    // Below the first is background and above the second is subject, while both limits themselves
    // are class 2. The values sit directly on either side of each limit.
    uint16_t const values[6] = {0, 1637, 1638, 31129, 31130, 32768};
    for (int x = 0; x < 6; ++x)
        *at16(*mask, x, 0) = values[x];
    BFImageBufferPtr labels = plane16(mask->area, 0);
    ASSERT_TRUE(seg.classmap_from_mask(mask, labels, 0.05f, 0.95f));
    EXPECT_EQ(rowsOf(labels)[0], "112233");
}

// ---- Outline

TEST(MaskSegmentation, OutlineIsTheOuterRingJustOutsideTheMask)
{
    struct Case
    {
        char const* what;
        IntRect fill;
        IntRect hole;
    };
    // The hole must not produce an outline of its own, so the second case expects the same ring as
    // the first. In the third the ring runs along column -1, outside the mask.
    for (Case c : {Case{"square", IntRect(5, 5, 15, 12), IntRect()},
                   Case{"square with a hole", IntRect(5, 5, 15, 12), IntRect(8, 7, 11, 10)},
                   Case{"touching the left edge", IntRect(0, 5, 6, 12), IntRect()}})
    {
        MaskSegmentation seg;
        BFImageBufferPtr mask = plane16(IntRect(0, 0, 20, 16), 0);
        for (int y = c.fill.top; y < c.fill.bottom; ++y)
            for (int x = c.fill.left; x < c.fill.right; ++x)
                if (!(x >= c.hole.left && x < c.hole.right && y >= c.hole.top && y < c.hole.bottom))
                    *at16(*mask, x, y) = 32768;
        seg.inImg = mask;
        ASSERT_TRUE(seg.Mask_to_Outline()) << c.what;
        // The outline image is two pixels larger than the mask on every side. That holds a ring
        // around a mask that touches the border, with one empty pixel beyond it.
        ASSERT_TRUE(seg.outlineImage->area == IntRect(-2, -2, 22, 18));
        // For the square the ring is columns 4 and 15 and rows 4 and 12, corners included.
        IntRect const ring = c.fill.Expanded(1);
        for (int y = -2; y < 18; ++y)
            for (int x = -2; x < 22; ++x)
            {
                bool const onRing = (x >= ring.left && x < ring.right && y >= ring.top && y < ring.bottom) &&
                                    (x == ring.left || x == ring.right - 1 || y == ring.top || y == ring.bottom - 1);
                EXPECT_EQ(*at16(*seg.outlineImage, x, y), onRing ? 32768 : 0) << c.what << " " << x << "," << y;
            }
    }
    MaskSegmentation none;
    EXPECT_FALSE(none.Mask_to_Outline());
    EXPECT_EQ(none.Status(), 1);
    MaskSegmentation blank;
    // All pixels are at 100, below that limit, so no outline exists and the call fails.
    EXPECT_FALSE(blank.Mask_to_Points(plane16(IntRect(0, 0, 8, 8), 100)));  // 10 % of 32768 is 3276
}

TEST(MaskSegmentation, OutlineWalkRecordsSpacedVerticesRoundARectangle)
{
    MaskSegmentation seg;
    seg.outlinePointStep = 20;
    BFImageBufferPtr mask = plane16(IntRect(0, 0, 120, 90), 0);
    for (int y = 20; y < 60; ++y)
        for (int x = 30; x < 100; ++x)
            *at16(*mask, x, y) = 32768;
    // The ring runs along columns 29 and 100 and rows 19 and 60, one pixel outside the rectangle.
    ASSERT_TRUE(seg.Mask_to_Points(mask));
    // From the top-left pixel of the ring rightwards: a vertex every 20
    // steps while fewer than three are recorded, then none along the
    // straight edge; after the corner the turn from (69, 19) shows at
    // (100, 25), whose cosine 31 / sqrt(997) = 0.9818 is the first below
    // cos 10 deg = 0.9848 ((100, 24) gives 0.9872); then 20 steps down.
    ASSERT_GE(seg.outlinePoints.size(), 6u);
    std::vector<MaskSegmentation::Point> const first(seg.outlinePoints.begin(), seg.outlinePoints.begin() + 5);
    EXPECT_EQ(first, std::vector<MaskSegmentation::Point>({{29, 19}, {49, 19}, {69, 19}, {100, 25}, {100, 45}}));
    for (auto const& p : seg.outlinePoints)
    {
        bool const onRing = p.first == 29 || p.first == 100 || p.second == 19 || p.second == 60;
        EXPECT_TRUE(onRing) << p.first << "," << p.second;
    }
    // Consecutive vertices are at most maxStep = 100 steps apart (eight-connected steps).
    for (size_t k = 1; k < seg.outlinePoints.size(); ++k)
    {
        int const d = std::max(std::abs(seg.outlinePoints[k].first - seg.outlinePoints[k - 1].first),
                               std::abs(seg.outlinePoints[k].second - seg.outlinePoints[k - 1].second));
        EXPECT_LE(d, 100);
    }

    MaskSegmentation tiny;
    BFImageBufferPtr dot = plane16(IntRect(0, 0, 20, 20), 0);
    *at16(*dot, 10, 10) = 32768;
    // The ring round a single pixel has just eight pixels, too short for a second vertex. One
    // point is still a success, so callers cannot count on getting a polygon.
    ASSERT_TRUE(tiny.Mask_to_Points(dot));
    EXPECT_EQ(tiny.outlinePoints.size(), 1u);

    MaskSegmentation capped;
    capped.outlinePointStep = 1;
    capped.maxOutlinePoints = 5;
    // The ring is 224 steps long, and with a vertex at every step the limit of five is soon
    // reached. The call then returns false but leaves the first five points in place.
    EXPECT_FALSE(capped.Mask_to_Points(mask));
    EXPECT_EQ(capped.outlinePoints.size(), 5u);
}

TEST(MaskSegmentation, OutlineWalkMarksWhereItMeetsTheFrame)
{
    MaskSegmentation seg;
    seg.outlinePointStep = 20;
    BFImageBufferPtr mask = plane16(IntRect(0, 0, 60, 40), 0);
    // The shape touches the top of the image, so its ring runs along row -1. Vertices may
    // therefore lie outside the mask, and code that uses them as pixel positions has to allow for
    // that.
    for (int y = 0; y < 20; ++y)
        for (int x = 10; x < 40; ++x)
            *at16(*mask, x, y) = 32768;
    ASSERT_TRUE(seg.Mask_to_Points(mask));
    int onFrame = 0;
    for (auto const& p : seg.outlinePoints)
        onFrame += p.second == -1;
    EXPECT_GE(onFrame, 2);
    int exits = 0;
    // The walk writes its marks into the outline image itself, and the scan covers the two-pixel
    // frame round the mask because the exits lie there.
    for (int y = -2; y < 42; ++y)
        for (int x = -2; x < 62; ++x)
            exits += *at16(*seg.outlineImage, x, y) == seg.borderExitMarker;
    EXPECT_GE(exits, 1);
}

TEST(MaskSegmentation, OutlineWalkEndsAtADeadEnd)
{
    // An open line from (3, 5) to (12, 5), minimum step 4: vertices at 4 and
    // 8 steps while fewer than three are recorded; the walk stops at the
    // line's end, drops its last vertex and keeps the rest (the end lies one
    // step past the last vertex, not under a quarter of the minimum step).
    MaskSegmentation seg;
    seg.outlinePointStep = 4;
    // The outline is drawn by hand and the walk is called directly, since a ring made from a mask
    // is closed and has no dead end.
    seg.outlineImage = plane16(IntRect(-2, -2, 22, 18), 0);
    for (int x = 3; x <= 12; ++x)
        *at16(*seg.outlineImage, x, 5) = 32768;
    ASSERT_TRUE(seg.Outline_to_Points());
    // Vertices are set at x = 3, 7 and 11 and the line ends at 12. The one at 11 is dropped, which
    // leaves two.
    EXPECT_EQ(seg.outlinePoints, std::vector<MaskSegmentation::Point>({{3, 5}, {7, 5}}));
    // The walk uses up the outline: passed pixels get one marker and kept vertices another. A
    // second walk needs a new outline image.
    EXPECT_EQ(*at16(*seg.outlineImage, 12, 5), seg.visitedMarker);
    EXPECT_EQ(*at16(*seg.outlineImage, 7, 5), seg.pointMarker);
}
