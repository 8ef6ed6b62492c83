/*
 * Checks that negatives, camera profiles, a white point and named numbers survive being stored as
 * keyed properties of a DngColorRender. Most tests set a value on one object and read it back into
 * a fresh one, so anything that matches must have come through the stored form. The rest cover
 * what a reader gets when a key is absent or when a stored profile holds a damaged map.
 */
#include "DngCameraProfile.h"
#include "DngColorRender.h"
#include "DngNegative.h"

#include <gtest/gtest.h>

#include <QDataStream>

namespace {

TEST(DngColorRender, EmptyStateHasDefaults)
{
    DngColorRender render;
    EXPECT_TRUE(render.isEmpty());
    EXPECT_EQ(render.whiteXY(), QPointF(0.3324, 0.3474));

    // Without "Nega" the negative is left as it is.
    DngNegative negative;
    negative.colorChannels = 4;
    negative.setCameraWhiteXY(0.3, 0.31);
    render.negative(negative);
    EXPECT_EQ(negative.colorChannels, 4);
    EXPECT_TRUE(negative.hasCameraWhiteXY());

    // Without "CaPr" the profile becomes a default one.
    DngCameraProfile profile;
    // Non-default values go in first, so the zero and the empty matrix below can only come from
    // cameraProfile resetting its argument.
    profile.calibrationIlluminant1 = 21;
    profile.colorMatrix1 = DngMatrix::identity(3);
    render.cameraProfile(profile);
    EXPECT_EQ(profile.calibrationIlluminant1, 0);
    EXPECT_TRUE(profile.colorMatrix1.isEmpty());
}

TEST(DngColorRender, WhitePointRoundTrip)
{
    DngColorRender render;
    render.setWhiteXY(0.3127, 0.329);
    EXPECT_FALSE(render.isEmpty());
    EXPECT_EQ(render.whiteXY(), QPointF(0.3127, 0.329));
    // Two doubles of 8 bytes each make the 16 bytes, so the coordinates keep full precision and
    // the exact comparison above holds.
    EXPECT_EQ(render.properties().value(QStringLiteral("WhXY")).toByteArray().size(), 16);
}

TEST(DngColorRender, NegativeRoundTrip)
{
    DngNegative negative;
    negative.colorChannels = 3;
    negative.colorimetricReference = 1;
    negative.cameraCalibrationSignature = "com.example.calibration";
    negative.cameraCalibration1 = DngMatrix(3, 3, {1.01, 0, 0, 0, 0.99, 0, 0, 0, 1.02});
    negative.setCameraNeutral({0.5, 1.0, 0.7});
    negative.setBaselineExposure(0.333);

    DngColorRender render;
    render.setNegative(negative);
    DngNegative back;
    render.negative(back);
    EXPECT_EQ(back.colorChannels, 3);
    EXPECT_EQ(back.colorimetricReference, 1);
    EXPECT_EQ(back.cameraCalibrationSignature, "com.example.calibration");
    EXPECT_EQ(back.cameraCalibration1.values(), negative.cameraCalibration1.values());
    EXPECT_TRUE(back.cameraCalibration2.isEmpty());
    EXPECT_EQ(back.cameraNeutral(), negative.cameraNeutral());
    // No analog balance is written as one 1.0 per channel.
    EXPECT_EQ(back.analogBalance(), DngVector({1.0, 1.0, 1.0}));
    // An invalid white point is written as (0, 0) and read back as none.
    EXPECT_FALSE(back.hasCameraWhiteXY());
    // The exposure is kept to hundredths on the way: 0.333 comes back as 0.33, so comparing with
    // the input would fail.
    EXPECT_DOUBLE_EQ(back.baselineExposure(), 0.33);
}

TEST(DngColorRender, ProfileRoundTrip)
{
    DngCameraProfile profile;
    profile.calibrationSignature = "sig";
    profile.calibrationIlluminant1 = 17;
    profile.calibrationIlluminant2 = 21;
    // All nine entries differ, so a swap of rows and columns or a shifted entry would show up in
    // the comparison.
    profile.colorMatrix1 = DngMatrix(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 10});
    profile.colorMatrix2 = DngMatrix(3, 3, {2, 0, 0, 0, 2, 0, 0, 0, 2});
    profile.forwardMatrix1 = DngMatrix(3, 3, {0.5, 0, 0, 0, 0.5, 0, 0, 0, 0.5});
    // A matrix that is not square shows that rows and columns are stored separately and in the
    // right order; 3 by 4 must not come back as 4 by 3.
    profile.reductionMatrix2 = DngMatrix(3, 4, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0});

    DngColorRender render;
    render.setCameraProfile(profile);
    DngCameraProfile back;
    render.cameraProfile(back);
    EXPECT_EQ(back.calibrationSignature, "sig");
    EXPECT_EQ(back.calibrationIlluminant1, 17);
    EXPECT_EQ(back.calibrationIlluminant2, 21);
    EXPECT_EQ(back.colorMatrix1.values(), profile.colorMatrix1.values());
    EXPECT_EQ(back.colorMatrix2.values(), profile.colorMatrix2.values());
    EXPECT_EQ(back.forwardMatrix1.values(), profile.forwardMatrix1.values());
    EXPECT_TRUE(back.forwardMatrix2.isEmpty());
    EXPECT_TRUE(back.reductionMatrix1.isEmpty());
    EXPECT_EQ(back.reductionMatrix2.rows(), 3);
    EXPECT_EQ(back.reductionMatrix2.columns(), 4);
}

