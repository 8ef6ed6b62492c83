/*
 * Provides the film look's tone and grain stages: monochrome grain added to a tile, two-ink toning
 * of a grey image, and a tone curve baked into a table and looked up per sample. One
 * push-processing step, read from the parameters, feeds several of them at once: it raises the
 * grain amounts, roughness and size and the contrast of the tone curve. The grain path first
 * derives size, band strengths and roughness, then walks the tile row by row. For the curve,
 * fillToneTable must have filled the table before applyToneTable reads it.
 */
#include "FilmToneFunctions.h"

#include "AbortTester.h"
#include "BFColor.h"
#include "BFImageBuffer.h"
#include "EditValue.h"
#include "FilmRows.h"
#include "FilmSimulatorVignette.h"
#include "FourCharCode.h"
#include "GrainNoise.h"
#include "MediaParams.h"
#include "Pixel.h"
#include "ProgressUpdateSink.h"
#include "RenderParameters.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

float clamp01(float v)
{
    // With 0 as the first argument of std::max a NaN input yields 0, because the comparison with
    // NaN is false.
    return std::min(1.0f, std::max(0.0f, v));
}

// Cubic step with zero slope at both ends; expects x in 0..1, which ramp ensures for ordinary
// values by returning early outside its edges.
float smooth(float x)
{
    return x * x * (3.0f - 2.0f * x);
}


// Push adds up to 0.2 to the band's own slider before the overall strength multiplies it. Slider
// 50 with full push and strength 100 gives (0.5 + 0.2) x 1 = 0.7. The clamp covers the band only,
// so strength 200 can still double it.
float bandAmount(MediaParams const& params, const char (&code)[5])
{
    return grainStrength(params)
           * clamp01(float(EditValue::readSlider(params, fourCharCode(code), 0.0, 100.0)) * 0.01f + 0.2f * pushProcessingStep(params));
}

// 0 below from, 1 above to, smooth in between; a ramp of no width is a step
// that is already 1 at its edge.
float ramp(float v, float from, float to, float width)
{
    if (v < from)
        return 0.0f;
    if (v > to)
        return 1.0f;
    if (!(width > 0.0f))
        return 1.0f;
    return smooth((v - from) / width);
}

float ramp(float v, float from, float to)
{
    // The width becomes 0 when both edges coincide, for example at equal grain thresholds, and the
    // ramp turns into a step.
    return ramp(v, from, to, to - from);
}

}  // namespace

float pushProcessingStep(MediaParams const& params)
{
    // Scales the slider's 0..3 to 0..1, the unit the other formulas here expect.
    return float(EditValue::readSlider(params, fourCharCode("BWpu"), 0.0, 3.0)) / 3.0f;
}

float grainStrength(MediaParams const& params)
{
    return float(EditValue::readSlider(params, fourCharCode("CGst"), 0.0, 200.0)) * 0.01f;
}

float grainShadowAmount(MediaParams const& params)
{
    return bandAmount(params, "CGsh");
}

float grainMidtoneAmount(MediaParams const& params)
{
    return bandAmount(params, "CGmi");
}

float grainHighlightAmount(MediaParams const& params)
{
    return bandAmount(params, "CGhi");
}

float grainRoughness(MediaParams const& params)
{
    // Slider 80 at full push gives 0.8 + 0.3, limited to 1.
    return clamp01(float(EditValue::readSlider(params, fourCharCode("CGgo"), 0.0, 100.0)) * 0.01f + 0.3f * pushProcessingStep(params));
}

float grainSize(MediaParams const& params, float& sizeFactor, RenderParameters const& parameters,
                double renderScale)
{
    return grainSizeForImage(params, sizeFactor, FilmSimulatorUtils::effectImageRect(parameters), renderScale);
}

float grainSizeForImage(MediaParams const& params, float& sizeFactor, IntRect const& image, double renderScale)
{
    float const push = pushProcessingStep(params);
    float s0 = 0.0f;
    if (EditValue::readBool(params, fourCharCode("CGau")))
    {
        int const shortSide = image.IsEmpty() ? 0 : std::min(image.right - image.left, image.bottom - image.top);
        int const format = EditValue::readInt(params, fourCharCode("CGff"));
        double film = 24.0;
        if (format == fourCharCode("fiF2"))
            film = 56.0;
        else if (format == fourCharCode("fiF3"))
            film = 101.6;
        // The automatic size follows the image's short side, so the grain keeps its proportion to
        // the picture. With 4000 pixels, film 24 and slider 1 it is 2.5 x 4000 / 24 / 125 = 3.33.
        // A larger film value gives finer grain: 56 yields 1.43, raised to 1.5 by the minimum
        // below, which also covers an empty image.
        s0 = float(EditValue::readSlider(params, fourCharCode("CGsr"), 0.2, 5.0) * 2.5 * (double(shortSide) / film / 125.0));
        s0 = std::max(1.5f, s0);
    }
    else
    {
        s0 = float(EditValue::readSlider(params, fourCharCode("CGsa"), 1.0, 15.0));
    }
    // A zero, negative, infinite or NaN scale counts as 1.
    float const scale = renderScale > 0.0 && std::isfinite(renderScale) ? float(renderScale) : 1.0f;
    // Full push enlarges the grain by 40 %; a reduced rendering shrinks it in proportion.
    float const s = (1.0f + 0.39999998f * push) * s0 / scale;
    // The returned period does not go below one pixel. Smaller grain is expressed as weaker grain
    // instead: s = 0.5 returns period 1 and sizeFactor 0.5.
    sizeFactor = std::min(1.0f, s);
    return std::max(1.0f, s);
}

