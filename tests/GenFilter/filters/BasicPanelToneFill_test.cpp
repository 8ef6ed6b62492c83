/*
 * Checks how slider values and camera defaults become tone parameters, then how those parameters
 * reach the GPU record and the soft clip. A small fixture holds the edit settings, the stage, the
 * render data and empty statistics. Tests set sliders by four-character key, call run, and read
 * the result from the stage's tone member. The fixture runs either the single-pass fill or the
 * split fill, which reads some sliders under different keys. Settings stay in place between runs,
 * so a second run shows the effect of the one value changed since.
 */
#include "BasicPanelToneFill.h"

#include "BasicPanelGpuArguments.h"
#include "BasicPanelKernels.h"
#include "BasicPanelStage.h"
#include "DngColorRender.h"
#include "GlobalStatistics.h"

#include "CreativeTestImages.h"

#include "FourCharCode.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

struct Fill
{
    explicit Fill(bool split_ = false) : split(split_) {}

    void run(bool raw = false)
    {
        if (split)
            FillSplitToneParameters(stage, setup.edit, render, statistics, stage.tone, raw);
        else
            FillToneParameters(stage, setup.edit, render, statistics, stage.tone, raw);
    }
    // The array reference admits only literals of four characters plus the terminator, so a key of
    // another length does not compile.
    void set(char const (&key)[5], QVariant const& value) { setup.edit.setValue(fourCharCode(key), value); }

    bool split;
    creativetest::RenderSetup setup;
    BasicPanelStage stage{nullptr, 0};
    DngColorRender render;
    QVector<GlobalStatistics> statistics;
};

// The comparison is exact, because a neutral gain must leave a multiplied value unchanged to the
// last bit. An empty curve also returns true.
bool AllOnes(std::vector<float> const& curve)
{
    for (float v : curve)
        if (v != 1.0f)
            return false;
    return true;
}

TEST(BasicPanelToneFill, NeutralSlidersLeaveTheGainCurvesAtOne)
{
    for (bool split : {false, true})
    {
        Fill f(split);
        f.run();
        EXPECT_TRUE(AllOnes(f.stage.tone.firstGainTable));
        EXPECT_TRUE(AllOnes(f.stage.tone.secondGainTable));
        // The identity colour matrix has no row sum above 1: no headroom.
        EXPECT_EQ(f.stage.tone.whiteLevel, 1.0f);
        EXPECT_EQ(f.stage.tone.knee, 0.6f);
        EXPECT_FALSE(f.stage.tone.whitesBlacksActive);
        EXPECT_EQ(f.stage.toneAnalysis[5], 0.6f);
    }
}

// Shadows, highlights and contrast give 100 + 100 + 50 = 250 of the 310, which leaves 60 for the
// two stops of negative exposure. Contrast is then scaled by 150 / 310, from -50 to about -24.2.
TEST(BasicPanelToneFill, LimitRuleScalesThePushUp)
{
    // E = -2, S = 100, H = -100, Cn = -50: push up 310 > 150.
    Fill f;
    f.set("CFex", -2.0);
    f.set("CFcs", 100);
    f.set("CFch", -100);
    f.set("CFbc", -50);
    f.run();
    EXPECT_NEAR(f.stage.tone.contrast, -50.0f * 150.0f / 310.0f, 1e-3f);
    EXPECT_FALSE(AllOnes(f.stage.tone.firstGainTable));
}

TEST(BasicPanelToneFill, SplitLimitRuleUsesTheEngine3Sliders)
{
    // S = 100, H = -100, Cn = -40: push up 240 > 150, f = 0.625.
    Fill f(true);
    f.set("20sh", 100.0);
    f.set("20hi", -100.0);
    f.set("CFbc", -40);
    f.run();
    EXPECT_NEAR(f.stage.tone.contrast, -25.0f, 1e-4f);
    // The engine-1 keys take no part on this path.
    Fill g(true);
    // If these keys counted, the push up would again be 240 and contrast would drop to -25. Only
    // the 40 from contrast counts here, which is under 150, so the value stays exactly -40.
    g.set("CFcs", 100);
    g.set("CFch", -100);
    g.set("CFbc", -40);
    g.run();
    EXPECT_EQ(g.stage.tone.contrast, -40.0f);
}

