/*
 * Filters the image on the processor, one template per mode, instantiated for 16-bit and float
 * input. Each mode settles its area and channels, then passes a callback to forEachRun or
 * forEachPixel, which walks the interior with direct reads and the remaining border with mirrored
 * ones. The callback gathers a window per channel, and most modes turn it into medians along lines
 * or zones through EstimateSets and pull the centre sample towards them by noise weight. Rows run
 * in parallel: a callback may write only the pixels it was given and must keep its working arrays
 * local.
 */
#include "DirectionalMedianZone.h"

#include <algorithm>
#include <cmath>

namespace {

struct Offset
{
    int dx, dy;
};

// The estimate sets of the window: four lines, then four zones.
constexpr Offset kLines3[4][3] = {
    {{-1, 0}, {0, 0}, {1, 0}},
    {{0, -1}, {0, 0}, {0, 1}},
    {{-1, -1}, {0, 0}, {1, 1}},
    {{1, -1}, {0, 0}, {-1, 1}},
};
// The four 2 x 2 blocks that contain the centre pixel.
constexpr Offset kBlocks3[4][4] = {
    {{-1, -1}, {0, -1}, {-1, 0}, {0, 0}},
    {{0, -1}, {1, -1}, {0, 0}, {1, 0}},
    {{-1, 0}, {0, 0}, {-1, 1}, {0, 1}},
    {{0, 0}, {1, 0}, {0, 1}, {1, 1}},
};
// The first four sets are straight lines and the last four bent ones. Callers rely on that order:
// index 4 and up counts as a zone, and 2 and 3 are the diagonals.
constexpr Offset kLines5[8][5] = {
    {{-2, 0}, {-1, 0}, {0, 0}, {1, 0}, {2, 0}},
    {{0, -2}, {0, -1}, {0, 0}, {0, 1}, {0, 2}},
    {{-2, -2}, {-1, -1}, {0, 0}, {1, 1}, {2, 2}},
    {{2, -2}, {1, -1}, {0, 0}, {-1, 1}, {-2, 2}},
    {{-2, -1}, {-1, 0}, {0, 0}, {1, 0}, {2, 1}},
    {{-2, 1}, {-1, 0}, {0, 0}, {1, 0}, {2, -1}},
    {{-1, -2}, {0, -1}, {0, 0}, {0, 1}, {1, 2}},
    {{1, -2}, {0, -1}, {0, 0}, {0, 1}, {-1, 2}},
};

// Sample indices of one estimate set in a side x side window array.
template <int N>
void indicesOf(Offset const (&set)[N], int side, int* out)
{
    // The window is stored row by row, so in a window of side 5 the offset (1, -1) becomes (-1 +
    // 2) * 5 + 1 + 2 = 8.
    int const h = side / 2;
    for (int k = 0; k < N; ++k)
        out[k] = (set[k].dy + h) * side + set[k].dx + h;
}

// The estimates of one window: which sets, as indices into the window.
struct EstimateSets
{
    int lines3[4][3];
    int blocks3[4][4];
    int lines5[8][5];

    explicit EstimateSets(int side)
    {
        for (int i = 0; i < 4; ++i)
        {
            indicesOf(kLines3[i], side, lines3[i]);
            indicesOf(kBlocks3[i], side, blocks3[i]);
        }
        // The five-sample sets do not fit a window of side 3, so lines5 stays unset there and
        // line5 must not be called. The three-sample sets are indexed for either side, which lets
        // a 5 x 5 window also serve 3 x 3 estimates.
        if (side >= 5)
            for (int i = 0; i < 8; ++i)
                indicesOf(kLines5[i], side, lines5[i]);
    }

