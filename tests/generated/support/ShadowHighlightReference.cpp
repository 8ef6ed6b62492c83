/*
 * Computes the filter's output pixel by pixel, so that a pipeline's result can be compared with
 * it. The run method first works out how large a box each pyramid level needs, then fills float
 * planes from fine to coarse and rebuilds them from coarse to fine. It does this once on a log
 * intensity and once on a plain intensity split into tone planes. The small static methods hold
 * the arithmetic of single steps, and run calls them with values taken from the planes. The last
 * loop mixes both results with the source, weighted by two masks. The grouping of the float sums
 * matters throughout, because regrouping changes the rounding.
 */
#include "ShadowHighlightReference.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Both ends are inclusive, so hi = lo - 1 is an empty range.
struct Range {
    int lo, hi;
};

// Covers what upsample reads: the halved coordinate and one neighbour on either side. An output of
// 0..7 needs -1..4, since x = 0 reads 0 and -1, and x = 7 reads 3 and 4. The shift rounds down for
// negative coordinates too, which a division by 2 would not.
Range halfWithMargin(Range r) { return {(r.lo >> 1) - 1, (r.hi >> 1) + 1}; }
// Covers what downsample reads, 2x - 1 to 2x + 2, so -1..4 needs -3..10 one level finer.
Range footprint(Range r) { return {2 * r.lo - 1, 2 * r.hi + 2}; }
Range unite(Range a, Range b) { return {std::min(a.lo, b.lo), std::max(a.hi, b.hi)}; }

// One float plane over a global box.
struct Plane {
    Range xr{0, -1}, yr{0, -1};
    std::vector<float> v;
    Plane() = default;
    Plane(Range x, Range y) : xr(x), yr(y), v(size_t(x.hi - x.lo + 1) * (y.hi - y.lo + 1)) {}
    // Takes global coordinates and does not check them; the ranges computed in run must cover each
    // read.
    float &operator()(int x, int y) { return v[size_t(y - yr.lo) * (xr.hi - xr.lo + 1) + (x - xr.lo)]; }
    float operator()(int x, int y) const {
        return v[size_t(y - yr.lo) * (xr.hi - xr.lo + 1) + (x - xr.lo)];
    }
};

// The order of the comparison decides what NaN becomes: it fails the test, so minHi gives hi and
// maxLo gives lo. clampNanHi applies minHi first and therefore turns NaN into hi.
float minHi(float v, float hi) { return v < hi ? v : hi; }
float maxLo(float v, float lo) { return v > lo ? v : lo; }
float clampNanHi(float v, float lo, float hi) { return maxLo(minHi(v, hi), lo); }
// NaN and values outside the int range give INT32_MIN instead of an undefined conversion. Callers
// clamp the result from below, so such a value ends at index 0.
int truncToInt(float v) { return std::fabs(v) < 2147483648.0f ? int(v) : INT32_MIN; }
float nonNegative(float v) { return v > 0.0f ? v : 0.0f; }
// The pipeline's exp: 2^m times a polynomial with m = floor(x / ln 2) as an
// int32. It overflows to +inf from m = 128 and gives exactly 0 from
// m = -127 down, and for NaN and infinities (m then converts to INT32_MIN).
float pipelineExp(float x) {
    const float m = std::floor(x * 1.44269504f);
    // Must come before the overflow test: +inf would otherwise satisfy m >= 128 and return
    // infinity instead of 0. At the lower end, x = -88 gives m = -127 and so 0.
    if (!(std::fabs(m) < 2147483520.0f) || m <= -127.0f) return 0.0f;
    if (m >= 128.0f) return INFINITY;
    return std::exp(x);
}

float logCurve(float v) { return std::log(std::log(v + 1.0f) + 1.0f); }
float logCurveInverse(float u) { return pipelineExp(pipelineExp(u) - 1.0f) - 1.0f; }

// At least two tone planes.
int tonePlaneCount(int p1) { return std::max(p1, 2); }

// The spacing of the tone levels, 1 / (p1 - 1); one level (1/0) spaces its
// two planes by 1.
float toneSpacing(int p1) { return p1 == 1 ? 1.0f : 1.0f / float(p1 - 1); }

// The tone position of an intensity: the lower plane and the weight of the upper one.
struct PlaneSplit {
    int li;
    float lf, v;
};

