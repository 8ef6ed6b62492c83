// The analysis maps and statistics of the automatic analysis tools.
#include "AutoAnalysisTools.h"

#include "BFImageBuffer.h"
#include "ColorManager.h"
#include "ColorSpaceConversion.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// There is no check for a null image or for bounds. Coordinates are those of the image's area, not
// offsets from its corner.
float& at(BFImageBufferPtr const& image, int x, int y, int c = 0)
{
    return *TypedSample<float>(*image, x, y, c);
}

}  // namespace

// The done flag is set only after success, so a failed attempt is repeated on the next call. The
// other maps follow the same pattern.
bool AutoAnalysisTools::calc_vspace()
{
    if (vspaceDone)
        return true;
    if (!input || !vspace)
        return false;
    vspace->organization.SetColorSpace(ColorManager::kRLSE);
    if (!colorConversion->RLSEToLCCMean(*input, *vspace, false))
        return false;
    vspaceDone = true;
    dump("vspace", vspace);
    return true;
}

bool AutoAnalysisTools::calc_maxes()
{
    if (maxesDone)
        return true;
    if (!input || !maxes)
        return false;
    forRows(2, [&](int y) {
        for (int x = input->area.left; x < input->area.right; ++x)
        {
            float const* p = TypedSample<float>(*input, x, y, 0);
            // The 0 in the list is a floor: a pixel whose three codes are all negative gets 0.
            at(maxes, x, y) = std::max({p[0], p[1], p[2], 0.0f});
        }
    });
    maxesDone = true;
    dump("maxes", maxes);
    return true;
}

bool AutoAnalysisTools::calc_gaussian()
{
    if (gaussianDone)
        return true;
    if (!gaussian)
        return false;
    IntRect const a = gaussian->area;
    float const W = float(a.Width()), H = float(a.Height());
    // With the default settings the weight peaks in the middle of the width and at 60 % of the
    // height. For a width of 200 the centre is 100 and the spread 66.7, so the left edge, 1.5
    // spreads away, is weighted exp(-2.25), about 0.11, on the centre's row.
    float const cx = centerX * W, cy = centerY * H, sx = W / centerSpread, sy = H / centerSpread;
    for (int y = a.top; y < a.bottom; ++y)
        for (int x = a.left; x < a.right; ++x)
        {
            float const u = (float(x - a.left) - cx) / sx, v = (float(y - a.top) - cy) / sy;
            at(gaussian, x, y) = std::exp(-u * u - v * v);
        }
    gaussianDone = true;
    dump("gaussian", gaussian);
    return true;
}

bool AutoAnalysisTools::calc_meanLuminance()
{
    if (meanDone)
        return true;
    // Makes the centre weight on demand. Both images were allocated for the same area, so one pair
    // of coordinates serves both.
    if (!lcc || !calc_gaussian())
        return false;
    // Doubles keep the sums over many pixels, with codes in the thousands, from losing the small
    // contributions.
    double sum = 0.0, weights = 0.0;
    for (int y = lcc->area.top; y < lcc->area.bottom; ++y)
        for (int x = lcc->area.left; x < lcc->area.right; ++x)
        {
            double const g = at(gaussian, x, y);
            sum += double(at(lcc, x, y)) * g;
            weights += g;
        }
    meanLuminance = float(sum / weights);
    meanDone = true;
    return true;
}

bool AutoAnalysisTools::calc_satWeighting()
{
    // Comes before the done test because the brightness weight below needs the mean luminance.
    if (!calc_meanLuminance())
        return false;
    if (satWeightingDone)
        return true;
    if (!input || !satWeighting || !calc_vspace())
        return false;
    forRows(8, [&](int y) {
        for (int x = input->area.left; x < input->area.right; ++x)
        {
            float const B = at(vspace, x, y, 0), gm = at(vspace, x, y, 1), ill = at(vspace, x, y, 2);
            float const chroma = std::sqrt(gm * gm + ill * ill);
            // Rises linearly between a chroma of 30 and 300, without a jump at either end: 165
            // lies halfway and gives 0.1 + 0.45 = 0.55.
            float const chromaWeight =
                chroma < 30.0f ? 0.1f : (chroma > 300.0f ? 1.0f : 0.1f + 0.9f * (chroma - 30.0f) / 270.0f);
            // Grows by a third per stop above the mean luminance: 1.5 stops give 0.5, and about 3
            // stops reach 1. Anything less than 0.6 stops above the mean gets 0.2. With both
            // floors the product is at least 0.02, so no pixel is left out entirely.
            float const brightnessWeight =
                std::min(std::max((B - meanLuminance) * 0.3333f / codeValuesPerStop, 0.2f), 1.0f);
            at(satWeighting, x, y) = brightnessWeight * chromaWeight;
        }
    });
    satWeightingDone = true;
    dump("satWeighting", satWeighting);
    return true;
}