    // Median of line i (3 samples) or block i (4 samples) or five-sample set i.
    float line3(float const* w, int i) const
    {
        float const p[3] = {w[lines3[i][0]], w[lines3[i][1]], w[lines3[i][2]]};
        return DirectionalMedianZone::median_3x1(p);
    }
    float block3(float const* w, int i) const
    {
        // Works on a copy, because the median helper reorders its array and the next sets still
        // need the window intact.
        float p[4] = {w[blocks3[i][0]], w[blocks3[i][1]], w[blocks3[i][2]], w[blocks3[i][3]]};
        return DirectionalMedianZone::optimum_median4(p);
    }
    float line5(float const* w, int i) const
    {
        float p[5] = {w[lines5[i][0]], w[lines5[i][1]], w[lines5[i][2]], w[lines5[i][3]], w[lines5[i][4]]};
        return DirectionalMedianZone::optimum_median5(p);
    }
};

// An index into a table of n entries from a float sample: clamped, NaN to 0.
inline int tableIndex(float v, int low, int n)
{
    // The negated test also catches NaN. The upper bound is checked before the cast, as converting
    // a float beyond the range of int is undefined: 70000 gives 65535 in a table of 65536 entries.
    if (!(v >= float(low)))
        return 0;
    return v >= float(n - 1) ? n - 1 : int(v);
}

} // namespace

// Calls perRun for the interior in runs of up to kRun pixels and then for the rest of the
// processing area one pixel at a time. The caller must pass an interior whose windows lie wholly
// inside the input, because nothing on that path checks coordinates.
template <typename T, typename PerRun>
void DirectionalMedianZone::forEachRun(IntRect const& interior, int side, PerRun const& perRun)
{
    BFImageBuffer const& in = *inImg;
    int const h = side / 2;
    int const first = in.area.left, last = in.area.right - 1;
    int const top = in.area.top, bottom = in.area.bottom - 1;
    // Takes one pointer per window row and steps along it, which is valid only while the whole row
    // of the window is inside the input.
    auto inner = [&](int x, int y, int c, float* w) {
        for (int dy = -h; dy <= h; ++dy)
        {
            T const* row = TypedSample<T>(in, x - h, y + dy, c);
            for (int k = 0; k < side; ++k)
                w[(dy + h) * side + k] = float(row[int64_t(k) * in.pixelStep]);
        }
    };
    auto mirrored = [&](int x, int y, int c, float* w) {
        for (int dy = -h; dy <= h; ++dy)
        {
            int const yy = mirrorCoordinate(y + dy, top, bottom);
            for (int dx = -h; dx <= h; ++dx)
                w[(dy + h) * side + dx + h] = float(*TypedSample<T>(in, mirrorCoordinate(x + dx, first, last), yy, c));
        }
        // The centre is always the pixel's own sample, read without mirroring.
        w[h * side + h] = float(*TypedSample<T>(in, x, y, c));
    };
    IntRect const area = processingArea;
    int const threads = threadsForArea(outImg->area, 0, 25000);
    if (!interior.IsEmpty())
    {
#pragma omp parallel for schedule(static) num_threads(threads)
        for (int y = interior.top; y < interior.bottom; ++y)
            for (int x = interior.left; x < interior.right; x += kRun)
                perRun(x, std::min(kRun, interior.right - x), y, inner);
    }
    if (interior == area)
        return;
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
        {
            // The border pass scans the whole area and skips what the first pass has done, so each
            // pixel is filtered exactly once.
            if (x >= interior.left && x < interior.right && y >= interior.top && y < interior.bottom)
                continue;
            perRun(x, 1, y, mirrored);
        }
}

template <typename T, typename PerPixel>
void DirectionalMedianZone::forEachPixel(IntRect const& interior, int side, PerPixel const& perPixel)
{
    // Uses the run walk with the run taken apart, for modes that gain nothing from filtering
    // neighbours together.
    forEachRun<T>(interior, side, [&](int x, int count, int y, auto const& gather) {
        for (int i = 0; i < count; ++i)
            perPixel(x + i, y, gather);
    });
}

bool DirectionalMedianZone::rgbChannels(int& first, int& end)
{
    // The amount is required by the call but dropped here; a mode that blends by it asks
    // channelRange again.
    float amount = 0.0f;
    // Only three channels have a noise level.
    return computeInnerArea(false) && channelRange(*inImg, first, end, amount) && end <= 3 &&
           end <= outImg->organization.colorChannels;
}