TEST(DngColorRender, ProfileMapsCurveAndOffsetRoundTrip)
{
    DngCameraProfile profile;
    profile.hueSatMap1.setDivisions(6, 3, 2);
    // With 6 x 3 x 2 divisions the map has 36 entries, and (5, 2, 1) is the highest index in each
    // direction. Reading it back correctly shows that the table is complete to its far corner.
    profile.hueSatMap1.setDelta(5, 2, 1, {12.5f, 0.75f, 1.25f});
    profile.hueSatMapEncoding = DngHueSatMap::Srgb;
    profile.lookTable.setDivisions(4, 2, 1);
    profile.lookTable.setDelta(1, 1, 0, {-3.0f, 1.5f, 0.5f});
    profile.toneCurve = {{0.0, 0.0}, {0.5, 0.6}, {1.0, 1.0}};
    // This is a plain field, so the rounding to 0.33 checked below happens while the profile is
    // stored or read.
    profile.baselineExposureOffset = 0.333;

    DngColorRender render;
    render.setCameraProfile(profile);
    DngCameraProfile back;
    render.cameraProfile(back);
    ASSERT_TRUE(back.hueSatMap1.isValid());
    EXPECT_EQ(back.hueSatMap1.hueDivisions(), 6);
    EXPECT_EQ(back.hueSatMap1.valDivisions(), 2);
    EXPECT_FLOAT_EQ(back.hueSatMap1.delta(5, 2, 1).hueShift, 12.5f);
    EXPECT_FLOAT_EQ(back.hueSatMap1.delta(5, 2, 1).valScale, 1.25f);
    EXPECT_FALSE(back.hueSatMap2.isValid());
    EXPECT_EQ(back.hueSatMapEncoding, int(DngHueSatMap::Srgb));
    EXPECT_FLOAT_EQ(back.lookTable.delta(1, 1, 0).satScale, 1.5f);
    EXPECT_EQ(back.toneCurve, profile.toneCurve);
    EXPECT_DOUBLE_EQ(back.baselineExposureOffset, 0.33);
}

// A stored profile form with the given hue/saturation map form in place of
// the first map.
QByteArray ProfileFormWithMap(const QByteArray& map)
{
    QByteArray empty;
    QDataStream emptyOut(&empty, QIODevice::WriteOnly);
    emptyOut << qint32(0) << qint32(0);
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    QByteArray text;
    QDataStream textOut(&text, QIODevice::WriteOnly);
    // The text is a count of 1 and one zero byte, 5 bytes in all, or 9 in the outer stream with
    // the length in front.
    textOut << qint32(1) << quint8(0);
    out << text << qint32(17) << qint32(21);
    // Each of the six blocks holds two zero counts, giving 8 bytes of content and no values.
    for (int i = 0; i < 6; ++i)
        out << empty;
    out << qint32(0) << map << QByteArray() << qint32(0) << QByteArray() << QByteArray() << QByteArray();
    return bytes;
}

TEST(DngColorRender, DamagedOrOversizedMapsReadAsAbsent)
{
    // Writes the three division counts, then three doubles per entry. The entry count is
    // independent of the divisions, so a header can promise more data than follows.
    auto mapForm = [](qint32 hue, qint32 sat, qint32 val, int entries) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << hue << sat << val;
        for (int i = 0; i < entries * 3; ++i)
            out << 1.0;
        return bytes;
    };
    struct Case
    {
        const char* what;
        QByteArray map;
    };
    Case const cases[] = {
        {"huge divisions", mapForm(100000, 100000, 100000, 0)},
        {"negative divisions", mapForm(-4, 2, 1, 0)},
        {"entries missing", mapForm(90, 30, 1, 10)},
    };
    for (Case const& c : cases)
    {
        // The damaged profile comes in through a stored state, as from a cache file.
        QMap<QString, QVariant> properties;
        properties.insert(QStringLiteral("CaPr"), ProfileFormWithMap(c.map));
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << DngColorRender::kVersion << properties << false << false;
        DngColorRender back;
        back.deserialize(std::vector<char>(bytes.constData(), bytes.constData() + bytes.size()));
        DngCameraProfile profile;
        back.cameraProfile(profile);
        EXPECT_FALSE(profile.hueSatMap1.isValid()) << c.what;
        // The illuminant still reads as 17, so a bad map is dropped alone and does not discard the
        // rest of the profile.
        EXPECT_EQ(profile.calibrationIlluminant1, 17) << c.what;
    }
}

// The named setters and the generic getters share one property map, so changing a key on one side
// only would break these checks.
TEST(DngColorRender, NamedValuesUseTheirKeys)
{
    DngColorRender render;
    render.setBaselineBlack(0.005);
    render.setNeutralSaturation(-12.0);
    render.setIso(800);
    EXPECT_DOUBLE_EQ(render.doubleValue(QStringLiteral("BBlk")), 0.005);
    EXPECT_DOUBLE_EQ(render.doubleValue(QStringLiteral("NSat")), -12.0);
    EXPECT_EQ(render.intValue(QStringLiteral("ISO")), 800);
    // This value was not set, so the getter falls back to zero.
    EXPECT_DOUBLE_EQ(render.kelvinTintAdjust(), 0.0);
    EXPECT_EQ(render.iso(), 800);
}

} // namespace
