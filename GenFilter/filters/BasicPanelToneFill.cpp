/*
 * Turns one layer's slider settings, image key values and colour matrix into the tone block: soft
 * clip, clip level, two gain tables and a few scalars. Fill does the work for both entry points,
 * and each step builds on the last: key values, soft clip, exposure, slider limit, highlights and
 * shadows, contrast, whites and blacks, then vibrance and saturation. The key values live in the
 * stage's toneAnalysis array, so a fill changes the stage as well as the block. FillGpuArguments
 * copies from the stage's tone block and therefore belongs after a fill of that block.
 */
#include "BasicPanelToneFill.h"

#include "BasicPanelKernels.h"
#include "BasicPanelStage.h"
#include "BasicRenderDNG.h"
#include "DngColorRender.h"
#include "EditValue.h"
#include "GlobalStatistics.h"
#include "HistogramSummaries.h"
#include "ToneCurveTables.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr int kLevels = BasicToneParameters::kLevels;

constexpr int kEnableBasic = fourCharCode("BScn");
constexpr int kExposure = fourCharCode("CFex");
constexpr int kContrast = fourCharCode("CFbc");
constexpr int kWhites = fourCharCode("CFbw");
constexpr int kBlacks = fourCharCode("CFbb");
constexpr int kVibrance = fourCharCode("CFvb");
constexpr int kSaturation = fourCharCode("BAsa");
constexpr int kShadows = fourCharCode("CFcs");
constexpr int kHighlights = fourCharCode("CFch");
constexpr int kShadowsEngine2 = fourCharCode("DPsb");
constexpr int kHighlightsEngine2 = fourCharCode("DPhb");
// The split path reads these four in place of the plain highlights, shadows, whites and blacks
// codes, and as doubles, so fractions survive.
constexpr int kSplitHighlights = fourCharCode("20hi");
constexpr int kSplitShadows = fourCharCode("20sh");
constexpr int kSplitWhites = fourCharCode("20wh");
constexpr int kSplitBlacks = fourCharCode("20bl");

// Defaults are neutral: offsets are 0 and Sat is a factor of 1. E is in stops and V is a fraction,
// while H, S, Cn, W and B stay in slider units.
struct Sliders
{
    float E = 0.0f;
    float H = 0.0f;
    float S = 0.0f;
    float Cn = 0.0f;
    float W = 0.0f;
    float B = 0.0f;
    float V = 0.0f;
    float Sat = 1.0f;
};

Sliders ReadSliders(MediaParams const& params, DngColorRender const& render, bool raw, bool split)
{
    bool const enabled = EditValue::readBool(params, kEnableBasic);
    float const neutralExposure = float(render.doubleValue(QStringLiteral("NExp")));
    float const neutralContrast = float(render.doubleValue(QStringLiteral("NCnt")));
    float const neutralSaturation = float(render.doubleValue(QStringLiteral("NSat")));
    // Only raw layers take the profile's neutral saturation. With NSat at -10 the base is 0.9, and
    // a saturation slider of +20 then gives 0.9 * 1.2 = 1.08.
    float const s0 = raw ? 1.0f + neutralSaturation * 0.01f : 1.0f;

    Sliders s;
    s.E = neutralExposure;
    s.Cn = neutralContrast;
    s.Sat = s0;
    // A switched-off panel still returns the profile's neutral exposure, contrast and base
    // saturation; only the user's own settings are dropped.
    if (!enabled)
        return s;
    s.E = float(EditValue::readDouble(params, kExposure)) + neutralExposure;
    s.Cn = float(EditValue::readInt(params, kContrast)) + neutralContrast;
    s.V = float(EditValue::readInt(params, kVibrance)) * 0.01f;
    s.Sat = std::max(0.0f, s0 * (1.0f + float(EditValue::readInt(params, kSaturation)) * 0.01f));
    if (split)
    {
        s.H = float(EditValue::readDouble(params, kSplitHighlights));
        s.S = float(EditValue::readDouble(params, kSplitShadows));
        s.W = float(EditValue::readDouble(params, kSplitWhites));
        s.B = float(EditValue::readDouble(params, kSplitBlacks));
        return s;
    }
    // Engine 2 keeps highlights at or above zero and shadows at or below zero, so a stored
    // highlights value of -40 reads as 0.
    if (params.processEngineVersion(-1) == 2)
    {
        s.H = float(std::max(EditValue::readInt(params, kHighlightsEngine2), 0));
        s.S = float(std::min(EditValue::readInt(params, kShadowsEngine2), 0));
    }
    else
    {
        s.H = float(EditValue::readInt(params, kHighlights));
        s.S = float(EditValue::readInt(params, kShadows));
    }
    s.W = float(EditValue::readInt(params, kWhites));
    s.B = float(EditValue::readInt(params, kBlacks));
    return s;
}

