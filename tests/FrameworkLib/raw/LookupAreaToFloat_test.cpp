// Table lookup of a single-channel area.
#include "LookupAreaToFloat.h"

#include "BFImageBuffer.h"

#include <gtest/gtest.h>

namespace
{

TEST(LookupAreaToFloat, LooksUpAndRefuses)
{
    BFImageBuffer shorts(PixelOrganization(ColorModelGray, 1, false), IntRect(10, 20, 14, 23), 2);
    // The value depends on the column alone: 21845 is 65535 / 3, so the four columns hold 0,
    // 21845, 43690 and 65535, the last of which reads the table's final entry.
    for (int y = 20; y < 23; ++y)
        for (int x = 10; x < 14; ++x)
            *TypedSample<uint16_t>(shorts, x, y, 0) = uint16_t((x - 10) * 21845);
    std::vector<float> table(65536);
    for (int k = 0; k < 65536; ++k)
        table[size_t(k)] = float(k) / 65535.0f;
    std::vector<float> out(6, -1.0f);
    // Leaving out column 10 and row 20 shows that the output is packed from its own start: 3
    // floats for each of 2 rows fill the six elements exactly.
    ASSERT_TRUE(lookupAreaToFloat(shorts, IntRect(11, 21, 14, 23), out.data(), table, 65536));
    EXPECT_EQ(out, (std::vector<float>{21845 / 65535.0f, 43690 / 65535.0f, 1.0f, 21845 / 65535.0f,
                                       43690 / 65535.0f, 1.0f}));

    std::vector<float> untouched(12, -1.0f);
    std::vector<float> const before = untouched;
    // The refused calls share one output, so a single comparison after them proves that none wrote
    // before failing. In order: a 256-entry size for two-byte samples, an area starting one column
    // too far left, a table shorter than its stated size, and a three-channel buffer.
    EXPECT_FALSE(lookupAreaToFloat(shorts, shorts.area, untouched.data(), table, 256));
    EXPECT_FALSE(lookupAreaToFloat(shorts, IntRect(9, 20, 13, 23), untouched.data(), table, 65536));
    EXPECT_FALSE(lookupAreaToFloat(shorts, shorts.area, untouched.data(), std::vector<float>(100), 65536));
    BFImageBuffer rgb(PixelOrganization(ColorModelRGB, 3, false), IntRect(0, 0, 2, 2), 2);
    EXPECT_FALSE(lookupAreaToFloat(rgb, rgb.area, untouched.data(), table, 65536));
    EXPECT_EQ(untouched, before);
    // An area with equal left and right edges counts as success and writes nothing.
    EXPECT_TRUE(lookupAreaToFloat(shorts, IntRect(11, 21, 11, 23), untouched.data(), table, 65536));
    EXPECT_EQ(untouched, before);

    BFImageBuffer bytes(PixelOrganization(ColorModelGray, 1, false), IntRect(0, 0, 2, 1), 1);
    *TypedSample<uint8_t>(bytes, 0, 0, 0) = 0;
    *TypedSample<uint8_t>(bytes, 1, 0, 0) = 255;
    std::vector<float> small(256);
    small[255] = 3.0f;
    float two[2] = {-1, -1};
    ASSERT_TRUE(lookupAreaToFloat(bytes, bytes.area, two, small, 256));
    EXPECT_EQ(two[1], 3.0f);
    EXPECT_FALSE(lookupAreaToFloat(bytes, bytes.area, two, table, 65536));
}

}  // namespace
