/*
 * Checks the conversion of raw samples to linear values: black is subtracted, the rest is scaled
 * so that white reaches full range, and the result is clipped. Helpers build the level description
 * and a one-channel mosaic, then run a plane over them. Initialize settles the levels and reports
 * bad data by exception, so it comes before Process, and several tests stop after it to look at
 * the plane's state or the error code. Expected values are worked out by hand or with a plain
 * floating-point formula.
 */
#include "BFImageBuffer.h"
#include "DngException.h"
#include "DngHost.h"
#include "DngLinearizationInfo.h"
#include "RawLinearizePlane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Describes an image with one black level for all pixels. DngRect takes top, left, bottom, right,
// while IntRect takes left, top, right, bottom, so height comes before width here.
DngLinearizationInfo levels(double black, double white, int width = 4, int height = 1)
{
    DngLinearizationInfo info;
    info.activeArea = DngRect(0, 0, height, width);
    info.blackLevel[0][0][0] = black;
    info.whiteLevel[0] = white;
    return info;
}

// Fills the area row by row and starts the values again when they run out, so a short list repeats
// as a pattern. The list must not be empty, because its size is the divisor of the index.
BFImageBufferPtr mosaic(const IntRect& area, const std::vector<uint16_t>& values)
{
    auto buffer = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelSingleChannel, 1, false), area, 2);
    size_t i = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            *TypedSample<uint16_t>(*buffer, x, y, 0) = values[i++ % values.size()];
    return buffer;
}

// Linearises the whole active area; the result starts at (0, 0).
std::vector<uint16_t> linearize(const DngLinearizationInfo& info, const BFImageBuffer& source, int dataMaximum = 0,
                                bool useDataMaximum = false)
{
    DngHost host;
    RawLinearizePlane plane(&host, info, RawLinearizePlane::kShort, RawLinearizePlane::kShort, 0, useDataMaximum);
    plane.Initialize(dataMaximum);
    const IntRect area(0, 0, int(info.activeArea.W()), int(info.activeArea.H()));
    BFImageBuffer out(PixelOrganization(ColorModelSingleChannel, 1, false), area, 2);
    plane.Process(source, out);
    std::vector<uint16_t> values;
    for (int y = 0; y < area.bottom; ++y)
        for (int x = 0; x < area.right; ++x)
            values.push_back(*TypedSample<uint16_t>(out, x, y, 0));
    return values;
}

// Gives the code of the DngException thrown by Initialize, or 0 if it accepts the data. No samples
// are processed, and a null host is enough for that.
int errorCode(const DngLinearizationInfo& info, uint32_t sourceType, uint32_t destinationType)
{
    RawLinearizePlane plane(nullptr, info, sourceType, destinationType, 0, false);
    try {
        plane.Initialize(0);
    } catch (const DngException& e) {
        return e.code();
    }
    return 0;
}

} // namespace

TEST(RawLinearizePlane, DataMaximumReplacesTheWhiteLevelOnlyWhenClose)
{
    struct Case {
        double white;
        int measured;
        bool use;
        int expected;
    };
    // A measured maximum of 3900 is close enough to 4095 to replace it, while 3000 is too far
    // below. A measurement above white, a measurement of 0 or a cleared flag leaves the stated
    // level in place, and a fractional white is cut down, 16383.7 to 16383.
    const Case cases[] = {
        {4095, 3900, true, 3900},  {4095, 3000, true, 4095},  {4095, 4095, true, 4095},
        {4095, 5000, true, 4095},  {4095, 3900, false, 4095}, {4095, 0, true, 4095},
        {16383.7, 0, false, 16383},
    };
    for (const Case& c : cases) {
        const DngLinearizationInfo info = levels(0, c.white);
        RawLinearizePlane plane(nullptr, info, RawLinearizePlane::kShort, RawLinearizePlane::kShort, 0, c.use);
        plane.Initialize(c.measured);
        EXPECT_EQ(plane.whiteLevel(), c.expected) << c.measured << " " << c.use;
    }
}

TEST(RawLinearizePlane, SingleBlackLevelMapsThroughOneLookup)
{
    const DngLinearizationInfo info = levels(512, 4095);
    // The range is 4095 - 512 = 3583, so 2303 gives 1791 / 3583 * 65535 = 32758.35, stored as
    // 32758. The sample of 100 lies below black and clips to 0.
    const auto source = mosaic(IntRect(0, 0, 4, 1), {512, 4095, 2303, 100});
    EXPECT_EQ(linearize(info, *source), (std::vector<uint16_t>{0, 65535, 32758, 0}));

    // A per-row table of zeros is dropped again: the single lookup stays.
    DngLinearizationInfo rows = levels(0, 4095);
    rows.blackLevelRepeatRows = 2;
    RawLinearizePlane plane(nullptr, rows, RawLinearizePlane::kShort, RawLinearizePlane::kShort, 0, false);
    plane.Initialize(0);
    EXPECT_EQ(plane.black1DRows(), 0u);
    EXPECT_EQ(plane.black2DRows(), 0u);
}