// The sliders cannot push the tones too far in one direction.
void ApplyLimitRule(Sliders& s)
{
    // Sums everything that brightens shadows or flattens the image; past 150, the sliders that
    // contribute are scaled by one factor. Shadows 100 and highlights -100 give 200, so f is 0.75
    // and they become 75 and -75. Sliders pulling the other way keep their value, and exposure
    // counts 30 per stop without being scaled itself.
    float const pushUp = s.S - s.H - s.Cn + (s.E < 0.0f ? -30.0f * s.E : 0.0f);
    if (pushUp > 150.0f)
    {
        float const f = 150.0f / pushUp;
        if (s.S > 0.0f)
            s.S *= f;
        if (s.H < 0.0f)
            s.H *= f;
        if (s.Cn < 0.0f)
            s.Cn *= f;
        return;
    }
    float const pushDown = s.Cn + s.H - s.S + (s.E > 0.0f ? 30.0f * s.E : 0.0f);
    if (pushDown > 150.0f)
    {
        float const f = 150.0f / pushDown;
        if (s.S < 0.0f)
            s.S *= f;
        if (s.H > 0.0f)
            s.H *= f;
        if (s.Cn > 0.0f)
            s.Cn *= f;
    }
}

// Reference levels of the highlights, shadows and contrast curves, from the key
// values t1..t4.
struct Levels
{
    float a, k, u, d;
};

// Keeps d < k < u whatever the statistics say, with gaps of about 0.03 and 0.05. A very dark image
// with t2 = 0.02 gets k = 0.05, which leaves d = 0.02 and u at least 0.10. The limits on k make
// room for both neighbours, so change them together.
Levels LevelsOf(float t1, float t2, float t3, float t4, float headroom)
{
    Levels l;
    l.a = t1 < 0.5f ? 0.5f : std::min(t1, headroom);
    l.k = std::clamp(t2, 0.05f, 0.9f);
    l.u = t4 < l.k + 0.05f ? l.k + 0.05f : std::min(t4, 0.95f);
    l.d = t3 < 0.02f ? 0.02f : std::min(t3, l.k - 0.03f);
    return l;
}

void BuildHighlightsShadows(std::vector<float>& low, std::vector<float>& high, Sliders const& s, Levels const& l)
{
    if (s.H != 0.0f)
        BasicRenderDNG::HighlightsDNGLUT(low, high, kLevels, s.H, l.a, l.k, l.u);
    if (s.S != 0.0f)
        BasicRenderDNG::ShadowsDNGLUT(low, high, kLevels, s.S, l.d, l.k, l.u);
}

// The key values t0..t4 (the luminance key range of the merged statistics)
// and the headroom estimate: the highest luminance held to [1, 2]. Without
// statistics the key values keep their initial values and the headroom is 2.
float ReadKeyValues(QVector<GlobalStatistics> const& statistics, float* t)
{
    if (statistics.isEmpty())
        return 2.0f;
    GlobalStatistics const& merged = statistics.first();
    float lowest = 0.0f;
    float highest = 1.0f;
    // The pixel count is 64-bit but the key range takes an int, so a count of 3,000,000,000 is
    // held at 2,147,483,647 instead of wrapping.
    int const total = int(std::min<int64_t>(merged.pixelCount, std::numeric_limits<int>::max()));
    luminanceKeyRange(merged.histogram, total, t, lowest, highest);
    return std::clamp(highest, 1.0f, 2.0f);
}

