// The clickable colour swatch: which clicks count, what its paint shows where
// (probed on the code-drawn parts), and the three range gradients.
#include "ClickableColorWidget.h"
#include "HuePoints.h"
#include "LumPoints.h"
#include "SatPoints.h"
#include "StyleManager.h"
#include "UiGrab.h"
#include "UiInput.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(ClickableColorWidget, OnlyAPlainLeftClickReleasedInsideCounts)
{
    ClickableColorWidget swatch(Qt::red, nullptr);
    swatch.resize(40, 24);
    swatch.show();
    QSignalSpy clicked(&swatch, &ClickableColorWidget::clicked);
    UiInput::click(&swatch, QPoint(10, 10));
    EXPECT_EQ(clicked.count(), 1);
    UiInput::click(&swatch, QPoint(10, 10), Qt::RightButton);
    for (Qt::KeyboardModifier modifier : { Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier, Qt::MetaModifier })
        UiInput::click(&swatch, QPoint(10, 10), Qt::LeftButton, modifier);
    // Pressed inside, released outside.
    UiInput::mouse(&swatch, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
    // The swatch is 40 wide, so x = 60 lies outside it. At a release the button is already up,
    // hence NoButton for the buttons still held.
    UiInput::mouse(&swatch, QEvent::MouseButtonRelease, QPoint(60, 10), Qt::LeftButton, Qt::NoButton);
    // Still the one click from the start: the right button, the four modifiers and the release
    // outside added none.
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(swatch.sizeHint(), QSize(24, 24));
}

TEST(ClickableColorWidget, TheColourAreaSitsInsideTheMarginAndTheBrushWinsOverTheColour)
{
    ClickableColorWidget swatch(QColor(10, 200, 30), nullptr);
    swatch.resize(30, 24);
    swatch.setMargin(3);
    // Probed in widget pixels, at whatever ratio the screen has.
    const auto at = [&](int x, int y) { return UiGrab::of(swatch).colorAtLogical(QPoint(x, y)); };
    // The area runs from 3 to width - 4; outside it the window shows.
    const QColor window = at(0, 0);
    // With a margin of 3 in a 30 by 24 swatch the area covers columns 3 to 26 and rows 3 to 20.
    // The two opposite corners are probed, then the pixels diagonally just outside them.
    EXPECT_EQ(at(3, 3), QColor(10, 200, 30));
    EXPECT_EQ(at(26, 20), QColor(10, 200, 30));
    EXPECT_EQ(at(2, 2), window);
    EXPECT_EQ(at(27, 21), window);
    swatch.setSelected(true);
    // Selection shows as a background in the margin, around the colour area.
    EXPECT_EQ(at(1, 1), StyleManager::instance()->color(QStringLiteral("COLOR24")));
    // Disabled: no background, the colour stays.
    swatch.setEnabled(false);
    EXPECT_EQ(at(1, 1), window);
    EXPECT_EQ(at(5, 5), QColor(10, 200, 30));
    swatch.setBrush(QBrush(Qt::blue));
    EXPECT_EQ(at(5, 5), QColor(Qt::blue));
    swatch.setBrush(QBrush(Qt::blue, Qt::NoBrush));
    // A brush of style NoBrush counts as no brush, even though it has a colour, so the swatch
    // falls back to its own colour.
    EXPECT_EQ(at(5, 5), QColor(10, 200, 30));
}

TEST(ClickableColorWidget, RangeGradientsRunFromTheLowToTheHighEndOfTheFullRange)
{
    LumPoints lightness;
    lightness.setPoints(0.0f, 0.0f, 1.0f, 1.0f);
    QGradientStops stops = ClickableColorWidget::luminanceRangeGradient(lightness, false).stops();
    ASSERT_EQ(stops.size(), 2);
    EXPECT_EQ(stops.first().second, QColor(0, 0, 0));
    EXPECT_EQ(stops.last().second, QColor(255, 255, 255));
    stops = ClickableColorWidget::luminanceRangeGradient(lightness, true).stops();
    // The flag set to true swaps the ends, so the gradient now starts with the bright one.
    EXPECT_EQ(stops.first().second, QColor(255, 255, 255));
    // A quarter to a half: round(63.75) = 64, round(127.5) = 128.
    lightness.setPoints(0.0f, 0.25f, 0.5f, 1.0f);
    stops = ClickableColorWidget::luminanceRangeGradient(lightness, false).stops();
    // The ends come from the two inner points, 0.25 and 0.5; the outer 0 and 1 do not show in the
    // gradient.
    EXPECT_EQ(stops.first().second, QColor(64, 64, 64));
    EXPECT_EQ(stops.last().second, QColor(128, 128, 128));

    SatPoints saturation;
    saturation.setPoints(0.0f, 0.0f, 0.7f, 0.77f);
    stops = ClickableColorWidget::saturationRangeGradient(saturation, false).stops();
    // Compared as plain RGB, since two QColor objects of different colour models are unequal even
    // when they look the same.
    EXPECT_EQ(stops.first().second.rgb(), qRgb(255, 255, 255));
    // The high point of 0.7 comes out fully saturated, so the points are scaled to their range and
    // are not saturations themselves.
    EXPECT_NEAR(stops.last().second.hsvSaturationF(), 1.0, 1e-3);
    EXPECT_NEAR(stops.last().second.hsvHueF(),
                StyleManager::instance()->color(QStringLiteral("Action")).hsvHueF(), 1e-3);

    HuePoints hue;
    hue.reset();
    const QLinearGradient wheel = ClickableColorWidget::hueRangeGradient(hue, false);
    // In this mode the coordinates run from 0 to 1 across whatever is painted, so a final stop of
    // (1, 0) is the right edge at any swatch size.
    EXPECT_EQ(wheel.coordinateMode(), QGradient::ObjectBoundingMode);
    EXPECT_EQ(wheel.stops().size(), 4);
    EXPECT_EQ(wheel.finalStop(), QPointF(1, 0));
}

} // namespace
