// Colour ranges from eyedropper picks, against the values worked out by hand
// from the range rules (hue differences taken the shorter way round).
#include "LCHPickerCoordinator.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

void expectRange(const LCHPickerCoordinator::Range& got, const LCHPickerCoordinator::Range& want, const char* what)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(got[i], want[i], 0.05) << what << " point " << i;
}

} // namespace

TEST(LCHPickerCoordinator, RangesAroundThePicks)
{
    using C = LCHPickerCoordinator;
    const struct
    {
        const char* what;
        C::Range (*derive)(const QList<double>&);
        QList<double> picks;
        C::Range range;
    } cases[] = {
        { "L 0.5", &C::luminanceRange, { 0.5 }, { 41, 46, 54, 59 } },
        { "L 0.02", &C::luminanceRange, { 0.02 }, { -5, 0, 6, 11 } },
        { "S 1.0", &C::saturationRange, { 1.0 }, { 62.5, 66, 70, 73.5 } },
        { "L 0.4 0.6", &C::luminanceRange, { 0.4, 0.6 }, { 34.5, 39.5, 60.5, 65.5 } },
        { "L 0.1 0.9 0.95", &C::luminanceRange, { 0.1, 0.9, 0.95 }, { 29.5, 34.5, 95.5, 100.5 } },
        { "H 0", &C::hueRange, { 0.0 }, { 337.2, 348, 12, 22.8 } },
        { "H 350 20", &C::hueRange, { 350 / 360.0, 20 / 360.0 }, { 337.2, 348, 22, 32.8 } },
        // Across 0 deg: the 340 deg pick lies 25.2 deg from the mean 5.2 deg
        // the short way, so it stays inside the range.
        { "H 340 15 20", &C::hueRange, { 340 / 360.0, 15 / 360.0, 20 / 360.0 }, { 327.2, 338, 32.4, 43.2 } },
    };
    for (const auto& c : cases)
        expectRange(c.derive(c.picks), c.range, c.what);
}

TEST(LCHPickerCoordinator, PicksEmitTheTargetOrWithAltAllThatAreKnown)
{
    LCHPickerCoordinator coordinator({});
    QSignalSpy lum(&coordinator, &LCHPickerCoordinator::luminanceRangeSelected);
    QSignalSpy sat(&coordinator, &LCHPickerCoordinator::saturationRangeSelected);
    QSignalSpy hue(&coordinator, &LCHPickerCoordinator::hueRangeSelected);
    // Nothing known: nothing taken.
    EXPECT_FALSE(coordinator.addPick(-1, -1, -1, Qt::NoModifier));
    // A grey spot with Alt: luminance and saturation, no hue.
    EXPECT_TRUE(coordinator.addPick(0.5, 0.0, -1, Qt::AltModifier));
    EXPECT_EQ(lum.count(), 1);
    EXPECT_EQ(sat.count(), 1);
    EXPECT_EQ(hue.count(), 0);
    EXPECT_DOUBLE_EQ(lum.at(0).at(1).toDouble(), 46);
    // A chroma above 1 is not a value.
    coordinator.clearSamples();
    EXPECT_TRUE(coordinator.addPick(0.4, 1.5, 0.1, Qt::AltModifier));
    EXPECT_EQ(sat.count(), 1);
    EXPECT_EQ(hue.count(), 1);
}
