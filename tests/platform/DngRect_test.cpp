/*
 * Checks the width and height of rectangles, and that extents too large for an int throw instead
 * of wrapping round. The failing cases run through failureText(), which hands back the exception's
 * text.
 */
#include "DngException.h"
#include "DngRect.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// Takes a plain function pointer, so the lambdas passed in cannot capture. A call that throws
// nothing yields an empty text, which then fails the comparison.
std::string failureText(void (*f)())
{
    try {
        f();
    } catch (const DngException& e) {
        EXPECT_EQ(e.code(), DngException::kUnknown);
        return e.what();
    }
    return std::string();
}

} // namespace

TEST(DngRect, ExtentsAndOverflow)
{
    // The order is top, left, bottom, right: 110 - 10 = 100 wide, 220 - 20 = 200 high.
    const DngRect rect(20, 10, 220, 110);
    EXPECT_EQ(rect.W(), 100u);
    EXPECT_EQ(rect.H(), 200u);
    EXPECT_EQ(DngRect(5, 5, 1, 1).W(), 0u);  // inverted: empty
    EXPECT_TRUE(DngRect(5, 5, 1, 1).IsEmpty());

    EXPECT_EQ(failureText([] { DngRect(0, INT_MIN, 1, INT_MAX); }), "Overflow in dng_rect constructor");
    EXPECT_EQ(failureText([] { DngRect(INT_MIN, 0, INT_MAX, 1); }), "Overflow in dng_rect constructor");

    // Edges set one by one escape the constructor's check; the extents do not.
    EXPECT_EQ(failureText([] {
                  DngRect wide;
                  wide.l = INT_MIN;
                  wide.r = INT_MAX;
                  wide.b = 1;
                  wide.W();
              }),
              "Overflow computing rectangle width");
    EXPECT_EQ(failureText([] {
                  DngRect tall;
                  tall.t = INT_MIN;
                  tall.b = INT_MAX;
                  tall.r = 1;
                  tall.H();
              }),
              "Overflow computing rectangle height");
}