// Weighs the medians of the four lines against the sample itself in a single pass. Distances are
// measured from the original sample, not from a running result, so no line influences the weight
// of another.
template <typename T>
bool DirectionalMedianZone::filter_SignalIndependent()
{
    int first = 0, end = 0;
    if (!rgbChannels(first, end))
        return false;
    float const var[3] = {noiseSigma[0] * noiseSigma[0], noiseSigma[1] * noiseSigma[1],
                          noiseSigma[2] * noiseSigma[2]};
    int const side = kernelColumns;
    EstimateSets const sets(side);
    BFImageBuffer const& out = *outImg;
    forEachPixel<T>(innerArea, side, [&](int x, int y, auto const& gather) {
        float w[25];
        for (int c = first; c < end; ++c)
        {
            gather(x, y, c, w);
            float const v = w[(side / 2) * side + side / 2];
            // Twice the noise variance is the unit of squared distance: with a sigma of 5 it is
            // 50, and a median 10 away from the sample has the normalised distance 100 / 50 = 2.
            float const d = var[c] * 2.0f;
            float result = v;
            // A channel with zero noise is copied through, which also avoids dividing by 0.
            if (d != 0.0f)
            {
                float sum = v, wsum = 1.0f;
                for (int i = 0; i < 4; ++i)
                {
                    float const e = side == 3 ? sets.line3(w, i) : sets.line5(w, i);
                    float const weight = rangeWeight((e - v) * (e - v) / d);
                    sum += weight * e;
                    wsum += weight;
                }
                result = sum / wsum;
            }
            *TypedSample<float>(out, x, y, c) = result;
        }
    });
    return true;
}

// Takes the noise variance from the table at the sample's own value, then combines the estimates
// of up to four neighbouring pixels and their channels side by side. Dark samples with a low
// signal-to-noise ratio can be blended further towards a plain average or median.
template <typename T>
bool DirectionalMedianZone::filter_EvarianceModel_Zonal()
{
    int first = 0, end = 0;
    if (!rgbChannels(first, end))
        return false;
    for (int c = first; c < end; ++c)
        if (!varianceTables[c])
            return false;
    int const side = kernelColumns;
    float const gamma = 2.0f * lumaStrength * lumaStrength / varianceDivisor;
    // At most 1, reached once the strength is at or above the break: a strength of 0.5 with a
    // break of 2 gives 0.25.
    float const lowStrength = std::min(lumaStrength, lumaStrengthBreak) / lumaStrengthBreak;
    int const count = useZones ? 8 : 4;
    EstimateSets const sets(side);
    BFImageBuffer const& out = *outImg;
    forEachRun<T>(innerArea, side, [&](int x0, int pixels, int y, auto const& gather) {
        // Chain j = 3 i + c: channel c of pixel x0 + i.
        float w[3 * kRun][25];
        float e[3 * kRun][8];
        // Channels outside first .. end still occupy chains, and the combination reads the
        // variance, count and start value of every chain. The zeros make those chains harmless: a
        // count of 0 leaves them alone.
        float p[3 * kRun] = {};
        float eVar[3 * kRun] = {};
        float snr[3 * kRun] = {};
        int n[3 * kRun] = {};
        float gammas[3 * kRun];
        std::fill(gammas, gammas + 3 * kRun, gamma);
        for (int i = 0; i < pixels; ++i)
            for (int c = first; c < end; ++c)
            {
                int const j = 3 * i + c;
                gather(x0 + i, y, c, w[j]);
                float const v = w[j][(side / 2) * side + side / 2];
                float const V = varianceTables[c][tableIndex(v, 0, kVarianceTableSize)];
                for (int k = 0; k < count; ++k)
                {
                    if (side == 3)
                        e[j][k] = k < 4 ? sets.line3(w[j], k) : sets.block3(w[j], k - 4);
                    else
                        e[j][k] = sets.line5(w[j], k);
                }
                // The squared signal-to-noise ratio; the added 1 keeps a sample of 0 from making
                // it 0 and the next division infinite.
                float const s2 = (v + 1.0f) * (v + 1.0f) / V;
                // Widens the variance where the signal is weak. With V = 100, a sample of 99 has
                // s2 = 100 and a factor of 1.02, while a sample of 9 has s2 = 1 and a factor of 3,
                // so it is smoothed more.
                float const prime = useSnrWeighting ? 1.0f + 2.0f / s2 : 1.0f;
                float const d = prime * gamma * V;
                p[j] = v;
                eVar[j] = prime * V;
                // Without a noise range there is nothing to weigh by, so the chain gets no
                // estimates and keeps its sample.
                n[j] = d != 0.0f ? count : 0;
                snr[j] = std::sqrt(s2);
            }
        // Three iterations, each starting from the result of the one before. The chain count is at
        // most 3 * kRun, the size of the arrays.
        combine_estimates_side_by_side(e, n, p, eVar, gammas, 3 * pixels, 3);
        for (int i = 0; i < pixels; ++i)
            for (int c = first; c < end; ++c)
            {
                int const j = 3 * i + c;
                if (lowValueSNR > snr[j])
                {
                    // The blend grows from 0 at the threshold to lowStrength at a ratio of 0: with
                    // lowValueSNR = 3, a ratio of 1.5 and lowStrength = 1 it is 0.5.
                    float const s = (1.0f - snr[j] / lowValueSNR) * lowStrength;
                    if (useAverageLowValues)
                        p[j] = p[j] * (1.0f - s) + s * combine_average(e[j], count);
                    if (useMedianLowValues)
                    {
                        // The median reorders the window, which is fine at this point because the
                        // estimates have already been taken from it. With both blends on, it acts
                        // on the result of the average.
                        float const m = side == 3 ? opt_median_3x3(w[j]) : opt_median_5x5(w[j]);
                        p[j] = p[j] * (1.0f - s) + s * m;
                    }
                }
                *TypedSample<float>(out, x0 + i, y, c) = p[j];
            }
    });
    return true;
}