// With p1 = 4, an intensity of 0.5 gives v = 1.5, li = 1 and lf = 0.5. The index is clamped but
// the weight is not: 1.2 gives v = 3.6, li = 2 and lf = 1.6, which extrapolates past the last
// plane.
PlaneSplit splitPlanes(float intensity, int p1) {
    const float v = intensity * float(p1 - 1);
    // The max comes last because p1 = 1 makes the upper bound -1; the index must still be 0, with
    // plane 1 as its partner.
    const int li = std::max(std::min(truncToInt(v), p1 - 2), 0);
    return {li, v - float(li), v};
}

template <class F>
float upsample(F f, int x, int y) {
    // The nearer coarse sample has weight 3 and the other 1 on each axis, giving 9, 3, 3 and 1
    // sixteenths. The parity picks the side of the other one: x = 4 reads 2 and 1, x = 5 reads 2
    // and 3.
    const int xc = x >> 1, yc = y >> 1;
    const int xn = xc - 1 + 2 * (x & 1), yn = yc - 1 + 2 * (y & 1);
    return ((3.0f * f(xc, yn) + (3.0f * f(xc, yc) + f(xn, yc)) * 3.0f) + f(xn, yn)) * 0.0625f;
}

template <class F>
float downsample(F f, int x, int y) {
    // Weights 1, 3, 3, 1 along a row, then the same over four rows; they sum to 8 * 8 = 64, hence
    // the factor 1/64.
    auto h = [&](int r) { return ((3.0f * (f(2 * x, r) + f(2 * x + 1, r))) + f(2 * x - 1, r)) + f(2 * x + 2, r); };
    return (((3.0f * (h(2 * y) + h(2 * y + 1))) + h(2 * y - 1)) + h(2 * y + 2)) * 0.015625f;
}

// Calls f one pixel after another, which lets the lambdas in run share scratch vectors.
template <class F>
Plane fill(Range xr, Range yr, F f) {
    Plane p(xr, yr);
    for (int y = yr.lo; y <= yr.hi; y++)
        for (int x = xr.lo; x <= xr.hi; x++) p(x, y) = f(x, y);
    return p;
}

}  // namespace

// Negative and NaN samples count as 0, so the result is at least 0.0627451 and can be divided by
// later.
float ShadowHighlightReference::logLuma(float r, float g, float b) {
    return ((0.257f * logCurve(nonNegative(r)) + 0.504f * logCurve(nonNegative(g))) +
            0.098f * logCurve(nonNegative(b))) +
           0.0627451f;
}

// Negative samples do take part in the first sum. The samples are cut at 0 only if that sum is
// exactly 0 or NaN, which keeps a zero out of the division in shadowColor.
float ShadowHighlightReference::plainLuma(float r, float g, float b) {
    const float raw = ((0.504f * g + 0.098f * b) + 0.0627451f) + 0.257f * r;
    if (raw != 0.0f && !std::isnan(raw)) return raw;
    return ((0.504f * nonNegative(g) + 0.098f * nonNegative(b)) + 0.0627451f) + 0.257f * nonNegative(r);
}

// Rises from 0 at lo - w to 1 at lo, stays 1 up to hi and falls to 0 at hi + w / 2. With lo =
// 0.38, hi = 0.47 and w = 0.39 the fall ends at 0.665. Both flanks are sigmoids, shifted and
// divided by their own end values so that they meet 0 and 1 at the ends.
float ShadowHighlightReference::shadowMask(float v, float lo, float hi, float w) {
    const float h = 0.5f * w;
    auto lowerF = [](float t) { return 1.0f / (pipelineExp(pipelineExp(t)) + 1.0f); };
    auto upperG = [](float t) { return 1.0f / (pipelineExp(t) + 1.0f); };
    float lower = 0.0f, upper = 0.0f;
    if (!(w + v < lo) && !(lo < v)) {
        const float a = (v + (w - lo)) / w;
        const float s = -1.0f / ((5.0f * std::sqrt((lo - v) / w + 1.0f) + 1.0f) * w);
        lower = (lowerF(15.0f * (0.5f - a) * s) - lowerF(7.5f * s)) / (lowerF(-7.5f * s) - lowerF(7.5f * s));
    }
    if (!(hi + h < v) && !(v < hi)) {
        // Rounding can push the quotient slightly past 1 at the outer end; the cap keeps the
        // square root's argument from going negative.
        const float b = minHi((v - hi) / h, 1.0f);
        const float s = -1.0f / ((5.0f * std::sqrt(1.0f - b) + 1.0f) * w * 0.5f);
        upper = (upperG(15.0f * (0.5f - b) * s) - upperG(-7.5f * s)) / (upperG(7.5f * s) - upperG(-7.5f * s));
    }
    const float plateau = (lo < v && v < hi) ? 1.0f : 0.0f;
    return clampNanHi((lower + upper) + plateau, 0.0f, 1.0f);
}