// Writes each pixel's local range, the highest minus the lowest value under the kernel. There is
// one done flag whatever the arguments, so until the next input a call with another source, output
// or channel returns true without computing anything. Both callers here pass the same arguments.
bool AutoAnalysisTools::calc_modulation(BFImageBufferPtr const& source, BFImageBufferPtr const& output, int channel)
{
    if (modulationDone)
        return true;
    if (!input || !source || !output || kernelValues.empty())
        return false;
    // The disc's taps as (dx, dy); every pixel's range over them, mirrored
    // into the source at its edges.
    std::vector<std::pair<int, int>> taps;
    for (int r = 0; r < kernelRows; ++r)
        for (int c = 0; c < kernelColumns; ++c)
            if (kernelValues[size_t(r * kernelColumns + c)] != 0.0f)
                taps.emplace_back(c - kernelColumns / 2, r - kernelRows / 2);
    // A negative channel selects every colour channel of the output.
    int const first = channel >= 0 ? channel : 0;
    int const last = channel >= 0 ? channel : output->organization.colorChannels - 1;
    IntRect const s = source->area;
    forRows(8, [&](int y) {
        for (int x = processingArea.left; x < processingArea.right; ++x)
            for (int c = first; c <= last; ++c)
            {
                // The start values lie outside any real code, so the first tap replaces both. Taps
                // of 9000, 9500 and 10200 give a modulation of 1200.
                float low = 1e30f, high = -1e30f;
                for (auto const& t : taps)
                {
                    int const sx = mirrorCoordinate(x + t.first, s.left, s.right - 1);
                    int const sy = mirrorCoordinate(y + t.second, s.top, s.bottom - 1);
                    float const v = at(source, sx, sy, c);
                    low = std::min(low, v);
                    high = std::max(high, v);
                }
                at(output, x, y, c) = taps.empty() ? -2e30f : high - low;
            }
    });
    modulationDone = true;
    dump("modulation", output);
    return true;
}

bool AutoAnalysisTools::calc_edge_mask()
{
    if (edgeMaskDone)
        return true;
    if (!edgeMask || !calc_modulation(lcc, modulation, 0))
        return false;
    float const low = Ethr1 * codeValuesPerStop, high = Ethr2 * codeValuesPerStop;
    forRows(2, [&](int y) {
        for (int x = input->area.left; x < input->area.right; ++x)
        {
            float const m = at(modulation, x, y);
            // With the default thresholds and 1000 codes per stop, this marks modulations strictly
            // between 400 and 2000. Flat areas fall below the band and the hardest edges above it;
            // both get 0.
            at(edgeMask, x, y) = (m > low && m < high) ? 1.0f : 0.0f;
        }
    });
    edgeMaskDone = true;
    dump("emask", edgeMask);
    return true;
}

