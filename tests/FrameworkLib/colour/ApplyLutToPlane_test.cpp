/*
 * Checks that samples of a single-channel image are looked up in a table and written to a plane
 * without gaps between rows, for 16-bit samples with floats and 8-bit samples with integers.
 * Mismatched input must leave the plane untouched.
 */
#include "ApplyLutToPlane.h"

#include <gtest/gtest.h>

#include <vector>

#include "BFImageBuffer.h"

namespace {

TEST(ApplyLutToPlane, WritesTableEntriesRowByRowOverTheArea)
{
    // Neither image nor area starts at 0, so a forgotten offset shows. The sample at x 7, y 6 is
    // 6007, and plane[0] must become 6007.5.
    BFImageBuffer source(PixelOrganization::SingleChannel(), IntRect(5, 5, 15, 12), 2);
    for (int y = 5; y < 12; ++y)
        for (int x = 5; x < 15; ++x)
            *TypedSample<uint16_t>(source, x, y, 0) = uint16_t(y * 1000 + x);
    std::vector<float> table(65536);
    for (size_t k = 0; k < table.size(); ++k)
        table[k] = float(k) + 0.5f;

    IntRect const area(7, 6, 10, 9);
    std::vector<float> plane(size_t(area.Area()), -1.0f);
    applyLutToPlane(source, area, plane.data(), table.data(), 65536);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            EXPECT_EQ(plane[size_t((y - area.top) * area.Width() + (x - area.left))], float(y * 1000 + x) + 0.5f);

    BFImageBuffer bytes(PixelOrganization::SingleChannel(), IntRect(0, 0, 4, 1), 1);
    for (int x = 0; x < 4; ++x)
        *TypedSample<uint8_t>(bytes, x, 0, 0) = uint8_t(250 + x);
    std::vector<int32_t> byteTable(256);
    for (size_t k = 0; k < 256; ++k)
        byteTable[k] = -int32_t(k);
    std::vector<int32_t> out(4, 1);
    applyLutToPlane(bytes, IntRect(0, 0, 4, 1), out.data(), byteTable.data(), 256);
    EXPECT_EQ(out, (std::vector<int32_t>{-250, -251, -252, -253}));
}

TEST(ApplyLutToPlane, RefusesMismatchedInputs)
{
    std::vector<float> table(65536, 7.0f);
    std::vector<float> plane(16, -1.0f);
    // Three refusals follow: an image not made as single-channel, a table of 256 entries for
    // 16-bit samples, and an area reaching one pixel past the image. The -1 values show that
    // nothing was written.
    BFImageBuffer rgb(PixelOrganization(), IntRect(0, 0, 4, 4), 2);
    applyLutToPlane(rgb, IntRect(0, 0, 4, 4), plane.data(), table.data(), 65536);
    BFImageBuffer grey(PixelOrganization::SingleChannel(), IntRect(0, 0, 4, 4), 2);
    applyLutToPlane(grey, IntRect(0, 0, 4, 4), plane.data(), table.data(), 256);
    applyLutToPlane(grey, IntRect(1, 1, 5, 5), plane.data(), table.data(), 65536);
    for (float v : plane)
        EXPECT_EQ(v, -1.0f);
}

}  // namespace