GrainBands GrainBands::fromParams(MediaParams const& params, float sizeFactor)
{
    GrainBands bands;
    // Only the strengths take the size factor; the thresholds are tone positions and do not depend
    // on the scale.
    bands.shadow = grainShadowAmount(params) * sizeFactor;
    bands.midtone = grainMidtoneAmount(params) * sizeFactor;
    bands.highlight = grainHighlightAmount(params) * sizeFactor;
    bands.midtoneThreshold = float(EditValue::readSlider(params, fourCharCode("GrMi"), 0.0, 1.0));
    bands.highlightThreshold = float(EditValue::readSlider(params, fourCharCode("GrHi"), 0.0, 1.0));
    return bands;
}

float GrainBands::weight(float v) const
{
    float const t1 = midtoneThreshold;
    float const t2 = highlightThreshold;
    // Each ramp switches one band on and the previous one off, so within 0..1 the shares normally
    // add up to 1. With thresholds 0.3 and 0.7, v = 0 is pure shadow, 0.3 pure midtone, and 0.5
    // half midtone and half highlight. Outside that range the grain fades out, reaching zero at
    // -0.5 and 1.5.
    float const r = ramp(v, -0.5f, 0.0f, 0.5f);
    float const u = ramp(v, 0.0f, t1);
    float const m = ramp(v, t1, t2);
    float const w = ramp(v, 1.0f, 1.5f, 0.5f);
    return shadow * (r - u) + midtone * (u - m) + highlight * (m - w);
}

float shapeGrainNoise(float n, float roughness)
{
    // The curve shapes the magnitude and the sign is put back afterwards, so light and dark grain
    // stay symmetric. Roughness 0..1 maps to a bias of 0.2..0.8.
    float const curve = FilmRows::biasCurve(std::fabs(n), 0.6f * roughness + 0.2f);
    return n < 0.0f ? -curve : curve;
}

float grainGain(float roughness)
{
    // Falls as roughness rises: about 0.43 at 0 and 0.23 at 1.
    return 0.3f / (2.0f * (0.29999998f * roughness + 0.35f));
}

void applyMonochromeGrain(RenderParameters& parameters, int seed, BFImageBuffer& tile)
{
    MediaParams const& params = *parameters.params;
    float factor = 1.0f;
    // grainSize also writes factor, so it has to run before the bands are built from it.
    float const period = grainSize(params, factor, parameters, parameters.inverseScale);
    GrainBands const bands = GrainBands::fromParams(params, factor);
    // Without grain in any band the tile stays as it is and no noise is set up.
    if (bands.isZero())
        return;
    float const roughness = grainRoughness(params);
    int const seed2 = EditValue::readInt(params, fourCharCode("RndS")) + seed;
    float const gain = grainGain(roughness);

    auto noise = std::make_unique<GrainNoise>();
    noise->shuffleLattice(seed2);
    noise->initialize(seed2, 0, period, period, 1.0f, 0.5f, 1.0f, 1.0f);
    if (tile.area.IsEmpty())
        return;

    int const width = tile.Width();
    int const channel = tile.organization.ColorStart();
    std::vector<float> row(std::size_t(width), 0.0f);
    for (int y = tile.area.top; y < tile.area.bottom; ++y)
    {
        parameters.abortTester->ThrowIfAbortRequested();
        // The row is requested by its position in the image, not by its offset within the tile.
        noise->fillRow(tile.area.left, y, row);
        float* sample = TypedSample<float>(tile, tile.area.left, y, channel);
        for (int i = 0; i < width; ++i, sample += tile.pixelStep)
        {
            float const l = *sample;
            // The band weight comes from the sample before grain is added, so the tone alone
            // decides how strong its grain is.
            float const grain = bands.weight(l) * gain * shapeGrainNoise(row[std::size_t(i)], roughness);
            *sample = clamp01(l + grain);
        }
    }
}

