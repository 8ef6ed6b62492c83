#include "ShadowHighlightReference.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

struct Range {
    int lo, hi;
};

Range halfWithMargin(Range r) { return {(r.lo >> 1) - 1, (r.hi >> 1) + 1}; }
Range footprint(Range r) { return {2 * r.lo - 1, 2 * r.hi + 2}; }
Range unite(Range a, Range b) { return {std::min(a.lo, b.lo), std::max(a.hi, b.hi)}; }

// One float plane over a global box.
struct Plane {
    Range xr{0, -1}, yr{0, -1};
    std::vector<float> v;
    Plane() = default;
    Plane(Range x, Range y) : xr(x), yr(y), v(size_t(x.hi - x.lo + 1) * (y.hi - y.lo + 1)) {}
    float &operator()(int x, int y) { return v[size_t(y - yr.lo) * (xr.hi - xr.lo + 1) + (x - xr.lo)]; }
    float operator()(int x, int y) const {
        return v[size_t(y - yr.lo) * (xr.hi - xr.lo + 1) + (x - xr.lo)];
    }
};

float minHi(float v, float hi) { return v < hi ? v : hi; }
float maxLo(float v, float lo) { return v > lo ? v : lo; }
float clampNanHi(float v, float lo, float hi) { return maxLo(minHi(v, hi), lo); }
int truncToInt(float v) { return std::fabs(v) < 2147483520.0f ? int(v) : INT32_MIN; }
float nonNegative(float v) { return v > 0.0f ? v : 0.0f; }
float logCurve(float v) { return std::log(std::log(v + 1.0f) + 1.0f); }
float logCurveInverse(float u) { return std::exp(std::exp(u) - 1.0f) - 1.0f; }

template <class F>
float upsample(F f, int x, int y) {
    const int xc = x >> 1, yc = y >> 1;
    const int xn = xc - 1 + 2 * (x & 1), yn = yc - 1 + 2 * (y & 1);
    return ((3.0f * f(xc, yn) + (3.0f * f(xc, yc) + f(xn, yc)) * 3.0f) + f(xn, yn)) * 0.0625f;
}

template <class F>
float downsample(F f, int x, int y) {
    auto h = [&](int r) { return ((3.0f * (f(2 * x, r) + f(2 * x + 1, r))) + f(2 * x - 1, r)) + f(2 * x + 2, r); };
    return (((3.0f * (h(2 * y) + h(2 * y + 1))) + h(2 * y - 1)) + h(2 * y + 2)) * 0.015625f;
}

template <class F>
Plane fill(Range xr, Range yr, F f) {
    Plane p(xr, yr);
    for (int y = yr.lo; y <= yr.hi; y++)
        for (int x = xr.lo; x <= xr.hi; x++) p(x, y) = f(x, y);
    return p;
}

}  // namespace

float ShadowHighlightReference::logLuma(float r, float g, float b) {
    return ((0.257f * logCurve(nonNegative(r)) + 0.504f * logCurve(nonNegative(g))) +
            0.098f * logCurve(nonNegative(b))) +
           0.0627451f;
}

float ShadowHighlightReference::plainLuma(float r, float g, float b) {
    return ((0.504f * nonNegative(g) + 0.098f * nonNegative(b)) + 0.0627451f) + 0.257f * nonNegative(r);
}

float ShadowHighlightReference::shadowMask(float v, float lo, float hi, float w) {
    const float h = 0.5f * w;
    auto lowerF = [](float t) { return 1.0f / (std::exp(std::exp(t)) + 1.0f); };
    auto upperG = [](float t) { return 1.0f / (std::exp(t) + 1.0f); };
    float lower = 0.0f, upper = 0.0f;
    if (!(w + v < lo) && !(lo < v)) {
        const float a = (v + (w - lo)) / w;
        const float s = -1.0f / ((5.0f * std::sqrt((lo - v) / w + 1.0f) + 1.0f) * w);
        lower = (lowerF(15.0f * (0.5f - a) * s) - lowerF(7.5f * s)) / (lowerF(-7.5f * s) - lowerF(7.5f * s));
    }
    if (!(hi + h < v) && !(v < hi)) {
        const float b = minHi((v - hi) / h, 1.0f);
        const float s = -1.0f / ((5.0f * std::sqrt(1.0f - b) + 1.0f) * w * 0.5f);
        upper = (upperG(15.0f * (0.5f - b) * s) - upperG(-7.5f * s)) / (upperG(7.5f * s) - upperG(-7.5f * s));
    }
    const float plateau = (lo < v && v < hi) ? 1.0f : 0.0f;
    return clampNanHi((lower + upper) + plateau, 0.0f, 1.0f);
}

float ShadowHighlightReference::shadowMask1(float intensity, float p6, float p7, float p8) {
    const float g = std::pow(intensity, 0.45f);
    const float t1 = (g < p6 || p7 < g) ? 0.0f : 1.0f;
    const float t2 = (g < p6 && p6 < p8 + g) ? 1.0f : 0.0f;
    const float t3 = (p7 < g && g < p7 + p8) ? 1.0f - clampNanHi((g - p7) / p8, 0.0f, 1.0f) : 0.0f;
    const float i = t1 + (t2 + t3);
    return clampNanHi(std::pow(i, 2.2222223f), 0.0f, 1.0f);
}

