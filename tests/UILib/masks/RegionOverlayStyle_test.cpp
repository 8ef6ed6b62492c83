/*
 * Checks the pens and brushes that one base colour yields, and the two static helpers that adapt
 * them when drawing. The first test builds a style from white and compares each pen and handle
 * gradient with a fixed shade. The second passes members of such a style through the helpers, one
 * rescaling dashes and one replacing the alpha of gradient stops, and checks what must stay
 * unchanged.
 */
#include "RegionOverlayStyle.h"

#include <QLinearGradient>

#include <gtest/gtest.h>

namespace {

// The brush must hold a gradient with more than index stops, since neither is checked here. A stop
// is a pair of position and colour.
QColor stopColour(const QBrush& brush, int index)
{
    return brush.gradient()->stops().at(index).second;
}

} // namespace

// White gives the three shades (204), (102) and (127) of every line and handle.
TEST(RegionOverlayStyle, WhiteMakesItsThreeShadesForEveryPenAndBrush)
{
    const RegionOverlayStyle style = RegionOverlayStyle::build(Qt::white);
    // The shades are 80, 40 and 50 % of 255: 204, 102, and 127.5 cut to 127.
    const QColor base(255, 255, 255), base80(204, 204, 204), base40(102, 102, 102), base50(127, 127, 127);
    const struct
    {
        // Refers to the pen inside style, which therefore has to outlive the table.
        const QPen& pen;
        QColor colour;
        bool dashed;
    } pens[] = {
        { style.outlinePen, base80, false },     { style.outlinePenHot, base, false },
        { style.outlineUnderPen, base40, false }, { style.outlineUnderPenHot, base50, false },
        { style.featherPen, base80, true },      { style.featherPenHot, base, true },
        { style.featherUnderPen, base40, true }, { style.featherUnderPenHot, base50, true },
    };
    for (const auto& row : pens) {
        SCOPED_TRACE(row.colour.name().toStdString());
        EXPECT_EQ(row.pen.color(), row.colour);
        EXPECT_TRUE(row.pen.isCosmetic());
        // In Qt a cosmetic pen of width 0 draws one pixel wide at whatever zoom.
        EXPECT_EQ(row.pen.widthF(), 0.0);
        EXPECT_EQ(row.pen.dashPattern(), row.dashed ? QVector<qreal>({ 10, 10 }) : QVector<qreal>());
    }
    EXPECT_EQ(style.handlePen.color(), QColor(Qt::black));
    EXPECT_EQ(style.handlePen.widthF(), 1.0);
    EXPECT_TRUE(style.handlePen.isCosmetic());
    EXPECT_EQ(style.handlePen.capStyle(), Qt::RoundCap);
    // Stops the test on a null gradient, as the following lines dereference it.
    ASSERT_NE(style.handleBrush.gradient(), nullptr);
    EXPECT_EQ(style.handleBrush.gradient()->coordinateMode(), QGradient::ObjectBoundingMode);
    const auto* linear = static_cast<const QLinearGradient*>(style.handleBrush.gradient());
    EXPECT_EQ(linear->start(), QPointF(0, 0));
    // In bounding box coordinates this runs from the top edge to the bottom edge of whatever
    // handle is filled.
    EXPECT_EQ(linear->finalStop(), QPointF(0, 1));
    EXPECT_EQ(stopColour(style.handleBrush, 0), base80);
    EXPECT_EQ(stopColour(style.handleBrush, 1), base40);
    EXPECT_EQ(stopColour(style.handleBrushHot, 0), base);
    EXPECT_EQ(stopColour(style.handleBrushHot, 1), base50);
}

// Feather dashes keep their length in image pixels: divided by the zoom,
// never shorter than one pixel; solid pens stay as they are.
TEST(RegionOverlayStyle, DashesAreScaledByTheZoomAndHandlesFadeByTheirStops)
{
    const RegionOverlayStyle style = RegionOverlayStyle::build(Qt::white);
    // Each row pairs a zoom with the dashes expected from 10, 10. At zoom 20 the division gives
    // 0.5, which is raised to 1.
    const std::pair<double, QVector<qreal>> scales[] = {
        { 1, { 10, 10 } }, { 0.5, { 20, 20 } }, { 2, { 5, 5 } }, { 20, { 1, 1 } },
    };
    for (const auto& row : scales)
        EXPECT_EQ(RegionOverlayStyle::dashScaledPen(style.featherPen, row.first).dashPattern(), row.second)
            << row.first;
    // Setting a dash pattern turns a QPen into a custom dash line, so a solid pen must not be
    // given one.
    EXPECT_EQ(RegionOverlayStyle::dashScaledPen(style.outlinePen, 2).style(), Qt::SolidLine);

    const QBrush faded = RegionOverlayStyle::gradientWithAlpha(style.handleBrushHot, 0.2);
    for (int i = 0; i < 2; ++i)
        EXPECT_NEAR(stopColour(faded, i).alphaF(), 0.2, 1e-3) << i;
    // rgb() leaves alpha out, so this compares the colour alone.
    EXPECT_EQ(stopColour(faded, 0).rgb(), QColor(255, 255, 255).rgb());
    // If the mode were lost, the 0 to 1 span would be read as a single logical unit instead of the
    // handle's height.
    EXPECT_EQ(faded.gradient()->coordinateMode(), QGradient::ObjectBoundingMode);
}
