// The brush sliders' response curves, against values worked out by hand from
// y = a / (1 - x - b) + b.
#include "BrushResponseCurve.h"

#include <QtMath>

#include <gtest/gtest.h>

TEST(BrushResponseCurve, SlidersMapThroughTheirCurves)
{
    const struct
    {
        const BrushResponseCurve& curve;
        double slider;
        int percent; // round(100 y)
    } cases[] = {
        { BrushResponseCurve::feathering(), 25, 44 }, { BrushResponseCurve::feathering(), 50, 70 },
        // 0.875 exactly: a half, rounded away from zero.
        { BrushResponseCurve::feathering(), 75, 88 }, { BrushResponseCurve::flow(), 25, 8 },
        { BrushResponseCurve::flow(), 50, 20 },       { BrushResponseCurve::flow(), 75, 43 },
        { BrushResponseCurve::size(), 0, 0 },         { BrushResponseCurve::size(), 100, 100 },
        { BrushResponseCurve::flow(), 0, 0 },         { BrushResponseCurve::flow(), 100, 100 },
        // Outside the slider: held at the ends.
        { BrushResponseCurve::feathering(), -20, 0 }, { BrushResponseCurve::feathering(), 140, 100 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(qRound(100.0f * float(c.curve.map(c.slider))), c.percent) << c.slider;
    EXPECT_NEAR(BrushResponseCurve::size().map(50), 0.2222, 1e-4);
}