// Gives 1 from p6 to p7, also 1 within p8 below p6, and a linear fall over p8 above p7. With p7 =
// 0.127 and p8 = 0.31, g = 0.282 gives 0.5, and the final power makes that about 0.214. A negative
// intensity makes g NaN, which fails the comparisons and leaves t1, and so the mask, at 1.
float ShadowHighlightReference::shadowMask1(float intensity, float p6, float p7, float p8) {
    const float g = std::pow(intensity, 0.45f);
    const float t1 = (g < p6 || p7 < g) ? 0.0f : 1.0f;
    const float t2 = (g < p6 && p6 < p8 + g) ? 1.0f : 0.0f;
    const float t3 = (p7 < g && g < p7 + p8) ? 1.0f - clampNanHi((g - p7) / p8, 0.0f, 1.0f) : 0.0f;
    const float i = t1 + (t2 + t3);
    return clampNanHi(std::pow(i, 2.2222223f), 0.0f, 1.0f);
}

// Two straight lines with a sigmoid between them. The sigmoid is rescaled to run from 0.15 to
// 0.85, the values the lines reach at 38.4 and 217.6, so the pieces join without a step. x may lie
// outside 0..256, because callers subtract 256 * k.
float ShadowHighlightReference::remap(int x, float p2) {
    const float f = float(x);
    if (!(38.4f < f)) return f * 0.001953125f + 0.075f;
    if (!(f < 217.6f)) return f * 0.001953125f + 0.425f;
    const float sLo = 1.0f / (pipelineExp(0.35f * p2) + 1.0f);
    const float sHi = 1.0f / (pipelineExp(-0.35000002f * p2) + 1.0f);
    return ((1.0f / (pipelineExp((f * 0.00390625f - 0.5f) * (-p2)) + 1.0f) - sLo) * 0.70000005f) / (sHi - sLo) + 0.15f;
}

// Interpolates the detail (plane minus upsampled coarser plane) between two of three planes and
// adds it to the coarser result. A guide of 0.75 gives v = 1.5, so planes 1 and 2 count half each.
float ShadowHighlightReference::firstChainLevel(float guide, const float planes[3], const float upCoarse[3],
                                                float upUpper, float p9) {
    const float s = 2.0f - p9;
    const float v = guide + guide;
    const int li = std::max(std::min(truncToInt(v), 1), 0);
    const float lf = v - float(li);
    const float lap0 = (planes[li] - upCoarse[li]) * s;
    const float lap1 = (planes[li + 1] - upCoarse[li + 1]) * s;
    return (((lap1 - lap0) * lf + lap0) * 1.2f) + upUpper;
}

float ShadowHighlightReference::tonePlane(float intensity, int k, const ShadowHighlightArguments &a) {
    const int p1 = a.p1;
    const float steps = float(p1 - 1), stepInv = toneSpacing(p1);
    const float s = 0.2f / (pipelineExp(-20.0f * intensity) + 1.0f) - 0.1f;
    const float tk = float(k) * stepInv;
    const float level = a.p3 * (a.p5 * s - tk) + tk;
    // Counts 256 steps per tone level. For p1 = 4, intensity 0.5 and k = 1, n is 384 and remap
    // gets 128, its midpoint.
    const int n = std::max(std::min(truncToInt((steps * intensity) * 256.0f), p1 * 256 - 256), 0);
    return level + remap(n - 256 * k, a.p2);
}

float ShadowHighlightReference::coarsestToneBlend(float intensity, const float *planes, int p1) {
    const PlaneSplit s = splitPlanes(intensity, p1);
    return (planes[s.li + 1] - planes[s.li]) * s.lf + planes[s.li];
}

// Interpolates the detail of two neighbouring planes, d0 + (d1 - d0) * lf, and adds it to upUpper;
// d1 is folded into the expression.
float ShadowHighlightReference::toneLevel(float intensity, const float *planes, const float *upCoarse, float upUpper,
                                          int p1) {
    const PlaneSplit s = splitPlanes(intensity, p1);
    const float d0 = planes[s.li] - upCoarse[s.li];
    return ((planes[s.li + 1] - (upCoarse[s.li + 1] + d0)) * s.lf + upUpper) + d0;
}

