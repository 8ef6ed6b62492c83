// The slider controls' value and position mappings, worked out by hand.
#include "DoubleSliderControl.h"
#include "IntSliderControl.h"
#include "ClickableLabel.h"
#include "CustomSlider.h"
#include "Slider.h"
#include "SliderMapping.h"
#include "UiInput.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QSlider>

#include <climits>
#include <cmath>
#include <limits>

namespace {

struct MappingCase
{
    const char* name;
    SliderMapping mapping;
    double value;
    int position;
    // The position's value (the value itself unless it was clamped).
    double back;
};

TEST(SliderMapping, ValuesAndPositionsMapBothWays)
{
    const MappingCase cases[] = {
        // 0.1..10 with 2 decimals: positions 10..1000, pivot 1 at the middle.
        {"pivoted decimal", {0.1, 10.0, 10.0, 1000.0, 0.5, 1.0}, 1.0, 505, 1.0},
        {"pivoted decimal, upper half", {0.1, 10.0, 10.0, 1000.0, 0.5, 1.0}, 10.0, 1000, 10.0},
        {"pivoted decimal, lower quarter", {0.1, 10.0, 10.0, 1000.0, 0.5, 1.0}, 0.55, 257, 0.1 + 0.9 * 247.0 / 495.0},
        // A colour temperature: 7500 at the middle of 2000..50000.
        {"pivoted integer", {2000, 50000, 2000, 50000, 0.5, 7500}, 7500, 26000, 7500},
        {"linear", {-100, 100, -100, 100, 0.0, 0.0}, 25, 25, 25},
        {"linear, clamped", {-100, 100, -100, 100, 0.0, 0.0}, 500, 100, 100},
        // 1..1.5 with 2 decimals, 1.1 at 80 % of the travel.
        {"pivot at 80 %", {1.0, 1.5, 100, 150, 0.8, 1.1}, 1.1, 140, 1.1},
        // Values whose arithmetic falls a hair short of their own position
        // still sit there: a drag from the handle starts at the value.
        {"linear, below the middle", {-100, 100, -100, 100, 0.0, 0.0}, -45, -45, -45},
        {"exposure", {-5.0, 5.0, -500, 500, 0.0, 0.0}, 3.94, 394, 3.94},
        {"between positions", {-100, 100, -100, 100, 0.0, 0.0}, -44.5, -44, -44},
    };
    for (const MappingCase& c : cases) {
        EXPECT_EQ(c.mapping.positionForValue(c.value), c.position) << c.name;
        EXPECT_NEAR(c.mapping.valueForPosition(c.position), c.back, 1e-9) << c.name;
    }
}

TEST(SliderMapping, NaNAndDegenerateRangesGiveFiniteAnswers)
{
    const SliderMapping linear{10, 20, 10, 20, 0.0, 0.0};
    // NaN counts as 0, which the range clamps to its minimum.
    EXPECT_EQ(linear.positionForValue(std::numeric_limits<double>::quiet_NaN()), 10);

    const SliderMapping flat{5, 5, 0, 100, 0.0, 0.0};
    EXPECT_EQ(flat.positionForValue(5), 0);
    EXPECT_EQ(flat.valueForPosition(50), 5);

    // Pivots at either end of the travel leave one piece empty.
    for (const SliderMapping& pivot : {SliderMapping{0, 10, 0, 100, 1.0, 5.0}, SliderMapping{0, 10, 0, 100, 1e-9, 0.0},
                                       SliderMapping{0, 10, 0, 0, 0.5, 5.0}}) {
        for (int position : {0, 50, 100}) {
            const double value = pivot.valueForPosition(position);
            EXPECT_TRUE(std::isfinite(value)) << position;
            EXPECT_GE(value, 0.0);
            EXPECT_LE(value, 10.0);
        }
        for (double value : {0.0, 3.0, 10.0}) {
            const int position = pivot.positionForValue(value);
            EXPECT_GE(position, 0);
            EXPECT_LE(position, 100);
        }
    }
}

TEST(SliderControlDescription, TheFormsBuildTheirSliderRanges)
{
    IntSliderControl linear(0, "Contrast", "", -100, 100, -1);
    EXPECT_EQ(linear.slider()->minimum(), -100);
    EXPECT_EQ(linear.slider()->maximum(), 100);
    EXPECT_EQ(linear.minimum(), -100);

    // Label above the slider; 2 decimals: positions 1..200.
    DoubleSliderControl above(0, "Amount", "", 0, 2, 0.01, 2, 0.01);
    above.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(above.slider()->minimum(), 1);
    EXPECT_EQ(above.slider()->maximum(), 200);
    EXPECT_LT(above.label()->geometry().bottom(), above.slider()->geometry().top() + 1);

    DoubleSliderControl pivoted(0, "Gamma", "", -1, 2, 1.0, 1.5, 0.8, 1.1, 0.1);
    EXPECT_EQ(pivoted.positionForValue(1.1), 140);

    // Out-of-range pivots: a fraction above 1 is linear, a value outside the
    // range becomes the minimum.
    DoubleSliderControl odd(0, "Odd", "", -1, 2, 0.0, 10.0, 1.5, 20.0, 0.1);
    EXPECT_EQ(odd.positionForValue(5.0), 500);
    odd.setPivot(0.5, 20.0);
    EXPECT_EQ(odd.positionForValue(0.0), 0);
    EXPECT_EQ(odd.positionForValue(5.0), 750);

    // A long decimal range keeps its positions within a million.
    DoubleSliderControl huge(0, "Huge", "", -1, 4, 0.0, 1e7, 1.0);
    EXPECT_LE(huge.slider()->maximum() - huge.slider()->minimum(), 1000000);
    EXPECT_EQ(huge.positionForValue(1e7), huge.slider()->maximum());
}

TEST(Slider, ADoubleClickIsReportedAndLeavesTheHandleWhereItWas)
{
    Slider slider;
    slider.setOrientation(Qt::Horizontal);
    slider.setRange(0, 100);
    slider.setValue(50);
    slider.resize(200, 20);
    slider.show();
    QSignalSpy doubled(&slider, &Slider::doubleClicked);
    UiInput::mouse(&slider, QEvent::MouseButtonDblClick, QPoint(2, 10), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(doubled.count(), 1);
    EXPECT_EQ(slider.value(), 50);
}

} // namespace
