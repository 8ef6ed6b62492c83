/*
 * Multiplies each pixel by a mix of two inks weighted by its lightness, then restores that
 * lightness in HSL. splitToneColor is the core shared by two callers: applyColorSplitToning gives
 * it edit settings converted to the working space, and renderColorSplitToningStrip gives it a gray
 * ramp in sRGB and turns the result into bytes.
 */
#include "ColorSplitToning.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "ColorConversions.h"
#include "EditValue.h"
#include "FilmRows.h"
#include "FilmToneFunctions.h"
#include "FourCharCode.h"
#include "MediaParams.h"
#include "ProgressUpdateSink.h"
#include "RenderParameters.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// NaN comes out as 0, because max keeps its first argument when the comparison fails; the argument
// order matters.
float clamp01(float v)
{
    return std::min(1.0f, std::max(0.0f, v));
}

// Runs from 0 to 1 with a flat slope at both ends; 0.25 gives 0.15625. It expects x in 0..1, so
// bump handles values outside before calling it.
float smooth(float x)
{
    return (3.0f - 2.0f * x) * x * x;
}

// 1 at l = p, falling to 0 half a unit away towards the middle and at the
// end of the range on the other side.
float bump(float l, float p)
{
    // rise reaches 1 at p, where fall starts, so their difference peaks there. For p = 0.2, l = 0
    // gives smooth(0.6) = 0.648 and l = 0.6 gives 1 - smooth(0.5) = 0.5. Splitting the cases at
    // 0.5 keeps each divisor at 0.5 or more, even for p at 0 or 1.
    float rise = 0.0f;
    float fall = 0.0f;
    if (p < 0.5f)
    {
        rise = l < p - 0.5f ? 0.0f : l > p ? 1.0f : smooth((l - (p - 0.5f)) / 0.5f);
        fall = l < p ? 0.0f : l > 1.0f ? 1.0f : smooth((l - p) / (1.0f - p));
    }
    else
    {
        rise = l < 0.0f ? 0.0f : l > p ? 1.0f : smooth(l / p);
        fall = l < p ? 0.0f : l > p + 0.5f ? 1.0f : smooth((l - p) / 0.5f);
    }
    return rise - fall;
}

}  // namespace

void splitToneColor(BFImageBuffer const& source, BFImageBuffer& destination, float const ink1[3],
                    float const ink2[3], float strength1, float strength2, float position1, float position2)
{
    IntRect const& area = destination.area;
    if (area.IsEmpty())
        return;
    float const s1 = clamp01(strength1);
    float const s2 = clamp01(strength2);
    float const p1 = clamp01(position1);
    float const p2 = clamp01(position2);
    // An ink placed near the middle is weakened: position 0.5 gives 0.75 and 0.6 gives 0.85. From
    // a distance of 0.25 the factor stays at 1.
    float const n1 = std::min(1.0f, 0.75f + std::fabs(p1 - 0.5f));
    float const n2 = std::min(1.0f, 0.75f + std::fabs(p2 - 0.5f));
    int const width = destination.Width();
    std::vector<float> row(std::size_t(width) * 3);
    for (int y = area.top; y < area.bottom; ++y)
    {
        FilmRows::readRgb(source, area.left, y, width, row.data());
        for (int x = 0; x < width; ++x)
        {
            float* rgb = &row[std::size_t(3 * x)];
            float hsl[3];
            RGBToHSL(rgb, hsl);
            float const l = hsl[2];
            float const h = bump(l, p1) * n1 * s1;
            float const g = bump(l, p2) * n2 * s2;
            // The first ink's share of the mix: h = 0.6 and g = 0.2 give 0.75. Where neither ink
            // reaches, the test avoids dividing zero by zero; both multipliers are then about 1
            // and the choice of t hardly matters.
            float const t = double(h) + double(g) > 1e-7 ? std::min(1.0f, h / (h + g)) : 0.0f;
            float toned[3];
            for (int c = 0; c < 3; ++c)
            {
                // The multiplier moves from 1 at weight 0 to the ink itself at weight 1: an ink
                // component of 0.4 at weight 0.5 gives 0.7.
                float const m2 = (ink2[c] - 1.0f) * g + 1.0f;
                float const m1 = (ink1[c] - 1.0f) * h + 1.0f;
                toned[c] = rgb[c] * ((m1 - m2) * t + m2);
            }
            RGBToHSL(toned, hsl);
            hsl[2] = l;
            HSLToRGB(hsl, rgb);
        }
        FilmRows::copyAlpha(source, destination, area.left, y, width);
        FilmRows::writeRgb(destination, area.left, y, width, row.data());
    }
}

void applyColorSplitToning(RenderParameters const& parameters, ProgressUpdateSink* progress,
                           BFImageBuffer const& source, BFImageBuffer& destination,
                           ColorManager::ColorTransformPtr const& grayFromSRGB,
                           ColorManager::ColorTransformPtr const& rgbFromSRGB)
{
    MediaParams const& params = *parameters.params;
    // The parameter type accepts only a five-element array, that is, a four-letter code and its
    // terminator.
    auto percent = [&params](const char(&code)[5]) {
        return float(EditValue::readSlider(params, fourCharCode(code), 0.0, 100.0)) * 0.01f;
    };
    float const strength1 = percent("BW1s");
    float const strength2 = percent("BW2s");
    float positions[2] = {percent("BW1p"), percent("BW2p")};
    for (float& p : positions)
        FilmRows::transform(grayFromSRGB, &p, 1);
    std::array<float, 3> inks[2] = {inkComponents(params.value(fourCharCode("BW1c")).toString(), destination.organization),
                                    inkComponents(params.value(fourCharCode("BW2c")).toString(), destination.organization)};
    for (auto& ink : inks)
        FilmRows::transform(rgbFromSRGB, ink.data(), 1);
    splitToneColor(source, destination, inks[0].data(), inks[1].data(), strength1, strength2, positions[0],
                   positions[1]);
    parameters.abortTester->ThrowIfAbortRequested();
    if (progress)
        progress->UpdateProgress(1.0);
}

void renderColorSplitToningStrip(int position1, int position2, int strength1, int strength2, QString const& ink1,
                                 QString const& ink2, int count, unsigned char* out)
{
    // The ramp divides by count - 1, which would be zero for a single sample. A count of 5 gives
    // 0, 0.25, 0.5, 0.75 and 1.
    if (count < 2 || !out)
        return;
    PixelOrganization org(ColorModelRGB, 3, false);
    org.SetColorSpace(ColorManager::kSRGB);
    BFImageBuffer strip(org, IntRect(0, 0, count, 1), 4);
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c)
            *TypedSample<float>(strip, i, 0, c) = float(i) / float(count - 1);
    std::array<float, 3> const c1 = inkComponents(ink1, org);
    std::array<float, 3> const c2 = inkComponents(ink2, org);
    splitToneColor(strip, strip, c1.data(), c2.data(), float(strength1) * 0.01f, float(strength2) * 0.01f,
                   float(position1) * 0.01f, float(position2) * 0.01f);
    // Limiting comes before the cast so that it stays within a byte. The cast truncates: 0.5
    // becomes 127.
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c)
            out[3 * i + c] = static_cast<unsigned char>(clamp01(*TypedSample<float>(strip, i, 0, c)) * 255.0f);
}