bool AutoAnalysisTools::calc_highlightColor(float fraction, float* chroma)
{
    // Reset before the checks, so that after a failure the previous colour is not taken for a
    // valid one.
    highlightColor[0] = highlightColor[1] = 0.0f;
    highlightColorValid = false;
    // The map is not made here; calc_vspace() must have succeeded for this input beforehand.
    if (!vspace || !vspaceDone)
        return false;
    // With a fraction of 0.05, more than 2.5 % clipped pixels end the search: too much of the
    // brightest part has then lost its colour.
    if (levels.clippedFraction > fraction / 2.0f)
        return false;
    float const* p = levels.percentileLevels;
    // A smaller fraction selects a higher percentile and so a narrower band: 0.02 uses entry 11,
    // while anything above 0.1 uses entry 8.
    float const lower = fraction <= 0.005f ? p[13]
                        : fraction <= 0.01f ? p[12]
                        : fraction <= 0.025f ? p[11]
                        : fraction <= 0.05f ? p[10]
                        : fraction <= 0.1f ? p[9]
                                           : p[8];
    double gm = 0.0, ill = 0.0, count = 0.0;
    for (int y = vspace->area.top; y < vspace->area.bottom; ++y)
        for (int x = vspace->area.left; x < vspace->area.right; ++x)
        {
            float const B = at(vspace, x, y, 0);
            // Both limits are exclusive, which keeps pixels at or above the clipping threshold out
            // of the mean.
            if (B > lower && B < levels.clipThreshold)
            {
                gm += at(vspace, x, y, 1);
                ill += at(vspace, x, y, 2);
                count += 1.0;
            }
        }
    // No pixel in the band shows no colour: that is no highlight colour, not
    // a neutral one.
    if (count == 0.0)
        return false;
    highlightColor[0] = float(gm / count), highlightColor[1] = float(ill / count);
    highlightChroma = std::sqrt(highlightColor[0] * highlightColor[0] + highlightColor[1] * highlightColor[1]);
    highlightColorValid = true;
    if (chroma)
        *chroma = highlightChroma;
    return true;
}

bool AutoAnalysisTools::calc_levels()
{
    if (!input || !lcc)
        return false;
    return levels.compute(*input, *lcc);
}

bool AutoAnalysisTools::calc_dynamicRange()
{
    // The distance between two percentile levels in stops: 12000 and 3000 at 1000 codes per stop
    // give 9. An image of a single tone gives 0, which is reported as failure.
    dynamicRange = (levels.percentileLevels[13] - levels.percentileLevels[0]) / codeValuesPerStop;
    return dynamicRange > 0.0f;
}

bool AutoAnalysisTools::calc_brightnessValue()
{
    // Without exposure data in the capture information, brightnessValue keeps the value it had.
    if (!capture.hasExposure() || !calc_meanLuminance())
        return false;
    capture.computeApex();
    brightnessValue = capture.Bv;
    return true;
}

bool AutoAnalysisTools::calc_modulationStats()
{
    if (!calc_modulation(lcc, modulation, 0))
        return false;
    IntRect const area = lcc->area;
    // Half a stop below the top percentile: a level of 14000 gives 13500. The levels must
    // therefore have been computed already.
    float const top = levels.percentileLevels[PercentileLevels::kCount - 1] - 0.5f * codeValuesPerStop;
    float const shadow = 2.0f * codeValuesPerStop, strong = 1.5f * codeValuesPerStop;
    double highSum = 0.0, shadowSum = 0.0;
    int64_t highCount = 0, shadowCount = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
        {
            float const m = at(modulation, x, y);
            // Strong edges are left out of the sums and counts but still belong to the total area
            // the shares are divided by.
            if (m > strong)
                continue;
            float const L = at(lcc, x, y, 0);
            if (L >= top)
                highSum += m, ++highCount;
            else if (L <= shadow)
                shadowSum += m, ++shadowCount;
        }
    double const pixels = double(std::max<int64_t>(1, int64_t(area.Width()) * area.Height()));
    // With no pixel counted the sum itself, 0, is used, which avoids dividing zero by zero.
    Hmod = highCount > 1 ? float(highSum / double(highCount)) : float(highSum);
    Harea = highCount > 1 ? float(double(highCount) / pixels) : float(highCount);
    Smod = shadowCount > 1 ? float(shadowSum / double(shadowCount)) : float(shadowSum);
    Sarea = shadowCount > 1 ? float(double(shadowCount) / pixels) : float(shadowCount);
    // Both ramps must be above zero for a result: a highlight share of 0.1 and a modulation of 25
    // each give 0.5, so delta is 250 at 1000 codes per stop. The value is only printed.
    float const delta = std::clamp((Harea - 0.05f) / 0.1f, 0.0f, 1.0f) * codeValuesPerStop *
                        std::clamp((Hmod - 10.0f) / 30.0f, 0.0f, 1.0f);
    // A diagnostic for whoever runs the analysis from a terminal.
    std::printf("delta based on modulation %f\n", double(delta));
    std::printf("Hmod %f    Smod %f \n", double(Hmod), double(Smod));
    std::printf("Harea %f   Sarea %f \n", double(Harea), double(Sarea));
    std::printf("\n");
    std::fflush(stdout);
    return true;
}