TEST(BasicPanelToneFill, BasicPanelOffKeepsOnlyTheCameraDefaults)
{
    Fill f;
    f.set("BScn", false);
    f.set("CFex", 1.0);
    f.set("CFbc", 40);
    f.set("CFvb", 50);
    f.run();
    EXPECT_TRUE(AllOnes(f.stage.tone.firstGainTable));
    EXPECT_EQ(f.stage.tone.exposure, 0.0f);
    EXPECT_EQ(f.stage.tone.vibrance, 0.0f);
    EXPECT_EQ(f.stage.tone.saturation, 1.0f);

    // The sliders are still set from the first run. An exposure of 0.5, not 1.5, shows that the
    // camera default passes while the slider's 1.0 stays ignored.
    f.render.setDoubleValue(QStringLiteral("NExp"), 0.5);
    f.run();
    EXPECT_EQ(f.stage.tone.exposure, 0.5f);
    EXPECT_FALSE(AllOnes(f.stage.tone.firstGainTable));
}

TEST(BasicPanelToneFill, SplitPathBuildsNoHighlightShadowOrWhitesBlacksCurve)
{
    Fill plain(true);
    plain.set("CFbc", 25);
    plain.run();

    // The tables can only match if contrast remains 25 in both fixtures. Highlights and shadows
    // push up by 40 + 30 = 70, below the limit of 150, so contrast is not scaled.
    Fill toned(true);
    toned.set("CFbc", 25);
    toned.set("20hi", -40.0);
    toned.set("20sh", 30.0);
    toned.set("20wh", 10.0);
    toned.run();
    EXPECT_TRUE(toned.stage.tone.whitesBlacksActive);
    EXPECT_EQ(toned.stage.tone.firstGainTable, plain.stage.tone.firstGainTable);
    EXPECT_EQ(toned.stage.tone.secondGainTable, plain.stage.tone.secondGainTable);

    // The single-pass path folds the same sliders into its curves.
    Fill single;
    single.set("CFbc", 25);
    single.set("CFch", -40);
    single.set("CFbw", 10);
    single.run();
    EXPECT_TRUE(single.stage.tone.whitesBlacksActive);
    EXPECT_NE(single.stage.tone.firstGainTable, plain.stage.tone.firstGainTable);
}

TEST(BasicPanelToneFill, VibranceAndSaturation)
{
    Fill f;
    f.set("CFvb", 50);
    f.set("BAsa", -40);
    f.run();
    EXPECT_FLOAT_EQ(f.stage.tone.vibrance, 0.5f);
    EXPECT_FLOAT_EQ(f.stage.tone.saturation, 0.6f);
    // The size check must stop the test on failure, since the next line reads the last entry. That
    // entry stands for input 1, whose cube root is 1.
    ASSERT_EQ(f.stage.tone.cubeRootTable.size(), 65536u);
    EXPECT_NEAR(f.stage.tone.cubeRootTable[65535], 1.0f, 1e-6f);

    // A raw base layer starts from the camera's saturation offset.
    f.render.setDoubleValue(QStringLiteral("NSat"), 20.0);
    f.run(true);
    // The camera offset gives 1 + 20 / 100 = 1.2 and the slider gives 1 - 40 / 100 = 0.6. They
    // multiply to 0.72 and are not added.
    EXPECT_FLOAT_EQ(f.stage.tone.saturation, 1.2f * 0.6f);
}

