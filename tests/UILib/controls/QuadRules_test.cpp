// The ordering rules of the four-handle ranges, on a line and on a circle.
#include "QuadRangeRules.h"
#include "QuadWheelRules.h"

#include <gtest/gtest.h>

#include <ostream>

std::ostream& operator<<(std::ostream& out, const QuadValues& v)
{
    return out << "{" << v.leftFeather << ", " << v.left << ", " << v.right << ", " << v.rightFeather << "}";
}

namespace {

using H = QuadValues::Handle;

TEST(QuadRangeRules, RequestsKeepFeathersOutsideAndBoundsHeld)
{
    // Luminance: feathers -10..110, range 0..100.
    const QuadRangeRules rules(-10, 0, 100, 110);
    const struct
    {
        QuadValues before;
        H handle;
        double x;
        bool shift;
        QuadValues after;
        H recorded;
    } cases[] = {
        // The left end drags its feather along; past the right end the range is inverted.
        { { 10, 20, 60, 70 }, H::Left, 65, false, { 55, 65, 60, 70 }, H::Left },
        // In an inverted range the left feather may not lie below the right one.
        { { 55, 65, 60, 70 }, H::Left, 66, false, { 66, 66, 60, 70 }, H::Left },
        // Moving everything stops where the right end meets 100: all move by 20.
        { { 10, 20, 80, 90 }, H::WholeRange, 60, false, { 30, 40, 100, 110 }, H::Left },
        // Shift on the left feather mirrors its width on the right: 60 + (20 - 5).
        { { 10, 20, 60, 70 }, H::LeftFeather, 5, true, { 5, 20, 60, 75 }, H::LeftFeather },
        // A feather cannot pass its end, nor its bounds.
        { { 10, 20, 60, 70 }, H::LeftFeather, 30, false, { 20, 20, 60, 70 }, H::LeftFeather },
        { { 10, 20, 60, 70 }, H::RightFeather, 500, false, { 10, 20, 60, 110 }, H::RightFeather },
        { { 10, 20, 60, 70 }, H::Right, -40, false, { 10, 20, 0, 10 }, H::Right },
    };
    for (const auto& c : cases) {
        H handle = c.handle;
        EXPECT_EQ(rules.requestChange(c.before, handle, c.x, c.shift), c.after) << c.before << " " << c.handle;
        EXPECT_EQ(handle, c.recorded);
    }
    // The end of the drag joins the crossed feathers.
    EXPECT_EQ(QuadRangeRules::joinCrossedFeathers({ 66, 66, 60, 70 }), (QuadValues { 66, 66, 60, 66 }));
    EXPECT_EQ(QuadRangeRules::joinCrossedFeathers({ 10, 20, 60, 70 }), (QuadValues { 10, 20, 60, 70 }));
    EXPECT_EQ(rules.inverted({ 10, 20, 30, 40 }), (QuadValues { 30, 40, 10, 20 }));
    EXPECT_EQ(rules.defaults(), (QuadValues { -10, 0, 100, 110 }));
}

TEST(QuadWheelRules, ValuesWrapAndSqueezedFallOffsSpringBackWithinADrag)
{
    QuadWheelRules rules(360);
    // Left ends wrap into [0, 360), right ends into (0, 360].
    EXPECT_EQ(rules.normalized(-10, H::LeftFeather), 350);
    EXPECT_EQ(rules.normalized(360, H::Left), 0);
    EXPECT_EQ(rules.normalized(0, H::Right), 360);
    EXPECT_EQ(rules.normalized(380, H::RightFeather), 20);
    EXPECT_EQ(rules.normalizedRange({ -10, 10, 370, 380 }), (QuadValues { 350, 10, 10, 20 }));

    // The whole circle moved as a whole changes nothing.
    H handle = H::WholeRange;
    EXPECT_FALSE(rules.requestChange(rules.defaults(), handle, 40, false).has_value());
    // So does a Shift-drag of its left end, which would fold it to nothing.
    handle = H::Left;
    EXPECT_FALSE(rules.requestChange(rules.defaults(), handle, 350, true).has_value());
    // Without Shift the end moves: the circle gets a fall-off.
    handle = H::Left;
    EXPECT_TRUE(rules.requestChange(rules.defaults(), handle, 10, false).has_value());
    EXPECT_EQ(rules.inverted(rules.defaults()), rules.defaults());

    // The feather follows through 0: 10 - (350 - 340).
    handle = H::Left;
    EXPECT_EQ(*rules.requestChange({ 340, 350, 20, 30 }, handle, 10, false), (QuadValues { 0, 10, 20, 30 }));

    // One drag of the left end: squeezed to nothing at 75 (repairs a and b),
    // its 10-degree fall-off back at 20 (repair d).
    rules.startDrag({ 10, 20, 60, 70 }, H::Left, false);
    handle = H::Left;
    const QuadValues squeezed = *rules.requestChange({ 10, 20, 60, 70 }, handle, 75, false);
    EXPECT_EQ(squeezed, (QuadValues { 70, 75, 60, 70 }));
    handle = H::Left;
    EXPECT_EQ(*rules.requestChange(squeezed, handle, 20, false), (QuadValues { 10, 20, 60, 70 }));
    rules.endDrag();
    // Without the drag's memory the squeeze stays.
    handle = H::Left;
    EXPECT_EQ(*rules.requestChange(squeezed, handle, 20, false), (QuadValues { 15, 20, 60, 70 }));
}

} // namespace