float ShadowHighlightReference::remap(int x, float p2) {
    const float f = float(x);
    if (!(38.4f < f)) return f * 0.001953125f + 0.075f;
    if (!(f < 217.6f)) return f * 0.001953125f + 0.425f;
    const float sLo = 1.0f / (std::exp(0.35f * p2) + 1.0f);
    const float sHi = 1.0f / (std::exp(-0.35000002f * p2) + 1.0f);
    return ((1.0f / (std::exp((f * 0.00390625f - 0.5f) * (-p2)) + 1.0f) - sLo) * 0.70000005f) / (sHi - sLo) + 0.15f;
}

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

void ShadowHighlightReference::run(const ShadowHighlightImage &in, const ShadowHighlightArguments &a,
                                   ShadowHighlightImage &out) {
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
    for (int j = 4; j >= 0; j--) {
        gx[j] = unite(ox[j], footprint(gx[j + 1]));
        gy[j] = unite(oy[j], footprint(gy[j + 1]));
    }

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
    const int planes = std::max(a.p1, 2);
    const float steps = float(a.p1 - 1);
    const float stepInv = 1.0f / steps;
    const int nmax = a.p1 * 256 - 256;
    auto planeSplit = [&](float v) { return std::max(std::min(truncToInt(v), a.p1 - 2), 0); };

    Plane intensity1 = fill(gx[0], gy[0], [&](int x, int y) {
        return plainLuma(edge(x, y, 0), edge(x, y, 1), edge(x, y, 2));
    });
    Plane mask1 = fill(outX, outY, [&](int x, int y) { return shadowMask1(intensity1(x, y), a.p6, a.p7, a.p8); });
    auto tonePlane = [&](int x, int y, int k) {
        const float i = intensity1(x, y);
        const float e = std::exp(-20.0f * i);
        const float s = 0.2f / (e + 1.0f) - 0.1f;
        const float tk = float(k) * stepInv;
        const float av = a.p3 * (a.p5 * s - tk) + tk;
        const int n = std::max(std::min(truncToInt((steps * i) * 256.0f), nmax), 0);
        return av + remap(n - 256 * k, a.p2);
    };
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
                if (j == 1) return downsample([&](int u, int v) { return tonePlane(u, v, k); }, x, y);
                const Plane &below = tone[j - 1][size_t(k)];
                return downsample([&](int u, int v) { return below(u, v); }, x, y);
            }));
        }
    }
    Plane toneOut[6];
    toneOut[5] = fill(ox[5], oy[5], [&](int x, int y) {
        const float l = intens[5](x, y) * steps;
        const int li = planeSplit(l);
        const float lf = l - float(li);
        const float pa = tone[5][size_t(li)](x, y), pb = tone[5][size_t(li + 1)](x, y);
        return (pb - pa) * lf + pa;
    });
    for (int j = 4; j >= 1; j--) {
        const Plane &upper = toneOut[j + 1];
        toneOut[j] = fill(ox[j], oy[j], [&](int x, int y) {
            const float v = intens[j](x, y) * steps;
            const int li = planeSplit(v);
            const float lf = v - float(li);
            const Plane &c0 = tone[j + 1][size_t(li)], &c1 = tone[j + 1][size_t(li + 1)];
            const float d0 = tone[j][size_t(li)](x, y) - upsample([&](int u, int w) { return c0(u, w); }, x, y);
            const float a1 = tone[j][size_t(li + 1)](x, y);
            const float u1 = upsample([&](int u, int w) { return c1(u, w); }, x, y);
            return ((a1 - (u1 + d0)) * lf + upsample([&](int u, int w) { return upper(u, w); }, x, y)) + d0;
        });
    }
    Plane level0b = fill(outX, outY, [&](int x, int y) {
        const float i0 = intensity1(x, y);
        const float v = i0 * steps;
        const int li = planeSplit(v);
        const float lf = v - float(li);
        const int idx = std::max(std::min(truncToInt(v * 256.0f), nmax), 0);
        const float s = (0.2f / (std::exp(-20.0f * i0) + 1.0f) + (-0.1f)) * a.p5;
        auto planeValue = [&](int k) {
            const float tk = float(k) * stepInv;
            const float g = ((s - tk) * a.p3 + remap(idx - 256 * k, a.p2)) + tk;
            const Plane &l1 = tone[1][size_t(k)];
            return g - upsample([&](int u, int w) { return l1(u, w); }, x, y);
        };
        const float dLo = planeValue(li), dHi = planeValue(li + 1);
        return ((dHi * lf) + upsample([&](int u, int w) { return toneOut[1](u, w); }, x, y)) +
               ((float(li) - v) + 1.0f) * dLo;
    });

    // ---- Colour terms and the final blend.
    for (int c = out.c0; c < out.c0 + out.channels; c++)
        for (int y = outY.lo; y <= outY.hi; y++)
            for (int x = outX.lo; x <= outX.hi; x++) {
                const float m = mask(x, y), m1 = mask1(x, y), source = in.at(x, y, c);
                float color2;
                if (useColor) {
                    const float p = nonNegative(edge(x, y, c));
                    const float colorLog =
                        ((m * a.p9) * ((logCurve(p) + 0.01f) * level0(x, y))) / (intensity(x, y) + 0.01f);
                    color2 = logCurveInverse(colorLog);
                } else {
                    color2 = source * m;
                }
                const float q = ((edge(x, y, c) * level0b(x, y)) * m1) / intensity1(x, y);
                const float shadowColor = q > 0.0f ? q : 0.0f;
                out.at(x, y, c) = shadowColor + (color2 + (1.0f - (m1 + m)) * source);
            }
}
