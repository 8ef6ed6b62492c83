/*
 * Bakes the tone curves into a one-row image and maps pictures through it. fillColorToneTable
 * replaces the ramp in the table with curve values; applyColorToneTable copies the first row into
 * one plain vector per channel and interpolates between neighbouring entries. When the fill
 * returns false the table still holds the ramp, which maps 0..1 onto itself.
 */
#include "ColorToneTable.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "FilmSimulatorPixelRows.h"
#include "FilmToneFunctions.h"
#include "ProgressUpdateSink.h"
#include "RenderParameters.h"

#include <algorithm>
#include <vector>

bool fillColorToneTable(RenderParameters& parameters, ProgressUpdateSink* sink, BFImageBuffer& table)
{
    ToneCurveData curve = pushedToneCurve(*parameters.params);
    if (curve.isIdentity())
        return false;
    int const start = table.organization.ColorStart();
    int const channels = std::min(3, table.organization.colorChannels);
    double const rows = std::max(1, table.Height());
    for (int y = table.area.top; y < table.area.bottom; ++y)
    {
        parameters.abortTester->ThrowIfAbortRequested();
        for (int x = table.area.left; x < table.area.right; ++x)
        {
            float* p = TypedSample<float>(table, x, y, start);
            // Curves 1 to 3 belong to the channels and curve 0 is the master. The master works on
            // the channel curves' results, so swapping the two loops would change the colours.
            for (int c = 0; c < channels; ++c)
                p[c * table.channelStep] = curve.evaluate(c + 1, p[c * table.channelStep]);
            for (int c = 0; c < channels; ++c)
                p[c * table.channelStep] = curve.evaluate(0, p[c * table.channelStep]);
        }
        if (sink)
            sink->UpdateProgress(double(y - table.area.top + 1) / rows);
    }
    return true;
}

void applyColorToneTable(BFImageBuffer const& table, BFImageBuffer const& source, BFImageBuffer& destination,
                         ProgressUpdateSink* sink)
{
    IntRect const& area = destination.area;
    if (area.IsEmpty())
        return;
    int const n = table.Width();
    int const channels = std::min({3, table.organization.colorChannels, destination.organization.colorChannels});
    // Interpolation needs two entries; with fewer, or with no colour channel, the destination is
    // left as it is.
    if (n < 2 || channels < 1)
        return;
    std::vector<float> entries[3];
    int const tableStart = table.organization.ColorStart();
    for (int c = 0; c < channels; ++c)
    {
        entries[c].resize(std::size_t(n));
        for (int i = 0; i < n; ++i)
            entries[c][std::size_t(i)] = *TypedSample<float>(table, table.area.left + i, table.area.top, tableStart + c);
    }
    bool const copyAlpha = destination.organization.hasAlpha && source.organization.hasAlpha &&
                           !FilmSimulatorUtils::containsMemoryOf(source, destination);
    float const last = float(n - 1);
    int const sourceStart = source.organization.ColorStart();
    int const destinationStart = destination.organization.ColorStart();
    int const width = destination.Width();
    for (int y = area.top; y < area.bottom; ++y)
    {
        if (sink)
            sink->UpdateProgress(double(y - area.top) / double(destination.Height()));
        float const* in = TypedSample<float>(source, area.left, y, sourceStart);
        float* out = TypedSample<float>(destination, area.left, y, destinationStart);
        for (int x = 0; x < width; ++x, in += source.pixelStep, out += destination.pixelStep)
        {
            for (int c = 0; c < channels; ++c)
            {
                std::vector<float> const& t = entries[c];
                // Positions below -2 or beyond the end read the end entries
                // as they would unlimited; limiting keeps the truncation defined.
                float p = in[c * source.channelStep] * last;
                // NaN fails the comparison as well and takes -2, which reads the first entry.
                p = p > -2.0f ? std::min(p, last) : -2.0f;
                // Truncation goes towards zero, so p = -0.5 gives i = 0 and a fraction of -0.5,
                // extending the line through the first two entries below zero. With 256 entries,
                // an input of 0.5 gives p = 127.5, halfway between entries 127 and 128.
                int const i = int(p);
                // Limiting both indices makes the ends flat: at p = last both reads return the
                // last entry, and for p at or below -1 both return the first, so the fraction has
                // no effect.
                float const lower = t[std::size_t(std::max(0, std::min(i, n - 1)))];
                float const upper = i < -1 ? t[0] : t[std::size_t(std::max(0, std::min(i + 1, n - 1)))];
                out[c * destination.channelStep] = lower + (upper - lower) * (p - float(i));
            }
            // in and out point at the first colour sample, so alpha is reached by its offset from
            // there, which is negative if alpha is stored first.
            if (copyAlpha)
                out[(destination.organization.AlphaIndex() - destinationStart) * destination.channelStep] =
                    in[(source.organization.AlphaIndex() - sourceStart) * source.channelStep];
        }
    }
    if (sink)
        sink->UpdateProgress(1.0);
}
