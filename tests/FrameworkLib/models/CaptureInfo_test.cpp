/*
 * Checks how capture data is turned into numbers: exposure time texts into seconds, and aperture,
 * time and ISO into APEX values. Values can be set on CaptureInfo directly, followed by
 * computeApex(), or taken from a media item by readFromMediaItem(), which also fills in Bv.
 * Unknown values must stay apart from a real zero.
 */
#include "CaptureInfo.h"

#include "ImageMediaItem.h"
#include "ImageMediaItemMetadata.h"

#include <gtest/gtest.h>

#include <QUuid>

#include <cmath>

namespace {

TEST(CaptureInfo, ExposureTimeTexts)
{
    // Negative seconds mark texts that must be refused. 1/0 has no finite value, 1e40/1e-40 is too
    // large for a float, and 1e-50 would become 0 in one.
    struct Case { char const* text; float seconds; } const cases[] = {
        {"1/180 s", 1.0f / 180.0f}, {"1/125", 1.0f / 125.0f}, {"0.5", 0.5f}, {"2 s", 2.0f}, {" 30 s ", 30.0f},
        {"1/0 s", -1.0f}, {"1e40/1e-40 s", -1.0f}, {"1e-50 s", -1.0f}, {"fast", -1.0f}, {"", -1.0f}, {"-2 s", -1.0f}};
    for (auto const& c : cases)
    {
        std::optional<float> const t = CaptureInfo::parseExposureTime(QString::fromLatin1(c.text));
        if (c.seconds < 0.0f)
            EXPECT_FALSE(t) << c.text;
        else
            EXPECT_NEAR(t.value_or(-1.0f), c.seconds, 1e-7f) << c.text;
    }
}

TEST(CaptureInfo, ApexValues)
{
    // For f/8, 1/125 s and ISO 100: Av = 2 log2(8) = 6, Tv = log2(125) = 6.966, Sv =
    // log2(100/3.125) = 5, and Bv = 6 + 6.966 - 5 = 7.966.
    struct Case { float f, t, iso, av, tv, sv, bv; } const cases[] = {
        {8.0f, 1.0f / 125, 100.0f, 6.0f, 6.966f, 5.0f, 7.966f},
        {2.8f, 1.0f / 30, 3200.0f, 2.971f, 4.907f, 10.0f, -2.122f},
    };
    for (auto const& c : cases)
    {
        CaptureInfo info;
        info.fNumber = c.f, info.exposureTime = c.t, info.iso = c.iso;
        ASSERT_TRUE(info.computeApex());
        EXPECT_NEAR(info.Av, c.av, 2e-3f);
        EXPECT_NEAR(info.Tv, c.tv, 2e-3f);
        EXPECT_NEAR(info.Sv, c.sv, 2e-3f);
        EXPECT_NEAR(info.Bv, c.bv, 3e-3f);
        EXPECT_TRUE(info.isoValue());
    }
    CaptureInfo unknown;
    // ISO 0 has no logarithm, so computeApex() fails and Bv keeps its 0.
    unknown.fNumber = 8.0f, unknown.exposureTime = 0.01f, unknown.iso = 0.0f;
    EXPECT_FALSE(unknown.computeApex());
    EXPECT_EQ(unknown.Bv, 0.0f);
    EXPECT_FALSE(unknown.isoValue());
    // Bit 0 tells whether the flash fired: it is clear in 16 and set in 9 (8 + 1).
    unknown.flash = 16;
    EXPECT_FALSE(unknown.flashFired());
    unknown.flash = 9;
    EXPECT_TRUE(unknown.flashFired());
}

TEST(CaptureInfo, ReadsTheItemAndKeepsUnknownsUnknown)
{
    ImageMediaItem item(QUuid::createUuid(), 3, 1, QSize(600, 400));
    ImageMediaItemMetadata m;
    m.exposureTime = QStringLiteral("2 s");
    m.fNumber = 4.0f;
    m.iso = 200;
    m.flash = 1;
    m.cameraMake = QStringLiteral("Maker");
    item.setMetadata(m);
    CaptureInfo info;
    info.readFromMediaItem(item);
    EXPECT_EQ(info.cameraMake, QStringLiteral("Maker"));
    EXPECT_FLOAT_EQ(info.exposureTime, 2.0f);
    // A long exposure keeps its brightness: Av 4, Tv -1, Sv 6.
    EXPECT_NEAR(info.Bv, 4.0f - 1.0f - 6.0f, 2e-3f);
    // No brightness recorded: unknown, not 0.
    EXPECT_FALSE(info.brightnessValue());
    // The same 0 counts as a brightness once hasBrightness is set.
    m.brightness = 0.0f;
    m.hasBrightness = true;
    item.setMetadata(m);
    info.readFromMediaItem(item);
    ASSERT_TRUE(info.brightnessValue());
    EXPECT_EQ(*info.brightnessValue(), 0.0f);
}

}  // namespace