void Fill(BasicPanelStage& stage, MediaParams const& params, DngColorRender const& render,
          QVector<GlobalStatistics> const& statistics, BasicToneParameters& block, bool raw, bool split)
{
    Sliders s = ReadSliders(params, render, raw, split);
    float* const t = stage.toneAnalysis;

    float const headroomEstimate = ReadKeyValues(statistics, t);
    t[5] = 0.6f;

    // Soft clip from the colour matrix's largest positive row sum.
    DngMatrix const& m = stage.dng.colorMatrix;
    // Starting at 1 means a matrix that is empty or has no row sum above 1 leaves p at 1. Negative
    // entries are ignored: a row of 1.8, -0.6, -0.2 counts as 1.8, and a headroom estimate of 1.3
    // then lowers p to 1.3.
    float g = 1.0f;
    for (int row = 0; row < std::min(3, m.rows()); ++row)
    {
        float sum = 0.0f;
        for (int column = 0; column < std::min(3, m.columns()); ++column)
            sum += std::max(float(m(row, column)), 0.0f);
        g = std::max(g, sum);
    }
    g = std::clamp(g, 1.0f, 10.0f);
    float p = std::max(1.0f, std::min(2.0f, g));
    if (p > 1.0f)
        p = std::max(1.0f, std::min({2.0f, headroomEstimate, p}));
    // Must come before the two soft clip calls below, which work from the block it sets up.
    SetSoftClip(block, p, 0.6f, 0.0f);
    SoftClipFive(block, t);
    float const x = SoftClip(block, 0.95f);
    block.clipLevel = t[1] + 0.05f < x ? x : std::min(t[1] + 0.05f, 2.0f);

    block.exposure = s.E;
    ResetGainTables(block);
    if (s.E != 0.0f)
    {
        if (raw)
            BasicRenderDNG::ExposureDNGRawLUT(block.firstGainTable, block.secondGainTable, kLevels, block.exposureCurve,
                                              s.E, block.clipLevel, block.whiteLevel);
        else
            BasicRenderDNG::ExposureDNGEXPLUT(block.firstGainTable, block.secondGainTable, kLevels, block.exposureCurve,
                                              s.E, block.clipLevel, block.whiteLevel);
    }

    // Has to precede the highlights, shadows and contrast tables. It matters in split mode too:
    // shadows 100, highlights -100 and contrast -50 sum to 250, so contrast enters the tables as
    // -30.
    ApplyLimitRule(s);

    if (!raw)
    {
        Levels const l = LevelsOf(t[1], t[2], t[3], t[4], block.whiteLevel);
        if (!split)
            BuildHighlightsShadows(block.firstGainTable, block.secondGainTable, s, l);
        // With key values t1 to t4 of 1, 0.5, 0.3 and 0.7, mid is 0.5 and the cross point is
        // (0.4065 - 0.09675) * 0.5, about 0.155.
        float const mid = (l.u + l.d) / 2.0f;
        block.cross_point = std::clamp((0.4065f - 0.1935f * mid) * mid, 0.05f, 0.9f);
        if (s.Cn != 0.0f)
            BasicRenderDNG::ContrastDNGLUT(block.firstGainTable, block.secondGainTable, kLevels, s.Cn, block.cross_point);
        block.contrast = s.Cn;
        block.high_scale = l.a;
    }
    else
    {
        if ((s.H != 0.0f || s.S != 0.0f) && block.inverseToneTable)
        {
            // Raw highlights and shadows are built in a separate pair starting at 1, because the
            // rebase must not touch the exposure gains already in the block. The result is then
            // multiplied in.
            std::vector<float> low(kLevels, 1.0f);
            std::vector<float> high(kLevels, 1.0f);
            if (!split)
            {
                Levels const l = LevelsOf(ToneEncode(t[1]), ToneEncode(t[2]), ToneEncode(t[3]), ToneEncode(t[4]),
                                          block.whiteLevel);
                BuildHighlightsShadows(low, high, s, l);
            }
            BasicRenderDNG::RebaseToneLutPair(low, high, kLevels, *block.inverseToneTable);
            for (int i = 0; i < kLevels; ++i)
            {
                block.firstGainTable[size_t(i)] *= low[size_t(i)];
                block.secondGainTable[size_t(i)] *= high[size_t(i)];
            }
        }
        // Uses the unencoded midtone key: 0.5 gives 0.143, while 1 would give 0.218 and is held at
        // 0.18.
        block.cross_point = std::clamp((t[2] - 0.08f) * 0.15f + 0.08f, 0.06f, 0.18f);
        if (s.Cn != 0.0f)
            BasicRenderDNG::ContrastDNGLUT(block.firstGainTable, block.secondGainTable, kLevels, s.Cn, block.cross_point);
        block.contrast = s.Cn;
        block.high_scale = block.clipLevel;
    }

    // Set in split mode as well, although the tables then leave whites and blacks out.
    block.whitesBlacksActive = s.W != 0.0f || s.B != 0.0f;
    if (block.whitesBlacksActive && !split)
    {
        // Where the key values land through the curves built so far.
        float toned[5];
        for (int i = 0; i < 5; ++i)
        {
            float const v = raw ? ToneEncode(t[i]) : t[i];
            // A key value goes through as a grey pixel, so reading back one channel is enough.
            float r = v, gr = v, b = v;
            SoftClipRows(block.whiteLevel, &r, &gr, &b, 1, block.softClipTable);
            BasicRenderDNG::ApplyToneLutPair(&r, &gr, &b, &r, &gr, &b, 1, block.firstGainTable, block.secondGainTable,
                                             kLevels);
            toned[i] = gr;
        }
        // Runs after the other curves because toned[1] is measured through them; built earlier, it
        // would describe tones that later steps still move.
        BasicRenderDNG::BlacksAndWhitesDNGLUT(block.firstGainTable, block.secondGainTable, kLevels,
                                              block.whitesBlacksPoints, s.W, s.B, t[0], toned[1]);
    }

    SetVibranceAndSaturation(block, s.V, s.Sat);
}

}  // namespace