// Filters luma (channel 0) and the two chroma channels with strengths, windows and pyramid limits
// of their own. The variance tables are for RGB, so each pixel is converted to RGB for the lookup
// and the variances are carried back to LCC. Channels that are switched off are still written, as
// float copies of the input.
template <typename T>
bool DirectionalMedianZone::filter_LCC()
{
    if (!computeInnerArea(false))
        return false;
    if (inImg->organization.colorChannels < 3 || outImg->organization.colorChannels < 3)
        return false;
    for (int c = 0; c < 3; ++c)
        if (!varianceTables[c])
            return false;
    // Every 5 x 5 window of the shrunk area lies inside the input.
    innerArea = processingArea.Expanded(-2);
    if (innerArea.IsEmpty())
        innerArea = IntRect();
    needsBorderPass = !(innerArea == processingArea);

    int win[3] = {kernelColumns, kernelColumns, kernelColumns};
    // A maximum of 0 means no cap. With kernelColumns = 5 and lumaWindowMax = 3, luma uses the 3 x
    // 3 sets; a cap of 1 turns the channel off further down.
    if (lumaWindowMax != 0 && lumaWindowMax < win[0])
        win[0] = lumaWindowMax;
    for (int c = 1; c < 3; ++c)
        if (chromaWindowMax != 0 && chromaWindowMax < win[c])
            win[c] = chromaWindowMax;
    if (lumaStrength <= 0.005f)
        win[0] = 0;
    if (chromaStrength <= 0.005f)
        win[1] = win[2] = 0;
    float const gamma[3] = {2.0f * lumaStrength * lumaStrength / varianceDivisor,
                            2.0f * chromaStrength * chromaStrength / varianceDivisor,
                            2.0f * chromaStrength * chromaStrength / varianceDivisor};
    bool doChannel[3] = {true, true, true};
    // Levels count from 0, so a maximum of 2 filters pyramid levels 0 and 1 and leaves level 2 as
    // it is.
    if (lumaStrength < 0.005f || lumaMaxPyramidLevel <= pyramidIndex)
        doChannel[0] = false;
    if (chromaStrength < 0.005f || chromaMaxPyramidLevel <= pyramidIndex)
        doChannel[1] = doChannel[2] = false;
    for (int c = 0; c < 3; ++c)
        if (win[c] <= 1)
            doChannel[c] = false;
    // For independent noise, the variance of a weighted sum is the sum of the variances times the
    // squared weights, hence the squared matrix.
    float squared[9];
    for (int i = 0; i < 9; ++i)
        squared[i] = rgbToLcc[i] * rgbToLcc[i];

    // The gathered window is 5 x 5 even when a channel uses 3 x 3 sets, so one set of indices and
    // one interior serve all channels.
    int const side = 5;
    EstimateSets const sets(side);
    BFImageBuffer const& out = *outImg;
    BFImageBuffer const& in = *inImg;
    forEachRun<T>(innerArea, side, [&](int x0, int pixels, int y, auto const& gather) {
        // Chain j = 3 i + c: channel c of pixel x0 + i.
        float w[3 * kRun][25];
        float e[3 * kRun][8];
        int n[3 * kRun] = {};
        float eVar[3 * kRun];
        float result[3 * kRun];
        float gammas[3 * kRun];
        for (int i = 0; i < pixels; ++i)
        {
            float* centre = result + 3 * i;
            for (int c = 0; c < 3; ++c)
            {
                // A channel left as it is needs its centre only.
                if (doChannel[c])
                    gather(x0 + i, y, c, w[3 * i + c]);
                // All three centres are needed even if only one channel is filtered, because the
                // conversion to RGB mixes them. They also serve as the starting values of the
                // combination; index 12 is the middle of the 5 x 5 window.
                centre[c] = doChannel[c] ? w[3 * i + c][12] : float(*TypedSample<T>(in, x0 + i, y, c));
            }
            float rgbVars[3];
            for (int k = 0; k < 3; ++k)
            {
                float const v = lccToRgb[3 * k] * centre[0] + lccToRgb[3 * k + 1] * centre[1] +
                                lccToRgb[3 * k + 2] * centre[2];
                rgbVars[k] = varianceTables[k][tableIndex(v, 1, kVarianceTableSize)];
            }
            for (int c = 0; c < 3; ++c)
            {
                int const j = 3 * i + c;
                gammas[j] = gamma[c];
                eVar[j] =
                    squared[3 * c] * rgbVars[0] + squared[3 * c + 1] * rgbVars[1] + squared[3 * c + 2] * rgbVars[2];
                // The count stays 0 for a channel that is off or whose variance is below 1 or not
                // a number, so the combination returns its centre unchanged.
                if (!doChannel[c] || !(eVar[j] >= 1.0f))
                    continue;
                // Luma never uses the two diagonal lines. With zones on it therefore has 6
                // estimates, against up to 8 for chroma, which is all that e[j] can hold.
                bool const diagonals = c > 0 && useDiagonals;
                for (int k = 0; k < 4; ++k)
                {
                    if (k >= 2 && !diagonals)
                        continue;
                    e[j][n[j]++] = win[c] == 3 ? sets.line3(w[j], k) : sets.line5(w[j], k);
                }
                if (useZones)
                    for (int k = 0; k < 4; ++k)
                        e[j][n[j]++] = win[c] == 3 ? sets.block3(w[j], k) : sets.line5(w[j], k + 4);
            }
        }
        combine_estimates_side_by_side(e, n, result, eVar, gammas, 3 * pixels, 3);
        for (int i = 0; i < pixels; ++i)
            for (int c = 0; c < 3; ++c)
                *TypedSample<float>(out, x0 + i, y, c) = result[3 * i + c];
    });
    return true;
}