float ShadowHighlightReference::toneLevelZero(float intensity, const float *upLevel1, float upUpper,
                                              const ShadowHighlightArguments &a) {
    const int p1 = a.p1;
    const PlaneSplit sp = splitPlanes(intensity, p1);
    const float stepInv = toneSpacing(p1);
    const int idx = std::max(std::min(truncToInt(sp.v * 256.0f), p1 * 256 - 256), 0);
    const float s = (0.2f / (pipelineExp(-20.0f * intensity) + 1.0f) + (-0.1f)) * a.p5;
    // The same value as tonePlane, grouped differently, minus the upsampled level-1 plane. A
    // change to the tone formula has to be made in both places.
    auto detail = [&](int k) {
        const float tk = float(k) * stepInv;
        return (((s - tk) * a.p3 + remap(idx - 256 * k, a.p2)) + tk) - upLevel1[k];
    };
    return ((detail(sp.li + 1) * sp.lf) + upUpper) + ((float(sp.li) - sp.v) + 1.0f) * detail(sp.li);
}

float ShadowHighlightReference::shadowColor(float sample, float level0, float mask, float intensity) {
    const float q = ((sample * level0) * mask) / intensity;
    return q > 0.0f ? q : 0.0f;
}

void ShadowHighlightReference::run(const ShadowHighlightImage &in, const ShadowHighlightArguments &a,
                                   ShadowHighlightImage &out) {
    // Repeats the border samples, since the pyramid reads far outside the input.
    auto edge = [&](int x, int y, int c) {
        x = std::min(std::max(x, in.x0), in.x0 + in.width - 1);
        y = std::min(std::max(y, in.y0), in.y0 + in.height - 1);
        c = std::min(std::max(c, in.c0), in.c0 + in.channels - 1);
        return in.at(x, y, c);
    };
    const Range outX{out.x0, out.x0 + out.width - 1}, outY{out.y0, out.y0 + out.height - 1};

    // Regions: each output level needs the next coarser one at half its range
    // widened by one; each pyramid level covers its own output level and the
    // footprint of the level above.
    Range ox[6], oy[6], gx[6], gy[6];
    ox[0] = outX;
    oy[0] = outY;
    for (int j = 1; j <= 5; j++) {
        ox[j] = halfWithMargin(ox[j - 1]);
        oy[j] = halfWithMargin(oy[j - 1]);
    }
    gx[5] = ox[5];
    gy[5] = oy[5];
    // Runs from coarse to fine because each range depends on the one above it. An output of 0..7
    // ends with level 0 spanning -95..126.
    for (int j = 4; j >= 0; j--) {
        gx[j] = unite(ox[j], footprint(gx[j + 1]));
        gy[j] = unite(oy[j], footprint(gy[j + 1]));
    }

    // When this is false, level0 stays empty and must not be read; mask is still needed for the
    // blend.
    const bool useColor = 1.0f > a.p9;

    // ---- First chain.
    Plane intensity = fill(gx[0], gy[0], [&](int x, int y) {
        return logLuma(edge(x, y, 0), edge(x, y, 1), edge(x, y, 2));
    });
    Plane mask = fill(outX, outY, [&](int x, int y) { return shadowMask(intensity(x, y), a.p10, a.p11, a.p12); });
    Plane level0;
    if (useColor) {
        Plane gauss[6];
        gauss[0] = intensity;
        for (int j = 1; j <= 5; j++) {
            const Plane &below = gauss[j - 1];
            gauss[j] = fill(gx[j], gy[j], [&](int x, int y) {
                return downsample([&](int u, int v) { return below(u, v); }, x, y);
            });
        }
        Plane level[6];
        level[5] = fill(ox[5], oy[5], [&](int x, int y) {
            const float g = gauss[5](x, y);
            const float l = 2.0f * g;
            const int li = std::max(std::min(truncToInt(l), 1), 0);
            const float lf = l - float(li);
            // The planes are equal here, so the blend adds 0 for ordinary values, but an infinite
            // g becomes NaN through g - g.
            return g + (g - g) * lf;
        });
        for (int j = 4; j >= 0; j--) {
            const Plane &guide = gauss[j], &coarse = gauss[j + 1], &upper = level[j + 1];
            level[j] = fill(ox[j], oy[j], [&](int x, int y) {
                const float g = guide(x, y);
                const float upC = upsample([&](int u, int v) { return coarse(u, v); }, x, y);
                const float planes[3] = {g, g, g}, ups[3] = {upC, upC, upC};
                return firstChainLevel(g, planes, ups, upsample([&](int u, int v) { return upper(u, v); }, x, y),
                                       a.p9);
            });
        }
        level0 = level[0];
    }

    // ---- Second chain.
    const int planes = tonePlaneCount(a.p1);
    Plane intensity1 = fill(gx[0], gy[0], [&](int x, int y) {
        return plainLuma(edge(x, y, 0), edge(x, y, 1), edge(x, y, 2));
    });
    Plane mask1 = fill(outX, outY, [&](int x, int y) { return shadowMask1(intensity1(x, y), a.p6, a.p7, a.p8); });
    std::vector<Plane> tone[6];
    Plane intens[6];
    intens[0] = intensity1;
    for (int j = 1; j <= 5; j++) {
        const Plane &belowI = intens[j - 1];
        intens[j] = fill(gx[j], gy[j], [&](int x, int y) {
            return downsample([&](int u, int v) { return belowI(u, v); }, x, y);
        });
        for (int k = 0; k < planes; k++) {
            tone[j].push_back(fill(gx[j], gy[j], [&](int x, int y) {
                // tone[0] stays empty: level-0 planes are computed at each tap instead of stored.
                // The reference to the finer level may therefore be taken only after this return.
                if (j == 1)
                    return downsample([&](int u, int v) { return tonePlane(intensity1(u, v), k, a); }, x, y);
                const Plane &below = tone[j - 1][size_t(k)];
                return downsample([&](int u, int v) { return below(u, v); }, x, y);
            }));
        }
    }
    // The planes of a level at one position, and their upsampled coarser planes.
    std::vector<float> here(static_cast<size_t>(planes)), upCoarse(static_cast<size_t>(planes));
    // Returns a pointer into the shared upCoarse, so the values hold until the next call.
    auto upPlanes = [&](const std::vector<Plane> &level, int x, int y) {
        for (int k = 0; k < planes; k++) {
            const Plane &p = level[size_t(k)];
            upCoarse[size_t(k)] = upsample([&](int u, int w) { return p(u, w); }, x, y);
        }
        return upCoarse.data();
    };
    Plane toneOut[6];
    toneOut[5] = fill(ox[5], oy[5], [&](int x, int y) {
        for (int k = 0; k < planes; k++) here[size_t(k)] = tone[5][size_t(k)](x, y);
        return coarsestToneBlend(intens[5](x, y), here.data(), a.p1);
    });
    // Stops at 1, as level 0 has no stored planes and goes through toneLevelZero.
    for (int j = 4; j >= 1; j--) {
        const Plane &upper = toneOut[j + 1];
        toneOut[j] = fill(ox[j], oy[j], [&](int x, int y) {
            for (int k = 0; k < planes; k++) here[size_t(k)] = tone[j][size_t(k)](x, y);
            return toneLevel(intens[j](x, y), here.data(), upPlanes(tone[j + 1], x, y),
                             upsample([&](int u, int w) { return upper(u, w); }, x, y), a.p1);
        });
    }
    Plane level0b = fill(outX, outY, [&](int x, int y) {
        return toneLevelZero(intensity1(x, y), upPlanes(tone[1], x, y),
                             upsample([&](int u, int w) { return toneOut[1](u, w); }, x, y), a);
    });

    // ---- Colour terms and the final blend.
    for (int c = out.c0; c < out.c0 + out.channels; c++)
        for (int y = outY.lo; y <= outY.hi; y++)
            for (int x = outX.lo; x <= outX.hi; x++) {
                // Read without clamping, so the output's box and channels must lie within the
                // input's.
                const float m = mask(x, y), m1 = mask1(x, y), source = in.at(x, y, c);
                float color2;
                if (useColor) {
                    const float p = nonNegative(edge(x, y, c));
                    // Scales the channel in the log domain by the ratio of new to old intensity;
                    // the 0.01 terms damp that ratio in dark areas.
                    const float colorLog =
                        ((m * a.p9) * ((logCurve(p) + 0.01f) * level0(x, y))) / (intensity(x, y) + 0.01f);
                    color2 = logCurveInverse(colorLog);
                } else {
                    color2 = source * m;
                }
                const float shadow = shadowColor(edge(x, y, c), level0b(x, y), m1, intensity1(x, y));
                // The source's weight goes negative where the masks overlap: m = m1 = 1 gives -1.
                // Without the first chain, color2 cancels the m part and leaves (1 - m1) * source.
                out.at(x, y, c) = shadow + (color2 + (1.0f - (m1 + m)) * source);
            }
}
