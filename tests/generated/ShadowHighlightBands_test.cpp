/*
 * Checks that a filter run in horizontal bands gives exactly the floats of one run over the whole
 * image, with no tolerance. The tests go through runBands, which keeps the filter's own arguments
 * at their defaults and varies the band limit, the images and the family. A limit of 2^40 pixels
 * serves as the whole call, since it is far more than any image here holds.
 */
#include "ShadowHighlightBands.h"
#include "ShadowHighlightTestData.h"

#include <gtest/gtest.h>

namespace {

int runBands(int64_t maxBandPixels, ShadowHighlightImage &in, halide_buffer_t *out,
             ShadowHighlightFamily family = ShadowHighlightFamily::Parallel) {
    const ShadowHighlightArguments a;
    return ShadowHighlightBands::run(ShadowHighlightDispatcher::selected(family), maxBandPixels, in.buffer(), a.p0,
                                     a.p1, a.p2, a.p3, a.p5, a.p9, a.p6, a.p7, a.p8, a.p10, a.p11, a.p12, a.p13, out);
}

}  // namespace

TEST(ShadowHighlightBands, BandsGiveTheWholeCallsOutput) {
    // Odd origin and height so that bands neither start nor end on the
    // image's own rows; the input reaches beyond the output on every side.
    ShadowHighlightImage in(-7, -13, 61, 231, 3);
    fillTestPattern(in, 5);
    ShadowHighlightImage whole(-3, -5, 53, 211, 3), banded(-3, -5, 53, 211, 3);
    ASSERT_EQ(runBands(int64_t(1) << 40, in, whole.buffer()), 0);
    // With 53 pixels a row the limits allow 32, 70 and 100 rows, which round down to multiples of
    // 32 as 32, 64 and 96. Of the 211 rows, 6, 3 or 2 full bands cover 192 and leave 19 over.
    for (int64_t maxPixels : {int64_t(53 * 32), int64_t(53 * 70), int64_t(53 * 100)}) {
        // Wipes the previous pass's result, which would otherwise hide rows that no band wrote.
        std::fill(banded.data.begin(), banded.data.end(), -1.0f);
        ASSERT_EQ(runBands(maxPixels, in, banded.buffer()), 0);
        EXPECT_EQ(banded.data, whole.data) << maxPixels;
    }
}

TEST(ShadowHighlightBands, SerialFamilyMatchesParallelExactly) {
    ShadowHighlightImage in(0, 0, 77, 45, 4);
    fillTestPattern(in, 9);
    ShadowHighlightImage parallel(0, 0, 77, 45, 4), serial(0, 0, 77, 45, 4);
    ASSERT_EQ(runBands(int64_t(1) << 40, in, parallel.buffer(), ShadowHighlightFamily::Parallel), 0);
    ASSERT_EQ(runBands(int64_t(1) << 40, in, serial.buffer(), ShadowHighlightFamily::Serial), 0);
    EXPECT_EQ(parallel.data, serial.data);
}

TEST(ShadowHighlightBands, MisfitInputIsReportedByOneCallBeforeAnyBandIsWritten) {
    // The input lacks the output's last row: a band-wise run would write the
    // upper bands before failing.
    ShadowHighlightImage in(0, 0, 40, 199, 3);
    fillTestPattern(in);
    ShadowHighlightImage out(0, 0, 40, 200, 3);
    std::fill(out.data.begin(), out.data.end(), 7.0f);
    EXPECT_EQ(runBands(40 * 32, in, out.buffer()), halide_error_code_access_out_of_bounds);
    for (float v : out.data) ASSERT_EQ(v, 7.0f);
}

TEST(ShadowHighlightBands, BandRowsAreMultiplesOf32) {
    // 1400 rows fit the limit, and 43 * 32 = 1376. Next, 100 pixels hold no full row, so the
    // minimum of 32 applies despite the limit; last, the image's height of 70 caps the result,
    // though it is no multiple of 32.
    EXPECT_EQ(ShadowHighlightBands::bandRows(6000 * 1400, 6000, 4000), 1376);
    EXPECT_EQ(ShadowHighlightBands::bandRows(100, 6000, 4000), 32);
    EXPECT_EQ(ShadowHighlightBands::bandRows(int64_t(1) << 40, 100, 70), 70);
}

TEST(ShadowHighlightBands, ShiftingTheOriginBy32KeepsEveryValue) {
    // The pyramid grids repeat every 32 output positions.
    ShadowHighlightImage in(0, 0, 50, 45, 3), shiftedIn(32, -64, 50, 45, 3);
    fillTestPattern(in, 11);
    // Copied rather than filled again, so that the two inputs differ in their origin alone.
    shiftedIn.data = in.data;
    ShadowHighlightImage out(0, 0, 50, 45, 3), shiftedOut(32, -64, 50, 45, 3);
    ASSERT_EQ(runBands(int64_t(1) << 40, in, out.buffer()), 0);
    ASSERT_EQ(runBands(int64_t(1) << 40, shiftedIn, shiftedOut.buffer()), 0);
    EXPECT_EQ(out.data, shiftedOut.data);
}
