/*
 * Checks how a ColorTable turns sample size, dimension, length and channel count into strides, a
 * byte size and an input step, and what it stores when a setting is refused. The tests then follow
 * storage: a table given no pointer allocates its own, while one given a pointer adopts it and
 * leaves it to the caller. Copying depends on that difference, since an owning table can grow but
 * an adopted block must already be large enough.
 */
#include "ColorTable.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ColorTable, CurveAndCubeLayouts)
{
    ColorTable curve(4, 1, 256, nullptr, 1);
    EXPECT_TRUE(curve.isValid());
    EXPECT_TRUE(curve.ownsData);
    EXPECT_EQ(curve.pixelStride, 1);
    EXPECT_EQ(curve.rowStride, 1);
    EXPECT_EQ(curve.planeStride, 1);
    // The step is the input range divided by the gaps between entries, so 256 entries give 255
    // steps.
    EXPECT_FLOAT_EQ(curve.increment, 1.0f / 255.0f);
    EXPECT_EQ(ColorTable::dataSize(4, 1, 256, 1), 1024);

    ColorTable cube(2, 3, 33, nullptr, 3);
    EXPECT_TRUE(cube.isValid());
    EXPECT_EQ(cube.pixelStride, 3);
    EXPECT_EQ(cube.rowStride, 99);
    EXPECT_EQ(cube.planeStride, 3267);
    // Strides count values but dataSize counts bytes: 33 * 33 * 33 entries * 3 channels * 2 bytes
    // = 215622.
    EXPECT_EQ(ColorTable::dataSize(2, 3, 33, 3), 215622);

    ColorTable rgbCurve(1, 1, 16, nullptr, 3);
    EXPECT_EQ(rgbCurve.pixelStride, 3);
    EXPECT_EQ(rgbCurve.rowStride, 3);
    EXPECT_EQ(rgbCurve.planeStride, 1);

    // 96 is 4 bytes * 3 channels * 2^3 entries, so a length of 1 is sized as two entries per axis.
    // A 3-byte sample has no size and gives 0.
    EXPECT_EQ(ColorTable::dataSize(4, 3, 1, 3), 96);
    EXPECT_EQ(ColorTable::dataSize(3, 3, 17, 3), 0);
}

TEST(ColorTable, RejectedSettingsKeepTheNearestAcceptedValue)
{
    // The expected values show the order of the checks: channels, then dimension, then length. A
    // refusal leaves later fields at their starting values, as with dimension 7, where length
    // stays 1.
    struct Case
    {
        int bytes, dimension, length, channels;
        int storedLength, storedDimension, storedChannels;
    };
    Case const cases[] = {
        {4, 1, 2, 1, 3, 1, 1},       // length 2 -> 3
        {4, 3, 300, 3, 256, 3, 3},   // cube too long -> 256
        {4, 1, 70000, 1, 1, 1, 1},   // curve too long: length unchanged
        {4, 1, 16, 2, 1, 3, 3},      // two channels -> 3, nothing later taken
        {4, 7, 16, 3, 1, 3, 3},      // dimension 7 -> 3
        {1, 3, 16, 1, 16, 3, 1},     // one-channel cube
    };
    for (Case const& c : cases)
    {
        ColorTable t(c.bytes, c.dimension, c.length, nullptr, c.channels);
        EXPECT_FALSE(t.isValid()) << c.length << " " << c.dimension << " " << c.channels;
        EXPECT_EQ(t.length, c.storedLength) << c.length;
        EXPECT_EQ(t.dimension, c.storedDimension) << c.dimension;
        EXPECT_EQ(t.channels, c.storedChannels) << c.channels;
        EXPECT_EQ(t.data, nullptr);
        EXPECT_FALSE(t.ownsData);
    }
    // Dimension 0 counts as a curve.
    ColorTable zero(2, 0, 16, nullptr, 1);
    EXPECT_TRUE(zero.isValid());
    EXPECT_EQ(zero.dimension, 1);
    // A one-channel cube gets its strides before it fails.
    ColorTable grey(1, 3, 16, nullptr, 1);
    EXPECT_EQ(grey.rowStride, 48);
}

TEST(ColorTable, EqualInputRangeFailsWithoutStorage)
{
    ColorTable t;
    t.setMinimums(0.5f, 0.5f, 0.5f);
    t.setMaximums(0.5f, 0.5f, 0.5f);
    // The range is set before setup, which needs it for the step; a range of zero width fails
    // before storage is allocated.
    EXPECT_FALSE(t.setup(4, 1, 64, nullptr, 1));
    EXPECT_EQ(t.data, nullptr);

    ColorTable ranged(4, 1, 5, nullptr, 1);
    ranged.setMinimums(0.1f, 0.1f, 0.1f);
    ranged.setMaximums(0.9f, 0.9f, 0.9f);
    EXPECT_TRUE(ranged.computeIncrement());
    // (0.9 - 0.1) / (5 - 1) = 0.2.
    EXPECT_FLOAT_EQ(ranged.increment, 0.2f);
    float x = 0, y = 0, z = 0;
    ranged.getMaximums(x, y, z);
    EXPECT_FLOAT_EQ(y, 0.9f);
}

TEST(ColorTable, AdoptedStorageIsKeptAndCheckedOnCopy)
{
    std::vector<float> entries(5 * 3);
    for (size_t i = 0; i < entries.size(); ++i)
        entries[i] = float(i);
    ColorTable source(4, 1, 5, entries.data(), 3);
    ASSERT_TRUE(source.isValid());
    EXPECT_FALSE(source.ownsData);
    // An out-of-range blend on the source arrives in the copy as 0.
    source.blend = -2.0f;

    // A device view that holds exactly the entries takes them.
    std::vector<float> view(entries.size(), -1.0f);
    ColorTable device(4, 1, 5, view.data(), 3);
    ASSERT_TRUE(device.copyFrom(source));
    EXPECT_EQ(view, entries);
    EXPECT_EQ(device.blend, 0.0f);

    // One too small is refused and left unwritten.
    std::vector<float> small(6, -1.0f);
    // The table describes 4 * 3 * 1 = 12 bytes, while the source needs 4 * 5 * 3 = 60.
    ColorTable tooSmall(4, 1, 3, small.data(), 1);
    EXPECT_FALSE(tooSmall.copyFrom(source));
    EXPECT_EQ(small, std::vector<float>(6, -1.0f));

    // A table of its own grows its storage to fit.
    ColorTable own(1, 1, 3, nullptr, 1);
    ASSERT_TRUE(own.copyFrom(source));
    EXPECT_TRUE(own.ownsData);
    // Index 14 is the last of 15 floats, so the one-byte table has also taken over the source's
    // sample size.
    EXPECT_EQ(static_cast<float*>(own.data)[14], 14.0f);
    EXPECT_TRUE(own.isValid());
}
