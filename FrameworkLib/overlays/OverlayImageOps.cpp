/*
 * Does pixel work for overlay layers: blurring, changing between grey and RGB, and weakening an
 * overlay near a protected centre. The three functions share no state. The first two work on
 * 16-bit samples and clip to the areas the buffers have; the third is plain arithmetic for one
 * pixel, to be called for each pixel blended.
 */
#include "OverlayImageOps.h"

#include "BlurImageChannels.h"
#include "Image.h"

#include <algorithm>
#include <cmath>

void blurImage16(BFImageBuffer& buffer, IntRect const& rect, int channelCount, AbortTester& abort,
                 ProgressUpdateSink& progress, float sigmaX, float sigmaY, double from, double to)
{
    if (sigmaX < 0.01f && sigmaY < 0.01f)
        return;
    Image<unsigned short> view(buffer);
    BlurImageChannels(view, rect.Intersection(buffer.area), channelCount, abort, progress, sigmaX, sigmaY, from, to);
}

void convertColorModel16(BFImageBuffer const& source, BFImageBuffer& destination)
{
    int const in = source.organization.colorChannels;
    int const out = destination.organization.colorChannels;
    if (!((in == 3 && out == 1) || (in == 1 && out == 3)))
        return;
    IntRect const area = source.area.Intersection(destination.area);
    int const inStart = source.organization.ColorStart();
    int const outStart = destination.organization.ColorStart();
    bool const alpha = source.organization.hasAlpha && destination.organization.hasAlpha;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            auto sample = [&](int c) { return *TypedSample<uint16_t>(source, x, y, inStart + c); };
            if (in == 3) {
                // The weights add up to 1, so full white at 32768 stays 32768 and the sum cannot
                // exceed the 16-bit range.
                double const grey = 0.2126 * sample(0) + 0.7152 * sample(1) + 0.0722 * sample(2);
                *TypedSample<uint16_t>(destination, x, y, outStart) = uint16_t(std::floor(grey + 0.5));
            } else {
                for (int c = 0; c < 3; ++c)
                    *TypedSample<uint16_t>(destination, x, y, outStart + c) = sample(0);
            }
            if (alpha)
                *TypedSample<uint16_t>(destination, x, y, destination.organization.AlphaIndex()) =
                    *TypedSample<uint16_t>(source, x, y, source.organization.AlphaIndex());
        }
}

float ProtectFalloff(int x, int y, IntRect const& area, float amount, float centreX, float centreY)
{
    double const aw = area.Width();
    double const ah = area.Height();
    double const cx = area.left + std::floor(double(centreX) * aw + 0.5);
    double const cy = area.top + std::floor(double(centreY) * ah + 0.5);
    double const P = amount;
    // With amount 0.5 in a 1000 by 800 area, q is 1.25 / 400 and e is 0.875, so the ring runs from
    // 40 to 600 pixels off the centre.
    double const q = (1.5 - 0.5 * P) / (0.5 * std::min(aw, ah));
    double const r = q * std::hypot(x - cx, y - cy);
    double const e = 1.25 * P + 0.25;
    double t;
    if (r < 1 - e)
        t = 0;
    else if (r > 1 + e)
        t = 1;
    else {
        double const u = (r - (1 - e)) / (2 * e);
        t = std::clamp(u * u * (3 - 2 * u), 0.0, 1.0);
    }
    // At t = 0 this is 1 - 2P: amount 0.25 lets half of the overlay through at the centre, and
    // above 0.5 the result would turn negative without the max.
    return float(std::max(0.0, 1 - (1 - t) * 2 * P));
}
