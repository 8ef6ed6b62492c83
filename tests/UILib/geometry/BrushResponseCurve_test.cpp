/*
 * Checks the curves that turn brush slider positions into size, feather and opacity, first on the
 * unit range and then in slider units. Each forward value is also taken back through the inverse.
 */
#include "BrushResponseCurve.h"

#include <cmath>

#include <gtest/gtest.h>

TEST(BrushResponseCurve, CurvesRunFromZeroToOneThroughTheirMiddles)
{
    const struct {
        const BrushResponseCurve* curve;
        // The size curve's middle is 0.56 / 0.9 - 0.4 = 0.2222.
        double middle;
    } cases[] = {{&BrushResponseCurve::sizeCurve(), 0.56 / 0.9 - 0.4},
                 {&BrushResponseCurve::featherCurve(), 0.7},
                 {&BrushResponseCurve::opacityCurve(), 0.2}};
    for (const auto& c : cases) {
        EXPECT_NEAR(c.curve->forward(0), 0, 1e-12);
        EXPECT_NEAR(c.curve->forward(1), 1, 1e-12);
        EXPECT_NEAR(c.curve->forward(0.5), c.middle, 1e-9);
        for (double t : {0.1, 0.35, 0.5, 0.8})
            EXPECT_NEAR(c.curve->inverse(c.curve->forward(t)), t, 1e-9);
    }
}

TEST(BrushResponseCurve, SliderValues)
{
    // A 1000 x 800 scene: R = 128.06..., diameters from 0.01 R to 0.99 R.
    const QSizeF scene(1000, 800);
    const double r = std::hypot(1000.0, 800.0) / 10;
    const double size = BrushResponseCurve::sizeFromSlider(50, scene);
    // With r = 128.06, the middle slider gives 0.2222 * 0.98 * 128.06 + 1.28 = 29.17.
    EXPECT_NEAR(size, (0.56 / 0.9 - 0.4) * 0.98 * r + 0.01 * r, 1e-9);
    EXPECT_NEAR(size, 29.17, 0.01);
    EXPECT_NEAR(BrushResponseCurve::sliderFromSize(size, scene), 50, 1e-9);
    // Sizes outside the range stop at the slider's ends, and a NaN gives 0.
    EXPECT_EQ(BrushResponseCurve::sliderFromSize(0.001, scene), 0);
    EXPECT_EQ(BrushResponseCurve::sliderFromSize(1e9, scene), 100);
    EXPECT_EQ(BrushResponseCurve::sliderFromSize(std::nan(""), scene), 0);
    // An empty scene gives the same size as the 1000 x 800 one.
    EXPECT_DOUBLE_EQ(BrushResponseCurve::sizeFromSlider(50, QSizeF()), size);
    EXPECT_EQ(BrushResponseCurve::featherFromSlider(50), 70);
    EXPECT_EQ(BrushResponseCurve::sliderFromFeather(70), 50);
    EXPECT_EQ(BrushResponseCurve::opacityFromSlider(50), 20);
    EXPECT_EQ(BrushResponseCurve::sliderFromOpacity(20), 50);
    EXPECT_EQ(BrushResponseCurve::opacityFromSlider(100), 100);
    EXPECT_EQ(BrushResponseCurve::opacityFromSlider(0), 0);
}
