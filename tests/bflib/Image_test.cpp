/*
 * Exercises typed image views, their iterators, and the Fill and CopyFrom operations on small
 * buffers whose samples can be worked out by hand. Positions are absolute and rectangles are half
 * open, so an area may start at (10, 20) and its right and bottom edges are not part of it. The
 * iterator cases pass a recording sink to Start and then step with the postfix increment, which
 * reports a fraction as each row or column is finished. The fill and copy cases write a known
 * background first and read samples back through the image's call operator. Views built over part
 * of another buffer share its memory, so stray writes show up in the larger image.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <vector>

#include "Image.h"
#include "Pixel.h"
#include "PixelOrganization.h"
#include "ProgressUpdateSink.h"

namespace {

PixelOrganization Rgb() { return PixelOrganization(ColorModelRGB, 3, false); }
PixelOrganization Rgba() { return PixelOrganization(ColorModelRGB, 3, true); }
// Has the same four channels as Rgba, but clearing alphaLast moves alpha to sample 0 and the
// colours to samples 1 to 3.
PixelOrganization RgbaAlphaFirst()
{
    PixelOrganization org(ColorModelRGB, 3, true);
    org.alphaLast = 0;
    return org;
}

// Keeps the fractions in the order they arrive, so a test can check both how often progress was
// reported and with which values. An empty vector means that the sink was not called.
class RecordingSink : public ProgressUpdateSink
{
public:
    void UpdateProgress(double fraction) override { received.push_back(fraction); }
    std::vector<double> received;
};

// Distinct sample values, relative to the area's corner.
template <typename T>
void Number(Image<T>& image)
{
    // A step in x adds 16, a step in y adds 4 and a channel adds 1, so pixel (2, 1) of an area at
    // the origin holds 36, 37 and 38. The remainder of 250 keeps values within an unsigned char.
    for (int y = image.area.top; y < image.area.bottom; ++y)
        for (int x = image.area.left; x < image.area.right; ++x)
            for (int c = 0; c < image.organization.totalChannels; ++c)
                *image(Vector2<int>(x, y), c) = T(((x - image.area.left) * 16 + (y - image.area.top) * 4 + c) % 250);
}

// Copies one pixel's samples in memory order, so an alpha-first image gives its alpha at index 0.
// The pointer range needs the samples to lie next to each other, so a planar image has to be read
// channel by channel instead.
template <typename T>
std::vector<T> SamplesOf(Image<T> const& image, int x, int y)
{
    T* p = image(Vector2<int>(x, y), 0);
    return std::vector<T>(p, p + image.organization.totalChannels);
}

TEST(Image, TypedViewMustMatchTheSampleSize)
{
    BFImageBuffer bytes(Rgb(), IntRect(0, 0, 2, 2), 1, false);
    // The buffer stores one byte per sample, so a view with a four byte type is refused when it is
    // constructed, before any sample could be addressed with the wrong stride.
    EXPECT_THROW(Image<float>{bytes}, std::invalid_argument);
    EXPECT_NO_THROW(Image<unsigned char>{bytes});
    Image<float> created(Rgb(), IntRect(0, 0, 2, 2));
    // An image that allocates its own samples derives the sample size from T, and a float image
    // has 1 as its full scale.
    EXPECT_EQ(created.bytesPerSample, 4);
    EXPECT_EQ(created.maxValue, 1);
}

// ---- Iterators

TEST(ImageIterator, EmptyAreaStopsAtOnceWithoutProgress)
{
    Image<float> image(Rgb(), IntRect(0, 0, 4, 3));
    RecordingSink sink;
    // Zero width but one row high: a walk that tested only the vertical range 2 to 3 would still
    // visit a pixel here.
    IntRect const empty(2, 2, 2, 3);

    Image<float>::LeftToRightTopToBottomIterator rows(image);
    rows.Start(empty, &sink, 0.0, 1.0);
    EXPECT_FALSE(rows.Iterating());
    // An empty row walk ends where a completed one does, at the left edge with y equal to the
    // exclusive bottom.
    EXPECT_EQ(rows.position, Vector2<int>(2, 3));

    Image<float>::LeftToRightTopToBottomConstIterator constRows(image);
    constRows.Start(empty, &sink, 0.0, 1.0);
    EXPECT_FALSE(constRows.Iterating());

    Image<float>::TopToBottomLeftToRightIterator columns(image);
    columns.Start(empty, &sink, 0.0, 1.0);
    EXPECT_FALSE(columns.Iterating());
    // The column walk ends the other way round, at the top with x equal to the exclusive right
    // edge, which is 2 here.
    EXPECT_EQ(columns.position, Vector2<int>(2, 2));

    EXPECT_TRUE(sink.received.empty());
}

TEST(ImageIterator, ReportsProgressOncePerRow)
{
    // The 4 x 3 area starts away from zero, so progress has to be computed from the pixels visited
    // and not from raw coordinates.
    Image<unsigned char> image(Rgb(), IntRect(10, 20, 14, 23));
    RecordingSink sink;
    Image<unsigned char>::LeftToRightTopToBottomIterator it(image);
    int visited = 0;
    for (it.Start(&sink, 0.2, 0.6); it.Iterating(); it++)
        ++visited;
    EXPECT_EQ(visited, 12);
    ASSERT_EQ(sink.received.size(), 3u);
    // Progress maps the visited share onto the range 0.2 to 0.6. After the first row 4 of 12
    // pixels are done, which gives 0.2 + 0.4 / 3, about 0.333.
    EXPECT_DOUBLE_EQ(sink.received[0], 0.2 + 0.4 * (4.0 / 12.0));
    EXPECT_DOUBLE_EQ(sink.received[1], 0.2 + 0.4 * (8.0 / 12.0));
    EXPECT_DOUBLE_EQ(sink.received[2], 0.6);
    // After the last pixel the position rests at the start of the row just below the area, as for
    // an empty walk.
    EXPECT_EQ(it.position, Vector2<int>(10, 23));
}

TEST(ImageIterator, ConstIteratorReportsTheSame)
{
    Image<unsigned short> image(Rgb(), IntRect(0, 0, 4, 3));
    RecordingSink sink;
    Image<unsigned short>::LeftToRightTopToBottomConstIterator it(image);
    for (it.Start(&sink, 0.2, 0.6); it.Iterating(); it++)
    {
    }
    // Three rows give three reports, as with the writable iterator.
    ASSERT_EQ(sink.received.size(), 3u);
    EXPECT_DOUBLE_EQ(sink.received[2], 0.6);
}

TEST(ImageIterator, WithoutSinkNothingIsReported)
{
    Image<float> image(Rgb(), IntRect(0, 0, 4, 3));
    Image<float>::LeftToRightTopToBottomIterator it(image);
    RecordingSink sink;
    it.Start(&sink, 0.0, 1.0);  // an earlier walk's sink is not kept
    // The second Start has to replace the sink with null. If the first one were kept, this walk
    // would report its three rows to it.
    it.Start(image.area, nullptr, 0.0, 1.0);
    while (it.Iterating())
        it++;
    EXPECT_TRUE(sink.received.empty());
}

TEST(ImageIterator, RowMajorWalkAddressesEveryPixelOfASubArea)
{
    Image<unsigned char> image(Rgba(), IntRect(0, 0, 6, 5));
    Number(image);
    Image<unsigned char>::LeftToRightTopToBottomIterator it(image);
    // Covers columns 1 to 3 of rows 2 and 3, six pixels with image data on every side.
    IntRect const sub(1, 2, 4, 4);
    int count = 0;
    int rowStarts = 0;
    for (it.Start(sub); it.Iterating(); it++, ++count)
    {
        // Recomputes the row-major position from the counter: count 4 gives x = 1 + 4 % 3 = 2 and
        // y = 2 + 4 / 3 = 3.
        int const x = sub.left + count % 3;
        int const y = sub.top + count / 3;
        ASSERT_EQ(it.position, Vector2<int>(x, y));
        // Compares addresses, not sample values: the iterator's pixel has to point into the
        // image's own memory.
        EXPECT_EQ(it.pixel.values, image(Vector2<int>(x, y), 0));
        rowStarts += it.AtRowStart() ? 1 : 0;
        it.pixel.values[3] = 200;  // writes reach the image
    }
    EXPECT_EQ(count, 6);
    EXPECT_EQ(rowStarts, 2);
    EXPECT_EQ(*image(Vector2<int>(3, 3), 3), 200);
    // Pixel (4, 3) is just right of the area and keeps its numbered alpha, 4 * 16 + 3 * 4 + 3 =
    // 79.
    EXPECT_NE(*image(Vector2<int>(4, 3), 3), 200);
}

TEST(ImageIterator, ColumnMajorWalkReportsPerColumn)
{
    Image<float> image(Rgb(), IntRect(0, 0, 4, 3));
    RecordingSink sink;
    Image<float>::TopToBottomLeftToRightIterator it(image);
    std::vector<Vector2<int>> order;
    for (it.Start(&sink, 0.0, 1.0); it.Iterating(); it++)
    {
        EXPECT_EQ(it.pixel.values, image(it.position, 0));
        // For this iterator the inner run is a column, so AtRowStart holds at the top pixel of
        // each column.
        EXPECT_EQ(it.AtRowStart(), it.position.y == 0);
        order.push_back(it.position);
    }
    ASSERT_EQ(order.size(), 12u);
    // With three pixels to a column, entry 1 is one step down and entry 3 opens the second column.
    EXPECT_EQ(order[1], Vector2<int>(0, 1));
    EXPECT_EQ(order[3], Vector2<int>(1, 0));
    ASSERT_EQ(sink.received.size(), 4u);
    // One report follows each of the four columns; the first comes after 3 of 12 pixels, which is
    // 0.25.
    EXPECT_DOUBLE_EQ(sink.received[0], 0.25);
    EXPECT_DOUBLE_EQ(sink.received[3], 1.0);
}

TEST(ImageIterator, WorksThroughTheInterface)
{
    Image<unsigned char> image(Rgb(), IntRect(0, 0, 3, 2));
    Image<unsigned char>::LeftToRightTopToBottomIterator concrete(image);
    // The loop uses nothing but the interface type, so Start without arguments, Iterating and the
    // postfix increment all have to be usable through it.
    Image<unsigned char>::IteratorInterface& it = concrete;
    int count = 0;
    for (it.Start(); it.Iterating(); it++)
        ++count;
    EXPECT_EQ(count, 6);
}

// ---- Fill

TEST(ImageFill, SampleValueOnOneRowWritesOnlyThatRowAndAlpha)
{
    Image<unsigned char> image(Rgba(), IntRect(0, 0, 4, 3));
    image.Fill((unsigned char)(0), image.area);
    // Writes pixels 1 and 2 of row 1. The right edge is exclusive, so pixel 3 stays 0, and the
    // rows above and below reveal a fill that runs one row too far.
    image.Fill((unsigned char)(9), IntRect(1, 1, 3, 2));
    EXPECT_EQ(SamplesOf(image, 1, 1), (std::vector<unsigned char>{9, 9, 9, 9}));
    EXPECT_EQ(SamplesOf(image, 2, 1), (std::vector<unsigned char>{9, 9, 9, 9}));
    EXPECT_EQ(SamplesOf(image, 3, 1), (std::vector<unsigned char>{0, 0, 0, 0}));
    EXPECT_EQ(SamplesOf(image, 1, 0), (std::vector<unsigned char>{0, 0, 0, 0}));
    EXPECT_EQ(SamplesOf(image, 1, 2), (std::vector<unsigned char>{0, 0, 0, 0}));
}

TEST(ImageFill, AreaBeyondTheImageIsClipped)
{
    Image<unsigned short> whole(Rgb(), IntRect(0, 0, 8, 8));
    whole.Fill((unsigned short)(1), whole.area);
    Image<unsigned short> view(BFImageBuffer(whole, IntRect(2, 2, 6, 6)));
    // The request is far larger than the view and has to be cut to (2, 2, 6, 6), or it would write
    // into the rest of the shared buffer and beyond it.
    view.Fill((unsigned short)(5), IntRect(-100, -100, 100, 100));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            bool const inside = x >= 2 && x < 6 && y >= 2 && y < 6;
            EXPECT_EQ(*whole(Vector2<int>(x, y), 2), inside ? 5 : 1) << x << "," << y;
        }
}

TEST(ImageFill, PlanarImageFillsEveryPlane)
{
    // Channels of a planar pixel lie in separate planes, so each needs its own address. Pixel (2,
    // 1) is the last of each plane and shows that the fill reached the end.
    Image<float> image(PixelOrganization(ColorModelPlanar, 3, false), IntRect(0, 0, 3, 2));
    image.Fill(0.5f, image.area);
    for (int c = 0; c < 3; ++c)
        EXPECT_FLOAT_EQ(*image(Vector2<int>(2, 1), c), 0.5f);
}

TEST(ImageFill, RgbPixelKeepsAlphaOfAnRgbaImage)
{
    Image<unsigned char> image(Rgba(), IntRect(0, 0, 3, 3));
    image.Fill((unsigned char)(77), image.area);
    // Three channels are poured into a four channel image: the colours are replaced and alpha
    // keeps its earlier 77.
    Pixel<unsigned char> red(Rgb());
    red.values[0] = 255;
    red.values[1] = 0;
    red.values[2] = 1;
    image.Fill(red, image.area);
    EXPECT_EQ(SamplesOf(image, 2, 2), (std::vector<unsigned char>{255, 0, 1, 77}));
    EXPECT_EQ(SamplesOf(image, 0, 1), (std::vector<unsigned char>{255, 0, 1, 77}));
}

TEST(ImageFill, RgbaPixelSetsAllFourSamples)
{
    Image<unsigned short> image(Rgba(), IntRect(0, 0, 3, 3));
    image.Fill((unsigned short)(0), image.area);
    Pixel<unsigned short> value(Rgba());
    for (int i = 0; i < 4; ++i)
        value.values[i] = (unsigned short)(100 + i);
    image.Fill(value, IntRect(1, 1, 3, 3));
    EXPECT_EQ(SamplesOf(image, 2, 2), (std::vector<unsigned short>{100, 101, 102, 103}));
    EXPECT_EQ(SamplesOf(image, 0, 0), (std::vector<unsigned short>{0, 0, 0, 0}));
}

TEST(ImageFill, AlphaFirstImageTakesColoursAfterItsAlpha)
{
    Image<unsigned char> image(RgbaAlphaFirst(), IntRect(0, 0, 2, 1));
    image.Fill((unsigned char)(0), image.area);
    // The value is given as colours 1, 2, 3 followed by alpha 4. The image stores alpha first, so
    // the same pixel reads 4, 1, 2, 3 in memory.
    Pixel<unsigned char> value(Rgba());
    value.values[0] = 1;
    value.values[1] = 2;
    value.values[2] = 3;
    value.values[3] = 4;
    image.Fill(value, image.area);
    EXPECT_EQ(SamplesOf(image, 1, 0), (std::vector<unsigned char>{4, 1, 2, 3}));
}

TEST(ImageFill, PixelFillOfAViewLeavesItsNeighbours)
{
    // The view's rows are the whole buffer's rows: only the view's pixels change.
    Image<unsigned char> whole(Rgb(), IntRect(0, 0, 8, 4));
    whole.Fill((unsigned char)(1), whole.area);
    // Each view row is 4 pixels inside a buffer row of 8. Filling by full buffer rows would also
    // turn pixels 4 to 7 into 9.
    Image<unsigned char> view(BFImageBuffer(whole, IntRect(0, 0, 4, 4)));
    Pixel<unsigned char> value(Rgb());
    value.values[0] = value.values[1] = value.values[2] = 9;
    view.Fill(value, view.area);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(*whole(Vector2<int>(x, y), 0), x < 4 ? 9 : 1) << x << "," << y;
}

// ---- CopyFrom

TEST(ImageCopy, SameArrangementCopiesEverySample)
{
    Image<unsigned char> source(Rgba(), IntRect(0, 0, 4, 4));
    Number(source);
    Image<unsigned char> target(Rgba(), IntRect(2, 2, 8, 8));
    target.Fill((unsigned char)(0), target.area);
    // Copies the overlap of request, source and target: (0, 0, 4, 4) and (2, 2, 8, 8) leave (2, 2,
    // 4, 4). Pixel (3, 3) keeps its coordinates in both images, and (4, 4) lies outside the
    // source, so it stays 0.
    target.CopyFrom(source, IntRect(0, 0, 10, 10));
    EXPECT_EQ(SamplesOf(target, 3, 3), SamplesOf(source, 3, 3));
    EXPECT_EQ(SamplesOf(target, 4, 4), (std::vector<unsigned char>{0, 0, 0, 0}));
}

TEST(ImageCopy, AlphaMovesBetweenLastAndFirst)
{
    Image<float> source(Rgba(), IntRect(0, 0, 2, 2));
    Image<float> target(RgbaAlphaFirst(), IntRect(0, 0, 2, 2));
    float* s = source(Vector2<int>(1, 1), 0);
    s[0] = 0.1f;
    s[1] = 0.2f;
    s[2] = 0.3f;
    s[3] = 0.9f;
    // The alpha positions differ, so samples have to be reordered: alpha 0.9 moves from index 3 to
    // index 0 and each colour moves up by one.
    target.CopyFrom(source, source.area);
    EXPECT_EQ(SamplesOf(target, 1, 1), (std::vector<float>{0.9f, 0.1f, 0.2f, 0.3f}));
}

TEST(ImageCopy, SingleChannelIntoGrayIsABlockCopy)
{
    Image<unsigned short> source(PixelOrganization::SingleChannel(), IntRect(0, 0, 3, 3));
    Number(source);
    // The colour models differ, but both store one sample per pixel without alpha, so values
    // arrive unchanged with no channel mapping.
    Image<unsigned short> target(PixelOrganization(ColorModelGray, 1, false), IntRect(0, 0, 3, 3));
    target.CopyFrom(source, target.area);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(SamplesOf(target, x, y), SamplesOf(source, x, y));
}

TEST(ImageCopy, RgbIntoRgbaKeepsTheDestinationAlpha)
{
    Image<unsigned char> source(Rgb(), IntRect(0, 0, 3, 2));
    Number(source);
    Image<unsigned char> target(Rgba(), IntRect(0, 0, 3, 2));
    target.Fill((unsigned char)(200), target.area);
    target.CopyFrom(source, target.area);
    // Source pixel (2, 1) holds 36, 37 and 38; the fourth expected sample is the target's own
    // alpha, since the source has none to give.
    std::vector<unsigned char> expected = SamplesOf(source, 2, 1);
    expected.push_back(200);
    EXPECT_EQ(SamplesOf(target, 2, 1), expected);
}

TEST(ImageCopy, NarrowerSourceCopiesOnlyTheChannelsItHas)
{
    // A grey source has one sample per pixel: reading three would run past it.
    Image<unsigned char> source(PixelOrganization(ColorModelGray, 1, false), IntRect(0, 0, 4, 1));
    for (int x = 0; x < 4; ++x)
        *source(Vector2<int>(x, 0), 0) = (unsigned char)(10 + x);
    Image<unsigned char> target(Rgb(), IntRect(0, 0, 4, 1));
    target.Fill((unsigned char)(0), target.area);
    target.CopyFrom(source, target.area);
    // Grey is not spread over the colours: pixel 2 reads 12, 0, 0.
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(SamplesOf(target, x, 0), (std::vector<unsigned char>{(unsigned char)(10 + x), 0, 0}));
}

TEST(ImageCopy, DisjointAreasCopyNothing)
{
    Image<float> source(Rgb(), IntRect(0, 0, 2, 2));
    source.Fill(1.0f, source.area);
    Image<float> target(Rgb(), IntRect(5, 5, 7, 7));
    target.Fill(0.0f, target.area);
    // The request covers both images, but the source ends at 2 and the target starts at 5, so
    // there is no common pixel to copy.
    target.CopyFrom(source, IntRect(0, 0, 10, 10));
    EXPECT_FLOAT_EQ(*target(Vector2<int>(5, 5), 0), 0.0f);
}

} // namespace