TEST(RawLinearizePlane, PatternsDeltasAndTableMatchTheDirectFormula)
{
    DngLinearizationInfo info = levels(0, 3000, 6, 4);
    info.activeArea = DngRect(1, 2, 5, 8);  // read from (2, 1) of the mosaic
    info.blackLevelRepeatRows = 2;
    info.blackLevelRepeatCols = 2;
    const double pattern[2][2] = {{100, 110}, {120, 130}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            info.blackLevel[r][c][0] = pattern[r][c];
    // One delta for each of the 6 columns and one for each of the 4 rows of the active area. Like
    // the 2x2 pattern, they are counted from the active area's corner, not from the mosaic's.
    info.blackDeltaH = {0, 1.5, -2, 3, 0.25, 4};
    info.blackDeltaV = {2, -1, 0, 5};
    for (int i = 0; i < 4096; ++i)
        info.linearizationTable.push_back(uint16_t(std::min(65535, i * 3 / 2)));

    std::vector<uint16_t> stored;
    // The spread makes both clips happen. Result (4, 0) has raw 52, linear 78 and black 100 + 0.25
    // + 2 = 102.25, so it ends at 0; result (5, 3) has raw 2089, linear 3133 and black 130 + 4 + 5
    // = 139, so it passes full range.
    for (int i = 0; i < 10 * 6; ++i)
        stored.push_back(uint16_t((i * 397) % 2100));
    const auto source = mosaic(IntRect(0, 0, 10, 6), stored);
    const std::vector<uint16_t> result = linearize(info, *source);

    // One scale, taken from the largest black, serves all pixels; a pixel with a lower black thus
    // reaches full range before its linear value gets to 3000. The scale is rounded to float first
    // to follow single precision.
    const double maxBlack = info.MaxBlackLevel(0);
    const double scale = double(float(1.0 / (3000.0 - maxBlack)));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            const uint16_t raw = *TypedSample<uint16_t>(*source, x + 2, y + 1, 0);
            const double linear = info.linearizationTable[std::min<size_t>(raw, 4095)];
            const double black = pattern[y % 2][x % 2] + info.blackDeltaH[size_t(x)] + info.blackDeltaV[size_t(y)];
            // The table is applied before black is subtracted, and clipping comes last. The
            // tolerance of one step leaves room for rounding in the integer result.
            const double expected = std::min(1.0, std::max(0.0, (linear - black) * scale)) * 65535.0;
            EXPECT_NEAR(result[size_t(y * 6 + x)], expected, 1.0) << x << "," << y;
        }
}

TEST(RawLinearizePlane, BadDataThrowsTheFormatErrors)
{
    // White not above black.
    EXPECT_EQ(errorCode(levels(600, 600), RawLinearizePlane::kShort, RawLinearizePlane::kShort),
              DngException::kBadFormat);
    // A float source needs a float destination; unknown types are refused.
    EXPECT_EQ(errorCode(levels(0, 1), RawLinearizePlane::kFloat, RawLinearizePlane::kShort), DngException::kUnknown);
    EXPECT_EQ(errorCode(levels(0, 4095), 0, RawLinearizePlane::kShort), DngException::kUnknown);
    EXPECT_EQ(errorCode(levels(0, 4095), RawLinearizePlane::kShort, RawLinearizePlane::kByte),
              DngException::kUnknown);
    // Column deltas that do not match the active area's width.
    DngLinearizationInfo deltas = levels(0, 4095, 4, 1);
    // Three deltas for an active area four columns wide; the levels and types are valid, so the
    // count alone causes the error.
    deltas.blackDeltaH = {1, 2, 3};
    EXPECT_EQ(errorCode(deltas, RawLinearizePlane::kShort, RawLinearizePlane::kShort), DngException::kBadFormat);
    // Two-byte samples may go to float, so the refusal of a byte destination above is not a
    // general ban on changing the type.
    EXPECT_EQ(errorCode(levels(0, 4095), RawLinearizePlane::kShort, RawLinearizePlane::kFloat), 0);
}

TEST(RawLinearizePlane, ByteAndFloatOutputs)
{
    DngLinearizationInfo info = levels(10, 250, 3, 1);
    auto bytes = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelSingleChannel, 1, false),
                                                 IntRect(0, 0, 3, 1), 1);
    // With black 10 and white 250 these sit on black, halfway (120 of 240) and above white.
    const uint8_t stored[3] = {10, 130, 255};
    for (int x = 0; x < 3; ++x)
        *TypedSample<uint8_t>(*bytes, x, 0, 0) = stored[x];
    // Byte sources always get a per-row black table: the fixed-point path,
    // whose scale-table entries past 255 overflow 32 bits and saturate.
    RawLinearizePlane plane(nullptr, info, RawLinearizePlane::kByte, RawLinearizePlane::kShort, 0, false);
    plane.Initialize(0);
    BFImageBuffer out(PixelOrganization(ColorModelSingleChannel, 1, false), IntRect(0, 0, 3, 1), 2);
    plane.Process(*bytes, out);
    EXPECT_EQ(*TypedSample<uint16_t>(out, 0, 0, 0), 0);
    EXPECT_NEAR(*TypedSample<uint16_t>(out, 1, 0, 0), 120.0 / 240.0 * 65535.0, 1.0);
    EXPECT_EQ(*TypedSample<uint16_t>(out, 2, 0, 0), 65535);

    const auto shorts = mosaic(IntRect(0, 0, 3, 1), {10, 130, 400});
    RawLinearizePlane floats(nullptr, info, RawLinearizePlane::kShort, RawLinearizePlane::kFloat, 0, false);
    floats.Initialize(0);
    // The output holds 4 bytes per sample to match kFloat, and its values run from 0 to 1 instead
    // of 0 to 65535.
    BFImageBuffer floatOut(PixelOrganization(ColorModelSingleChannel, 1, false), IntRect(0, 0, 3, 1), 4);
    floats.Process(*shorts, floatOut);
    EXPECT_FLOAT_EQ(*TypedSample<float>(floatOut, 1, 0, 0), 0.5f);
    EXPECT_FLOAT_EQ(*TypedSample<float>(floatOut, 2, 0, 0), 1.0f);  // clipped at white
}