std::array<float, 3> inkComponents(QString const& text, PixelOrganization const& organization)
{
    BFColor color;
    color.fromString(text);
    PixelOrganization colorOnly(organization, false);
    // At least three colour channels are reserved, since three components are read below even when
    // the organization has fewer. Alpha is left out, so the total equals the colour count.
    colorOnly.colorChannels = std::max(3, colorOnly.colorChannels);
    colorOnly.totalChannels = colorOnly.colorChannels;
    Pixel<float> pixel(colorOnly);
    pixel.Clear();
    color.toPixel(pixel);
    return {pixel[0], pixel[1], pixel[2]};
}

void splitToneGray(BFImageBuffer const& gray, BFImageBuffer& color, QString const& ink1, QString const& ink2,
                   float strength1, float strength2, float position1, float position2)
{
    // Both inks are converted once, for the target's organization, ahead of the pixel loop.
    std::array<float, 3> const c1 = inkComponents(ink1, color.organization);
    std::array<float, 3> const c2 = inkComponents(ink2, color.organization);
    // Only pixels present in both images are written; the rest of color keeps its content.
    IntRect const area = gray.area.Intersection(color.area);
    if (area.IsEmpty())
        return;
    float const s1 = clamp01(strength1);
    float const s2 = clamp01(strength2);
    float const p1 = clamp01(position1);
    float const p2 = clamp01(position2);
    // Weight of an ink at density d: 1 at its position p, falling to 0 on both sides. For p = 0.25
    // it rises from -0.25 and falls until 1; for p = 0.75 it rises from 0.25 and falls until 1.25,
    // so white still takes some of that ink.
    auto inkWeight = [](float d, float p) {
        float const end = p < 0.5f ? 1.0f : p + 0.5f;
        return ramp(d, p - 0.5f, p, 0.5f) - ramp(d, p, end);
    };
    int const grayStart = gray.organization.ColorStart();
    int const colorStart = color.organization.ColorStart();
    bool const carryAlpha = color.organization.hasAlpha;
    bool const grayAlpha = gray.organization.hasAlpha;
    for (int y = area.top; y < area.bottom; ++y)
    {
        for (int x = area.left; x < area.right; ++x)
        {
            float const d = *TypedSample<float>(gray, x, y, grayStart);
            float* out = TypedSample<float>(color, x, y, colorStart);
            if (s1 == 0.0f && s2 == 0.0f)
            {
                out[0] = out[1] = out[2] = d;
            }
            else
            {
                float const l = inkWeight(d, p1) * s1;
                // m is the sum of both weights and l / m the first ink's share of it. With 0.6
                // each, m = 1.2, the share is 0.5 and the coverage n is capped at 1.
                float const m = inkWeight(d, p2) * s2 + l;
                float const n = std::min(m, 1.0f);
                // Besides leaving barely toned pixels grey, this keeps m away from 0 for the
                // division below.
                if (n < 0.0001f)
                {
                    out[0] = out[1] = out[2] = d;
                }
                else
                {
                    // Each ink is lightened towards white with the tone: unchanged at d = 0, while
                    // an ink component of 0 reaches 0.8 at d = 1.
                    float const q = float(0.8 * double(d));
                    for (int c = 0; c < 3; ++c)
                    {
                        float const t1 = c1[std::size_t(c)] + (1.0f - c1[std::size_t(c)]) * q;
                        float const t2 = c2[std::size_t(c)] + (1.0f - c2[std::size_t(c)]) * q;
                        float const mix = t2 + (t1 - t2) * (l / m);
                        out[c] = d + (mix - d) * n;
                    }
                }
            }
            // A target with alpha takes it from the grey image, or becomes opaque when that has
            // none.
            if (carryAlpha)
                *TypedSample<float>(color, x, y, color.organization.AlphaIndex()) =
                    grayAlpha ? *TypedSample<float>(gray, x, y, gray.organization.AlphaIndex()) : 1.0f;
        }
    }
}

void renderSplitToningStrip(int position1, int position2, int strength1, int strength2, QString const& ink1,
                            QString const& ink2, int count, unsigned char* out)
{
    // The ramp below divides by count - 1, so a single sample cannot be drawn. out must hold 3 x
    // count bytes.
    if (count < 2 || !out)
        return;
    PixelOrganization const grayOrg(ColorModelGray, 1, false);
    PixelOrganization rgbOrg(ColorModelRGB, 3, false);
    rgbOrg.SetColorSpace(1000);
    IntRect const area(0, 0, count, 1);
    BFImageBuffer gray(grayOrg, area, 4);
    BFImageBuffer color(rgbOrg, area, 4);
    // A grey ramp from exactly 0 to exactly 1, toned by the same function as real images, so the
    // strip shows the actual result.
    for (int i = 0; i < count; ++i)
        *TypedSample<float>(gray, i, 0, 0) = float(i) / float(count - 1);
    splitToneGray(gray, color, ink1, ink2, float(strength1) / 100.0f, float(strength2) / 100.0f,
                  float(position1) / 100.0f, float(position2) / 100.0f);
    // The clamp has to come before the cast, which is undefined for values a byte cannot hold. The
    // cast truncates: 0.5 becomes 127 and only 1.0 reaches 255.
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c)
            out[3 * i + c] = static_cast<unsigned char>(clamp01(*TypedSample<float>(color, i, 0, c)) * 255.0f);
}