// Takes the medians of the nine 3 x 3 zones inside the 5 x 5 window, then their mean in the
// interior or their median at the border. No noise model is involved, so neither variance tables
// nor the limit of three channels apply.
template <typename T>
bool DirectionalMedianZone::dark_5x5_Zonal()
{
    // A margin of 2 whatever the window; the interior stays inside the
    // processing area (nothing outside it is written).
    IntRect const grown = outImg->area.Expanded(2).Intersection(inImg->area).Expanded(-2);
    innerArea = grown.Intersection(processingArea);
    if (innerArea.IsEmpty())
        innerArea = IntRect();
    needsBorderPass = !(innerArea == processingArea);
    int first = 0, end = 0;
    float amount = 0.0f;
    if (!channelRange(*inImg, first, end, amount) || end > outImg->organization.colorChannels)
        return false;
    IntRect const interior = innerArea;
    BFImageBuffer const& out = *outImg;
    forEachPixel<T>(interior, 5, [&](int x, int y, auto const& gather) {
        // The callback serves both passes, so it works out for itself which rule applies to this
        // pixel.
        bool const inside = x >= interior.left && x < interior.right && y >= interior.top && y < interior.bottom;
        float w[25];
        for (int c = first; c < end; ++c)
        {
            gather(x, y, c, w);
            float zones[9];
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i)
                {
                    float zone[9];
                    // Zone (i, j) has its top left corner at column i and row j of the window, and
                    // (1, 1) is the one centred on the pixel. It is copied because the median
                    // reorders its input.
                    for (int b = 0; b < 3; ++b)
                        for (int a = 0; a < 3; ++a)
                            zone[b * 3 + a] = w[(j + b) * 5 + i + a];
                    zones[j * 3 + i] = opt_median_3x3(zone);
                }
            float result;
            if (inside)
            {
                float sum = 0.0f;
                for (float z : zones)
                    sum += z;
                result = sum / 9.0f;
            }
            else
                result = opt_median_3x3(zones);
            *TypedSample<float>(out, x, y, c) = result;
        }
    });
    return true;
}