void FillToneParameters(BasicPanelStage& stage, MediaParams const& params, DngColorRender const& render,
                        QVector<GlobalStatistics> const& statistics, BasicToneParameters& block, bool raw)
{
    Fill(stage, params, render, statistics, block, raw, false);
}

void FillSplitToneParameters(BasicPanelStage& stage, MediaParams const& params, DngColorRender const& render,
                             QVector<GlobalStatistics> const& statistics, BasicToneParameters& block, bool raw)
{
    Fill(stage, params, render, statistics, block, raw, true);
}

bool FillGpuArguments(BasicPanelStage const& stage, BasicPanelGpuArguments& a)
{
    BasicToneParameters const& t = stage.tone;
    ExposureCurveCoefficients const& e = t.exposureCurve;
    // Clears the whole record first, so nothing from a previous run remains in fields not assigned
    // here.
    a = BasicPanelGpuArguments{};
    a.clip_scale = t.whiteLevel;
    a.clip_point = t.knee;
    a.raw = stage.useRawColor ? 1.0f : 0.0f;
    a.ev = t.exposure;
    // Positive exposure gets slightly less than its full power of two: +1 gives 0.96 * 2 = 1.92,
    // while -1 gives exactly 0.5. Zero takes the first branch and gives 0.975.
    a.gain = (t.exposure >= 0.0f ? 0.975f - 0.015f * t.exposure : 1.0f) * std::pow(2.0f, t.exposure);
    a.negEV_X0 = e.X0;
    a.negEV_A = e.A;
    a.negEV_a = e.a;
    a.negEV_B = e.B;
    a.negEV_y0 = e.y0;
    a.negEV_y0d = e.y0d;
    a.negEV_a1 = e.a1;
    a.negEV_y1 = e.y1;
    a.negEV_y1d = e.y1d;
    a.negEV_slope = e.slope;
    a.pos_a = e.posA;
    a.pos_b = e.posB;
    a.contrast = t.contrast;
    a.high_scale = t.high_scale;
    a.cross_point = t.cross_point;
    a.saturation = t.saturation;
    a.vibrancy = t.vibrance;
    return true;
}
