/*
 * Darkens or lightens an image by each pixel's distance from a centre, with the vignette's edge at
 * distance 1. ShapeOf first reduces the settings to a few constants. Each pixel position, shifted
 * by the noise fields on request, is then scaled and turned into a distance, from which Falloff
 * and the strength give a gain between 1 and 1 - strength. Lightening pulls samples towards 1 by
 * that gain, while darkening applies a power curve and then multiplies.
 */
#include "ApplyVignette.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "NoiseField.h"
#include "ProgressUpdateSink.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

using FilmSimulatorUtils::VignetteKernel;

namespace {

// What the per-pixel loop needs, worked out once per call.
struct Shape
{
    float lo = 0.0f;
    float hi = 0.0f;
    float band = 1.0f;  // 2 g'
    float exponent = 2.0f;
    float scaleX = 0.0f;
    float scaleY = 0.0f;
    float strength = 0.0f;
};

Shape ShapeOf(IntRect const& frame, VignetteParameters const& p)
{
    Shape s;
    // Maps softness 0..1 to a half-width of about 0.02..1 around the edge, so the band that
    // Falloff divides by is never zero. Softness 0.5 gives g = 0.51, lo = 0.49 and hi = 1.51.
    // Negative or NaN softness counts as 1e-7.
    float const g = std::fmax(p.softness, 1e-7f) * 0.98f + 0.02f;
    s.lo = 1.0f - g;
    s.hi = 1.0f + g;
    s.band = 2.0f * g;
    float const m = p.roundness;
    float axisX = 1.0f;
    float axisY = 1.0f;
    float overall = 1.0f;
    if (m < 0.0f)
    {
        // Negative roundness raises the distance exponent above the 2 of an ellipse, which squares
        // off the corners: -0.5 gives 5, and -1 or less gives 8.
        s.exponent = -m <= 1.0f ? 6.0f * -m + 2.0f : 8.0f;
    }
    else if (frame.Width() > 0 && frame.Height() > 0)
    {
        float const w = float(frame.Width());
        float const h = float(frame.Height());
        float const mn = std::min(w, h);
        float const mx = std::max(w, h);
        // For a 300 x 200 frame and roundness 1, shortSide is 2/3 and overall 1.25, so x is scaled
        // by 1.25 and y by about 0.833, before the caller's own scales. A square frame gets 1 for
        // both.
        float const shortSide = 1.0f + m * (mn / mx - 1.0f);
        overall = 1.0f + m * ((mx / mn - 1.0f) * 0.5f);
        if (w < h)
            axisX = shortSide;
        else if (h < w)
            axisY = shortSide;
        else
            axisX = axisY = shortSide;
    }
    s.scaleX = overall * axisX * p.scaleX;
    s.scaleY = overall * axisY * p.scaleY;
    // Amounts beyond full strength would turn the falloff over.
    s.strength = std::fmin(1.0f, std::fabs(p.amount));
    return s;
}

float Falloff(Shape const& s, float d)
{
    if (d < s.lo)
        return 0.0f;
    if (d > s.hi)
        return 1.0f;
    // A smoothstep, flat at both ends of the band: t = 0.25 gives 0.0625 * 2.5, about 0.156.
    float const t = (d - s.lo) / s.band;
    return std::min(1.0f, std::max(0.0f, t * t * (3.0f - 2.0f * t)));
}

bool IsFloat(BFImageBuffer const& image)
{
    return image.bytesPerSample == 4 && !image.IsPlanar();
}

}  // namespace

void ApplyVignette(VignetteKernel variant, BFImageBuffer const& input, BFImageBuffer& output, IntRect const& frame,
                   NoiseField<float> const& fieldX, NoiseField<float> const& fieldY,
                   VignetteParameters const& parameters, bool distort, VignetteChannelInfo const& channels,
                   ProgressUpdateSink* progress, AbortTester& abortTester)
{
    IntRect const area = input.area.Intersection(output.area);
    if (area.IsEmpty())
        return;
    if (!IsFloat(input) || !IsFloat(output))
        throw std::invalid_argument("ApplyVignette: float pixels only");

    bool const withAlpha = variant == VignetteKernel::BlackAlpha || variant == VignetteKernel::WhiteAlpha;
    // The variant alone chooses between lightening and darkening, since ShapeOf keeps just the
    // size of the amount and drops its sign.
    bool const lighten = variant == VignetteKernel::White || variant == VignetteKernel::WhiteAlpha;
    bool const copyAlpha = withAlpha && input.organization.hasAlpha && output.organization.hasAlpha;
    int const n = std::min({channels.colourChannels, input.organization.colorChannels,
                            output.organization.colorChannels});
    // With no colour channel in common there may still be alpha to copy.
    if (n <= 0 && !copyAlpha)
        return;
    float const z = std::fmin(1.0f, std::fmax(0.0f, channels.burnFactor));
    Shape const s = ShapeOf(frame, parameters);
    int const inStart = input.organization.ColorStart();
    int const outStart = output.organization.ColorStart();
    int const inAlpha = input.organization.AlphaIndex();
    int const outAlpha = output.organization.AlphaIndex();
    double const rows = double(area.Height());

    for (int y = area.top; y < area.bottom; ++y)
    {
        abortTester.ThrowIfAbortRequested();
        if (progress)
            progress->UpdateProgress(double(y - area.top) / rows);
        for (int x = area.left; x < area.right; ++x)
        {
            float px = float(x);
            float py = float(y);
            if (distort)
            {
                // Both fields are read at the pixel's own position, so the x shift does not affect
                // the y lookup.
                Vector2<int> const at(x, y);
                px += fieldX.Value(at);
                py += fieldY.Value(at);
            }
            // The absolute value matters for the pow branch below, where a negative base with a
            // fractional exponent would give NaN.
            float const dx = std::fabs((px - float(parameters.centerX)) * s.scaleX);
            float const dy = std::fabs((py - float(parameters.centerY)) * s.scaleY);
            float const d = s.exponent == 2.0f
                                ? std::sqrt(dx * dx + dy * dy)
                                : std::pow(std::pow(dx, s.exponent) + std::pow(dy, s.exponent), 1.0f / s.exponent);
            float const a = 1.0f - Falloff(s, d) * s.strength;

            float const* from = TypedSample<float>(input, x, y, inStart);
            float* to = TypedSample<float>(output, x, y, outStart);
            if (lighten)
            {
                // With a = 0.5 a sample of 0.2 becomes (0.2 - 1) * 0.5 + 1 = 0.6, while 1 stays 1.
                for (int c = 0; c < n; ++c)
                    to[c * output.channelStep] = (from[c * input.channelStep] - 1.0f) * a + 1.0f;
            }
            else
            {
                // A fully burnt-out pixel (a = 0) is black whatever its value.
                float const e = a > 0.0f ? 1.0f / ((1.0f - z) * a + z) : 0.0f;
                // With z = 1 the exponent is 1 and the result is v * a. With z = 0 and a = 0.5 the
                // exponent is 2: a sample of 0.5 drops to 0.125, but 1 drops just to 0.5, so
                // highlights hold out longer than shadows.
                for (int c = 0; c < n; ++c)
                {
                    float const v = from[c * input.channelStep];
                    // Negative and NaN samples count as 0, which keeps NaN out of the power.
                    to[c * output.channelStep] = a > 0.0f ? std::pow(v > 0.0f ? v : 0.0f, e) * a : 0.0f;
                }
            }
            if (copyAlpha)
                *TypedSample<float>(output, x, y, outAlpha) = *TypedSample<float>(input, x, y, inAlpha);
        }
    }
}
