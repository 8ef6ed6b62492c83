// The selection overlay options: they show and set the polygon control's
// colour, opacity and interior outline, and the control keeps them.
#include "PolygonTools.h"
#include "StyleManager.h"

#include "IntSliderControl.h"
#include "PicklistWidget.h"
#include "PolygonPreviewControl.h"

#include <QCheckBox>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

// Both hooks clear the same settings group, because the control keeps its options there beyond its
// own lifetime. Without the first removal the defaults test could read an earlier run's values;
// without the second these values would stay behind.
class PolygonToolsTest : public ::testing::Test
{
protected:
    void SetUp() override { QSettings().remove(QStringLiteral("PolygonPreviewControl")); }
    void TearDown() override { QSettings().remove(QStringLiteral("PolygonPreviewControl")); }
};

TEST_F(PolygonToolsTest, AGreyOverlayOpensInBlackAndWhiteAndColourComesFromTheHueSlider)
{
    PolygonPreviewControl control;
    control.setOverlayColor(QColor::fromHsvF(0, 0, 0.4));
    PolygonTools tools(&control);
    tools.loadOptions();
    EXPECT_TRUE(tools.colorOptionPicklist()->currentData().toBool());
    // The panel is not shown here, so visibility is asked relative to its content widget.
    EXPECT_TRUE(tools.greyscaleSlider()->isVisibleTo(tools.content()));
    EXPECT_FALSE(tools.hueSlider()->isVisibleTo(tools.content()));
    // The grey's HSV value of 0.4 is shown as a percentage, 40.
    EXPECT_EQ(tools.greyscaleSlider()->sliderValue(), 40);

    tools.hueSlider()->showValue(120);
    // The picklist entries carry a bool: true is black and white, false is colour. Switching to
    // false brings in hue 120 at full saturation and value, which is pure green.
    tools.colorOptionPicklist()->editCurrentIndex(tools.colorOptionPicklist()->findData(false));
    EXPECT_EQ(control.overlayColor().rgb(), qRgb(0, 255, 0));
    EXPECT_TRUE(tools.hueSlider()->isVisibleTo(tools.content()));
}

TEST_F(PolygonToolsTest, OpacityAndOutlineReachTheControlAndOutliveIt)
{
    {
        // Nothing stored: 30 % of the style's action hue at full strength.
        PolygonPreviewControl fresh;
        EXPECT_DOUBLE_EQ(fresh.overlayOpacity(), 0.3);
        const QColor action = StyleManager::instance() ? StyleManager::instance()->color(QStringLiteral("Action"))
                                                       : QColor(0x98, 0xdc, 0xfb);
        // QColor equality also compares the colour spec, so the default has to be held as HSV, not
        // merely look the same.
        EXPECT_EQ(fresh.overlayColor(), QColor::fromHsvF(action.hsvHueF(), 1, 1, 1));
    }
    {
        PolygonPreviewControl control;
        PolygonTools tools(&control);
        tools.loadOptions();
        tools.opacitySlider()->setValueQuietly(75);
        EXPECT_DOUBLE_EQ(control.overlayOpacity(), 0.75);
        // Replaces the 75 just checked, so the last value set, 0.4, is the one expected after
        // reloading.
        tools.opacitySlider()->setValueQuietly(40);
        tools.interiorOutlineCheckBox()->click();
        EXPECT_TRUE(control.interiorOutline());
        tools.hueSlider()->setValueQuietly(240);
    }
    // The first control and its panel were destroyed with the block above, so these values can
    // only come from the settings.
    PolygonPreviewControl again;
    EXPECT_DOUBLE_EQ(again.overlayOpacity(), 0.4);
    EXPECT_TRUE(again.interiorOutline());
    EXPECT_EQ(again.overlayColor().rgb(), qRgb(0, 0, 255));
}

} // namespace