// Moves each sample towards the median of its whole window, by the noise weight times the amount.
// With a weight of 0.5 and an amount of 0.5 the sample goes a quarter of the way.
template <typename T>
bool DirectionalMedianZone::filter_EvarianceModel_area()
{
    int first = 0, end = 0;
    if (!rgbChannels(first, end))
        return false;
    for (int c = first; c < end; ++c)
        if (!varianceTables[c])
            return false;
    float amount = 0.0f;
    int unusedFirst = 0, unusedEnd = 0;
    // Called again only for the amount, which rgbChannels does not pass on.
    channelRange(*inImg, unusedFirst, unusedEnd, amount);
    int const side = kernelColumns;
    float const gammaArea = 4.0f * lumaStrength * lumaStrength / varianceDivisor;
    int const top = int(rangeTable.size()) - 1;
    BFImageBuffer const& out = *outImg;
    forEachPixel<T>(innerArea, side, [&](int x, int y, auto const& gather) {
        float w[25];
        for (int c = first; c < end; ++c)
        {
            gather(x, y, c, w);
            float const v = w[(side / 2) * side + side / 2];
            float const V = varianceTables[c][tableIndex(v, 0, kVarianceTableSize)];
            float const m = side == 3 ? opt_median_3x3(w) : opt_median_5x5(w);
            // Stays 1 when the variance or the strength is 0, in which case the amount alone
            // decides how much of the median is used.
            float weight = 1.0f;
            float const d = V * gammaArea;
            if (d > 0.0f)
            {
                // No cut-off: far beyond the table's range is its last entry.
                float const i = (m - v) * (m - v) / d * weightScale;
                // The index is clamped before the cast. A NaN would first select entry 0, so the
                // check after it moves anything that is not finite to the last entry.
                weight = rangeTable[size_t(!(i >= 0.0f) ? 0 : (i >= float(top) ? top : int(i)))];
                if (!std::isfinite(i))
                    weight = rangeTable[size_t(top)];
            }
            *TypedSample<float>(out, x, y, c) = (1.0f - amount) * v + amount * (weight * m + (1.0f - weight) * v);
        }
    });
    return true;
}

// The mode templates are defined here but called from filterOnCPU in another source file; without
// these instantiations for both input types the program would not link.
template bool DirectionalMedianZone::filter_SignalIndependent<uint16_t>();
template bool DirectionalMedianZone::filter_SignalIndependent<float>();
template bool DirectionalMedianZone::filter_EvarianceModel_Zonal<uint16_t>();
template bool DirectionalMedianZone::filter_EvarianceModel_Zonal<float>();
template bool DirectionalMedianZone::filter_LCC<uint16_t>();
template bool DirectionalMedianZone::filter_LCC<float>();
template bool DirectionalMedianZone::dark_5x5_Zonal<uint16_t>();
template bool DirectionalMedianZone::dark_5x5_Zonal<float>();
template bool DirectionalMedianZone::filter_EvarianceModel_area<uint16_t>();
template bool DirectionalMedianZone::filter_EvarianceModel_area<float>();
