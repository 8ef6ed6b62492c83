// A setting's relative white balance re-expressed against another image's
// camera white. Expected sliders worked out by hand from Robertson's
// isotemperature table and the slider model: the D65 white (0.312727,
// 0.329023) is 6502.08 K, tint 9.77; D50 (0.345669, 0.358496) 5001.82 K,
// tint 9.60; illuminant A (0.447573, 0.407440) 2855.63 K, tint 0.00.
#include "SettingWhiteBalance.h"

#include "FourCharCode.h"
#include "MediaParams.h"

#include <QPointF>

#include <gtest/gtest.h>

#include <string>

namespace {

const int kTemperature = fourCharCode("CFte");
const int kTint = fourCharCode("CFti");
const QPointF kD65(0.312727, 0.329023);
const QPointF kD50(0.345669, 0.358496);
const QPointF kIlluminantA(0.447573, 0.407440);

MediaParams settingWith(double temperature, double tint)
{
    MediaParams setting;
    setting.setValue(kTemperature, temperature);
    setting.setValue(kTint, tint);
    setting.setValue(fourCharCode("CFbx"), kD65.x());
    setting.setValue(fourCharCode("CFby"), kD65.y());
    return setting;
}

struct Landing
{
    const char* name;
    double temperature, tint;
    QPointF cameraWhite;
    double landedTemperature, landedTint;
};

class SettingWhiteBalanceLanding : public ::testing::TestWithParam<Landing>
{
};

// +25/+10 on a D65 shot is 10401.6 K, tint 23.79; -40/-20 is 3421.4 K,
// tint -22.19; 0/+10 is 6502.08 K, tint 23.79: each camera white reaches
// them with its own sliders.
TEST_P(SettingWhiteBalanceLanding, TheSameKelvinAndTintLandOnEachCameraWhite)
{
    const Landing c = GetParam();
    MediaParams setting = settingWith(c.temperature, c.tint);
    SettingWhiteBalance::landOnCameraWhite(setting, kD65, c.cameraWhite);
    EXPECT_NEAR(setting.value(kTemperature, 0).toDouble(), c.landedTemperature, 0.02);
    EXPECT_NEAR(setting.value(kTint, 0).toDouble(), c.landedTint, 0.02);
}

INSTANTIATE_TEST_SUITE_P(
    Whites, SettingWhiteBalanceLanding,
    ::testing::Values(Landing{ "warmOnD65", 25, 10, kD65, 25, 10 }, Landing{ "warmOnD50", 25, 10, kD50, 36.535, 10.109 },
                      Landing{ "warmOnA", 25, 10, kIlluminantA, 57.718, 15.862 },
                      Landing{ "coolOnD50", -40, -20, kD50, -30.776, -19.915 },
                      Landing{ "coolOnA", -40, -20, kIlluminantA, 12.863, -14.789 },
                      // A tint alone moves both: 6502.08 K needs its own slider on A.
                      Landing{ "tintOnlyOnA", 0, 10, kIlluminantA, 43.624, 15.862 }),
    [](const ::testing::TestParamInfo<Landing>& info) { return std::string(info.param.name); });

TEST(SettingWhiteBalance, LayersAtZeroStayAndOthersLandEachOnTheirOwn)
{
    MediaParams setting = settingWith(0.0, 0.0);
    setting.appendLayer();
    setting.setValue(kTemperature, 25.0);
    setting.setValue(kTint, 10.0);
    EXPECT_TRUE(SettingWhiteBalance::hasRelativeWhiteBalance(setting));
    SettingWhiteBalance::landOnCameraWhite(setting, kD65, kD50);
    EXPECT_EQ(setting.value(kTemperature, 0).toDouble(), 0.0);
    EXPECT_EQ(setting.value(kTint, 0).toDouble(), 0.0);
    EXPECT_NEAR(setting.value(kTemperature, 1).toDouble(), 36.535, 0.02);
    EXPECT_NEAR(setting.value(kTint, 1).toDouble(), 10.109, 0.02);

    EXPECT_FALSE(SettingWhiteBalance::hasRelativeWhiteBalance(settingWith(0.0, 0.0)));
}

// Only a stored white counts: the registered default (0.3457, 0.3585) of an
// edit that never had one is no shot's white, and neither is a zero.
TEST(SettingWhiteBalance, ASettingWithoutAStoredWhiteCarriesNone)
{
    QPointF white;
    EXPECT_TRUE(SettingWhiteBalance::settingWhitePoint(settingWith(25, 10), white));
    EXPECT_DOUBLE_EQ(white.x(), kD65.x());
    EXPECT_DOUBLE_EQ(white.y(), kD65.y());

    MediaParams none;
    none.setValue(kTemperature, 25.0);
    EXPECT_FALSE(SettingWhiteBalance::settingWhitePoint(none, white));
    MediaParams zero = settingWith(25, 10);
    zero.setValue(fourCharCode("CFbx"), 0.0);
    EXPECT_FALSE(SettingWhiteBalance::settingWhitePoint(zero, white));
    MediaParams text = settingWith(25, 10);
    text.setValue(fourCharCode("CFby"), QStringLiteral("white"));
    EXPECT_FALSE(SettingWhiteBalance::settingWhitePoint(text, white));
}

} // namespace
