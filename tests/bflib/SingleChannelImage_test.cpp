/*
 * Checks one-channel images whose samples are addressed by absolute coordinates. An area may start
 * anywhere, and its right and bottom edges are exclusive, which decides overlaps, empty walks and
 * the last sample visited. Most tests fill an image with known values and then copy, compare or
 * iterate; an iterator is first given its area and optional sink by Start and then runs while
 * Iterating holds.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "ProgressUpdateSink.h"
#include "SingleChannelImage.h"

namespace {

class RecordingSink : public ProgressUpdateSink
{
public:
    void UpdateProgress(double fraction) override { received.push_back(fraction); }
    std::vector<double> received;
};

// Gives each sample a value that names its place, x * 10 + y, so (3, 2) holds 32. This is unique
// only while y stays below 10 and T can hold the value.
template <typename T>
void Number(SingleChannelImage<T>& image)
{
    for (int y = image.area.top; y < image.area.bottom; ++y)
        for (int x = image.area.left; x < image.area.right; ++x)
            *image.SampleAt(x, y) = T(x * 10 + y);
}

TEST(SingleChannelImage, NewImageDefaults)
{
    SingleChannelImage<float> image(IntRect(0, 0, 5, 5));
    EXPECT_EQ(image.outsideValue, 0.0f);
    EXPECT_EQ(image.maxValue, 1);
    EXPECT_EQ(image.bytesPerSample, 4);
    EXPECT_EQ(image.organization.colorModel, ColorModelSingleChannel);
    EXPECT_EQ(image.organization.totalChannels, 1);
    EXPECT_EQ(image.organization.colorSpace, 9999);
    EXPECT_FALSE(image.userFlag);
    EXPECT_EQ(SingleChannelImage<unsigned short>(IntRect(0, 0, 1, 1)).bytesPerSample, 2);
    EXPECT_EQ(SingleChannelImage<int>(IntRect(0, 0, 1, 1)).bytesPerSample, 4);
    EXPECT_EQ(SingleChannelImage<double>(IntRect(0, 0, 1, 1)).bytesPerSample, 8);
}

TEST(SingleChannelImage, TypedViewMustMatchTheSampleSize)
{
    SingleChannelImage<float> floats(IntRect(0, 0, 2, 2));
    // Only the sample size is compared: int passes over float data since both take 4 bytes, while
    // double needs 8 and throws.
    EXPECT_NO_THROW(SingleChannelImage<int>{BFImageBuffer(floats)});
    EXPECT_THROW(SingleChannelImage<double>{BFImageBuffer(floats)}, std::invalid_argument);
}

TEST(SingleChannelImage, CopyFromCopiesTheOverlap)
{
    SingleChannelImage<int> source(IntRect(0, 0, 4, 4));
    Number(source);
    SingleChannelImage<int> target(IntRect(2, 1, 7, 3));
    for (int y = 1; y < 3; ++y)
        for (int x = 2; x < 7; ++x)
            *target.SampleAt(x, y) = -1;
    target.CopyFrom(source);
    // The areas share x 2 .. 3 and y 1 .. 2. (4, 1) is in the target but past the source's right
    // edge, so it keeps its -1.
    EXPECT_EQ(*target.SampleAt(3, 2), 32);
    EXPECT_EQ(*target.SampleAt(2, 1), 21);
    EXPECT_EQ(*target.SampleAt(4, 1), -1);
}

TEST(SingleChannelImage, CopyFromDisjointChangesNothing)
{
    SingleChannelImage<unsigned char> source(IntRect(0, 0, 2, 2));
    Number(source);
    // Starts at x = 2, exactly where the source ends, so the two touch without sharing a sample.
    SingleChannelImage<unsigned char> target(IntRect(2, 0, 4, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 2; x < 4; ++x)
            *target.SampleAt(x, y) = 99;
    target.CopyFrom(source);
    EXPECT_TRUE(target.IsUniform(99));
}

TEST(SingleChannelImage, IsUniform)
{
    SingleChannelImage<unsigned short> image(IntRect(3, 3, 8, 6));
    for (int y = 3; y < 6; ++y)
        for (int x = 3; x < 8; ++x)
            *image.SampleAt(x, y) = 7;
    EXPECT_TRUE(image.IsUniform(7));
    *image.SampleAt(7, 5) = 8;
    // (7, 5) is the last sample of the area, so a scan that stops one short would miss it.
    EXPECT_FALSE(image.IsUniform(7));
    // With no samples there is nothing to differ, whatever the value asked for.
    EXPECT_TRUE(SingleChannelImage<float>(IntRect()).IsUniform(3.0f));
}

TEST(SingleChannelImage, IteratorsWalkAndReport)
{
    SingleChannelImage<float> image(IntRect(0, 0, 3, 2));
    Number(image);
    RecordingSink sink;
    SingleChannelImage<float>::LeftToRightTopToBottomIterator rows(image);
    std::vector<float> seen;
    for (rows.Start(&sink, 0.0, 1.0); rows.Iterating(); rows++)
        seen.push_back(*rows.value);
    EXPECT_EQ(seen, (std::vector<float>{0, 10, 20, 1, 11, 21}));
    // One report per finished row, scaled to the span given to Start: two rows yield 0.5 and 1.0,
    // with nothing sent at the start.
    EXPECT_EQ(sink.received, (std::vector<double>{0.5, 1.0}));

    SingleChannelImage<float>::TopToBottomLeftToRightIterator columns(image);
    seen.clear();
    // Without arguments Start covers the whole image and needs no sink.
    for (columns.Start(); columns.Iterating(); columns++)
        seen.push_back(*columns.value);
    EXPECT_EQ(seen, (std::vector<float>{0, 1, 10, 11, 20, 21}));

    SingleChannelImage<float>::LeftToRightTopToBottomConstIterator constRows(image);
    // Left equals right, so the area has a row but no columns and the walk must be over at once.
    constRows.Start(IntRect(1, 1, 1, 2));
    EXPECT_FALSE(constRows.Iterating());
}

} // namespace