void applyToneTable(BFImageBuffer const& table, BFImageBuffer& tile, ProgressUpdateSink& sink)
{
    if (tile.area.IsEmpty())
        return;
    int const n = table.Width();
    // Interpolation needs two entries; with a shorter table the tile stays unchanged.
    if (n < 2)
        return;
    // Copies the table's first row into a plain array, so the per-sample lookup needs no address
    // calculation in the image buffer.
    std::vector<float> entries(static_cast<std::size_t>(n));
    int const tableStart = table.organization.ColorStart();
    for (int i = 0; i < n; ++i)
        entries[std::size_t(i)] = *TypedSample<float>(table, table.area.left + i, table.area.top, tableStart);
    float const last = float(n - 1);
    int const channel = tile.organization.ColorStart();
    int const width = tile.Width();
    int const rows = tile.Height();
    for (int y = tile.area.top; y < tile.area.bottom; ++y)
    {
        sink.UpdateProgress(double(y - tile.area.top) / double(rows));
        float* sample = TypedSample<float>(tile, tile.area.left, y, channel);
        for (int i = 0; i < width; ++i, sample += tile.pixelStep)
        {
            // Beyond -1 and n - 1 every position reads an end entry; limiting
            // the position first keeps the truncation defined.
            float x = *sample * last;
            // A NaN sample fails the comparison and lands at -1, which reads the first entry.
            x = x > -1.0f ? std::min(x, last) : -1.0f;
            // With five entries, 0.6 sits at position 2.4: entry 2 plus 0.4 of the way to entry 3.
            // At the top end h + 1 is limited to the last entry, so 1.0 reads that entry exactly.
            int const h = int(x);
            float const t = x - float(h);
            float const a = entries[std::size_t(std::max(0, std::min(h, n - 1)))];
            float const b = entries[std::size_t(std::max(0, std::min(h + 1, n - 1)))];
            *sample = a + (b - a) * t;
        }
    }
}

ToneCurveData toneCurveFromParams(MediaParams const& params)
{
    ToneCurveData curve;
    curve.reset(-1);
    // The order fixes the channel numbers: index 0 is the curve that receives the push and that
    // fillToneTable evaluates.
    int const keys[4] = {fourCharCode("CErg"), fourCharCode("CEre"), fourCharCode("CEgr"), fourCharCode("CEbl")};
    for (int c = 0; c < 4; ++c)
        curve.setChannelText(c, params.value(keys[c]).toString());
    return curve;
}

ToneCurveData pushedToneCurve(MediaParams const& params)
{
    ToneCurveData curve = toneCurveFromParams(params);
    // Push adds up to 1 to the contrast, limited to -1..1: contrast 0.5 at full push ends at 1.
    float const pushed = std::max(-1.0f, std::min(1.0f, curve.contrast[0] + pushProcessingStep(params)));
    // setSliders takes all four values together, so the other three are handed back unchanged.
    curve.setSliders(0, curve.midtones[0], pushed, curve.shadows[0], curve.highlights[0]);
    return curve;
}

bool fillToneTable(RenderParameters& parameters, ProgressUpdateSink* sink, BFImageBuffer& table)
{
    ToneCurveData curve = pushedToneCurve(*parameters.params);
    // The test comes after the push, so a neutral curve still fills the table when push is on. On
    // false the table has not been touched.
    if (curve.isIdentity())
        return false;
    int const channel = table.organization.ColorStart();
    double const total = double(table.Width()) * double(table.Height());
    double done = 0.0;
    for (int y = table.area.top; y < table.area.bottom; ++y)
    {
        parameters.abortTester->ThrowIfAbortRequested();
        for (int x = table.area.left; x < table.area.right; ++x)
        {
            // Each sample is both the curve's input and the place for its output. The caller must
            // therefore fill the table with input tones first, and a second call would apply the
            // curve twice.
            float* sample = TypedSample<float>(table, x, y, channel);
            *sample = curve.evaluate(0, *sample);
            done += 1.0;
        }
        if (sink)
            sink->UpdateProgress(done / total);
    }
    return true;
}