TEST(BasicPanelToneFill, GpuArgumentsRecord)
{
    static_assert(sizeof(BasicPanelGpuArguments) == 108, "record size");
    // These offsets pin the record's layout: inserting or reordering a field moves the later ones
    // and fails here. The last field starts at 104 and takes 4 bytes, which gives the size of 108.
    EXPECT_EQ(offsetof(BasicPanelGpuArguments, expRamp_fSlope), 68u);
    EXPECT_EQ(offsetof(BasicPanelGpuArguments, contrast), 84u);
    EXPECT_EQ(offsetof(BasicPanelGpuArguments, vibrancy), 104u);

    struct Case
    {
        double exposure;
        float gain;
    };
    // The gain is not simply two to the power of the exposure. It is at -1, where it is 0.5, but
    // exposure 0 gives 0.975 and +1 gives 1.92.
    for (Case c : {Case{1.0, 1.92f}, Case{-1.0, 0.5f}, Case{0.0, 0.975f}})
    {
        Fill f;
        f.set("CFex", c.exposure);
        f.set("CFbc", 10);
        f.run();
        BasicPanelGpuArguments a;
        // The 7 is a marker. Finding 0 afterwards proves that the fill writes this field and does
        // not leave the caller's value.
        a.expRamp_fSlope = 7.0f;
        EXPECT_TRUE(FillGpuArguments(f.stage, a));
        EXPECT_NEAR(a.gain, c.gain, 1e-5f) << c.exposure;
        EXPECT_EQ(a.ev, float(c.exposure));
        EXPECT_EQ(a.contrast, 10.0f);
        EXPECT_EQ(a.raw, 0.0f);
        EXPECT_EQ(a.expRamp_fSlope, 0.0f);
    }
}

TEST(BasicPanelToneFill, SoftClipOfRows)
{
    BasicToneParameters tone(nullptr, nullptr);
    // Headroom 1: a plain clamp.
    float r[3] = {-0.5f, 0.5f, 1.5f}, g[3] = {0, 1, 2}, b[3] = {0.2f, 0.3f, 0.4f};
    SoftClipRows(tone.whiteLevel, r, g, b, 3, tone.softClipTable);
    EXPECT_EQ(r[0], 0.0f);
    EXPECT_EQ(r[1], 0.5f);
    EXPECT_EQ(r[2], 1.0f);
    EXPECT_EQ(g[2], 1.0f);

    // Headroom 1.5, knee 0.6: straight to the knee, 1 at the headroom.
    SetSoftClip(tone, 1.5f, 0.6f, 0.0f);
    ASSERT_EQ(tone.softClipTable.size(), 65536u);
    EXPECT_EQ(tone.whiteLevel, 1.5f);
    // With x = 1 the curve gives 0.6 + 0.4 (1 - |1 - 0.4 / 0.9|^1.5), about 0.834. The headroom p
    // serves both as the end of the shoulder and as its exponent.
    float const k = 0.6f, p = 1.5f, x = 1.0f;
    float const expected = k + (1.0f - k) * (1.0f - std::pow(std::fabs(1.0f - (x - k) / (p - k)), p));
    float rr[3] = {0.3f, 1.0f, 1.5f}, gg[3] = {0.3f, 1.0f, 3.0f}, bb[3] = {0.3f, 1.0f, 1.5f};
    SoftClipRows(tone.whiteLevel, rr, gg, bb, 3, tone.softClipTable);
    EXPECT_NEAR(rr[0], 0.3f, 1e-5f);
    EXPECT_NEAR(rr[1], expected, 1e-4f);
    EXPECT_NEAR(rr[2], 1.0f, 1e-6f);
    EXPECT_EQ(gg[2], 1.0f);
    EXPECT_NEAR(SoftClip(tone, 1.0f), expected, 1e-4f);
    EXPECT_EQ(SoftClip(tone, -1.0f), 0.0f);
    EXPECT_EQ(SoftClip(tone, 2.0f), 1.0f);

    // A headroom of 1 or less changes only the knee.
    SetSoftClip(tone, 0.9f, 0.5f, 0.0f);
    // The 1.5 is left from the earlier call on the same object, so the result of this function
    // depends on the calls before it.
    EXPECT_EQ(tone.whiteLevel, 1.5f);
    EXPECT_EQ(tone.knee, 0.5f);
}

}  // namespace
