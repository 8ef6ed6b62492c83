/*
 * Builds black level records by hand and checks the largest black level derived from them, and
 * that records which contradict themselves are refused. badFormatCode() turns the exception thrown
 * by validate() into a number the tests can compare.
 */
#include "DngException.h"
#include "DngLinearizationInfo.h"

#include <gtest/gtest.h>

namespace {

// Returns 0 when validate() throws nothing; exceptions of other types pass through and fail the
// test.
int badFormatCode(const DngLinearizationInfo& info, uint32_t plane = 0)
{
    try {
        info.validate(plane);
    } catch (const DngException& e) {
        return e.code();
    }
    return 0;
}

} // namespace

TEST(DngLinearizationInfo, MaxBlackLevelAddsTheLargestDeltas)
{
    DngLinearizationInfo info;
    info.activeArea = DngRect(0, 0, 2, 3);
    info.blackLevelRepeatRows = 2;
    info.blackLevelRepeatCols = 2;
    info.blackLevel[0][0][0] = 100;
    info.blackLevel[0][1][0] = 104;
    info.blackLevel[1][0][0] = 98;
    info.blackLevel[1][1][0] = 101;
    EXPECT_DOUBLE_EQ(info.MaxBlackLevel(0), 104.0);
    // One delta per column of the 2 x 3 area, then one per row. The largest row delta is negative
    // and still counts: 104 + 2.5 - 2 = 104.5.
    info.blackDeltaH = {-1.0, 2.5, 0.5};
    info.blackDeltaV = {-3.0, -2.0};
    EXPECT_DOUBLE_EQ(info.MaxBlackLevel(0), 104.0 + 2.5 - 2.0);
    // Indices wrap at the repeat size.
    EXPECT_DOUBLE_EQ(info.blackLevelAt(3, 2, 0), 98.0);
    EXPECT_EQ(badFormatCode(info), 0);
}

TEST(DngLinearizationInfo, InconsistentRecordsAreBadFormat)
{
    DngLinearizationInfo good;
    good.activeArea = DngRect(0, 0, 4, 6);
    ASSERT_EQ(badFormatCode(good), 0);

    DngLinearizationInfo deltaH = good;
    deltaH.blackDeltaH.assign(5, 0.0);  // one per column: 6 needed
    DngLinearizationInfo deltaV = good;
    deltaV.blackDeltaV.assign(5, 0.0);
    DngLinearizationInfo repeat = good;
    repeat.blackLevelRepeatRows = 9;
    DngLinearizationInfo noArea = good;
    noArea.activeArea = DngRect();
    for (const DngLinearizationInfo* info : {&deltaH, &deltaV, &repeat, &noArea})
        EXPECT_EQ(badFormatCode(*info), DngException::kBadFormat);
    EXPECT_EQ(badFormatCode(good, 4), DngException::kBadFormat);
}
